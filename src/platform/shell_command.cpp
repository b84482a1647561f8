// The quoting at a point of a POSIX shell line, as far as it decides how a variable
// reference must be written there: the sysop's line is read as the shell would read it,
// with backquotes, $(...) and $((...)) opening nested levels of their own.
#include "platform/shell_command.h"

#include <vector>

namespace platform {
namespace {

enum class Level {
    command,
    backquote,
    subshell,
    single,
    dollar_single,
    double_quotes,
    escaped_double, // \"...\" inside a backquote inside double quotes
    arithmetic
};

struct Frame {
    Level level;
    int parens = 0; // open "(" inside a $(...) or $((...)) level
};

bool opens_at(std::string_view line, std::size_t i, std::string_view what) {
    return line.substr(i, what.size()) == what;
}

// The nested levels a "$" or "`" opens where commands may be substituted; how many
// characters it took, 0 when nothing opens at i.
std::size_t open_substitution(std::string_view line, std::size_t i, std::vector<Frame> &stack) {
    if (opens_at(line, i, "$((")) {
        stack.push_back({Level::arithmetic});
        return 3;
    }
    if (opens_at(line, i, "$(")) {
        stack.push_back({Level::subshell});
        return 2;
    }
    if (line[i] == '`') {
        stack.push_back({Level::backquote});
        return 1;
    }
    return 0;
}

bool is_backquote_in_double_quotes(const std::vector<Frame> &stack) {
    return stack.size() >= 2 && stack.back().level == Level::backquote &&
           stack[stack.size() - 2].level == Level::double_quotes;
}

// One step of a level where commands are read (the line itself, `...` and $(...)).
std::size_t step_command(std::string_view line, std::size_t i, std::vector<Frame> &stack) {
    Frame &top = stack.back();
    const char c = line[i];
    // Inside "...`...`..." the shell removes the backslashes first, so \" quotes there.
    if (opens_at(line, i, "\\\"") && is_backquote_in_double_quotes(stack)) {
        stack.push_back({Level::escaped_double});
        return 2;
    }
    if (c == '\\')
        return 2;
    if (c == '`' && top.level == Level::backquote) {
        stack.pop_back();
        return 1;
    }
    if (top.level == Level::subshell && c == '(') {
        ++top.parens;
        return 1;
    }
    if (top.level == Level::subshell && c == ')') {
        if (top.parens-- == 0)
            stack.pop_back();
        return 1;
    }
    if (c == '\'') {
        stack.push_back({Level::single});
        return 1;
    }
    if (opens_at(line, i, "$'")) {
        stack.push_back({Level::dollar_single});
        return 2;
    }
    if (c == '"') {
        stack.push_back({Level::double_quotes});
        return 1;
    }
    const std::size_t opened = open_substitution(line, i, stack);
    return opened ? opened : 1;
}

std::size_t step(std::string_view line, std::size_t i, std::vector<Frame> &stack) {
    Frame &top = stack.back();
    const char c = line[i];
    switch (top.level) {
    case Level::single:
        if (c == '\'')
            stack.pop_back();
        return 1;
    case Level::dollar_single:
        if (c == '\\')
            return 2;
        if (c == '\'')
            stack.pop_back();
        return 1;
    case Level::double_quotes: {
        if (c == '\\')
            return 2;
        if (c == '"') {
            stack.pop_back();
            return 1;
        }
        const std::size_t opened = open_substitution(line, i, stack);
        return opened ? opened : 1;
    }
    case Level::escaped_double:
        if (opens_at(line, i, "\\\"")) {
            stack.pop_back();
            return 2;
        }
        return c == '\\' ? 2 : 1;
    case Level::arithmetic:
        if (c == '(')
            ++top.parens;
        else if (c == ')' && top.parens > 0)
            --top.parens;
        else if (opens_at(line, i, "))")) {
            stack.pop_back();
            return 2;
        }
        return 1;
    default:
        return step_command(line, i, stack);
    }
}

bool is_decimal(const std::string &value) {
    if (value.empty())
        return false;
    for (char c : value)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

ShellQuoting shell_quoting_at_end(std::string_view line) {
    std::vector<Frame> stack{{Level::command}};
    for (std::size_t i = 0; i < line.size();)
        i += step(line, i, stack);
    if (is_backquote_in_double_quotes(stack))
        return ShellQuoting::backquote_in_double_quotes;
    switch (stack.back().level) {
    case Level::single:
        return ShellQuoting::single;
    case Level::dollar_single:
        return ShellQuoting::dollar_single;
    case Level::double_quotes:
    case Level::escaped_double:
        return ShellQuoting::double_quotes;
    case Level::arithmetic:
        return ShellQuoting::arithmetic;
    default:
        return ShellQuoting::none;
    }
}

void shell_command_add_value(ShellCommand &command, std::string value) {
    const ShellQuoting quoting = shell_quoting_at_end(command.line);
    if (quoting == ShellQuoting::arithmetic) {
        // Arithmetic evaluates names and subscripts inside a value; only digits are data.
        command.line += is_decimal(value) ? value : "0";
        return;
    }
    const std::string name = "BREVORA_" + std::to_string(command.values.size() + 1);
    const std::string reference = "${" + name + "}";
    switch (quoting) {
    case ShellQuoting::single:
        command.line += "'\"" + reference + "\"'";
        break;
    case ShellQuoting::dollar_single:
        command.line += "'\"" + reference + "\"$'";
        break;
    case ShellQuoting::double_quotes:
        command.line += reference;
        break;
    case ShellQuoting::backquote_in_double_quotes:
        command.line += "\\\"" + reference + "\\\"";
        break;
    default:
        command.line += "\"" + reference + "\"";
        break;
    }
    command.values.emplace_back(name, std::move(value));
}

void shell_command_add_file_name(ShellCommand &command, std::string name) {
    if (!name.empty() && name[0] == '-')
        name = "./" + name;
    shell_command_add_value(command, std::move(name));
}

} // namespace platform
