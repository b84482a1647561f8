// Command lines that carry outside text (message fields, file names from messages or the
// keyboard) to the command interpreter. The text never enters the line itself: each value
// travels in an environment variable of the child, and the line holds a reference to it
// written for the quoting the line leaves open at that point, so no quoting the sysop puts
// around it can make the value run.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct ShellCommand {
    using Values = std::vector<std::pair<std::string, std::string>>; // variable name, value
    std::string line;
    Values values;
    std::string directory; // where the command runs; "" for here

    ShellCommand() = default;
    // A line the sysop or the program wrote, with no outside text in it.
    ShellCommand(std::string text) : line(std::move(text)) {}
    ShellCommand(const char *text) : line(text) {}
};

// What a value appended at the end of a line would stand in.
enum class ShellQuoting {
    none,
    single,
    dollar_single,
    double_quotes,
    backquote_in_double_quotes, // unquoted inside "...`...`...", where \" quotes
    arithmetic
};
[[nodiscard]] ShellQuoting shell_quoting_at_end(std::string_view line);

// Appends a reference to value that the shell expands to exactly value, whatever quoting
// (none, '...', $'...', "...", backquotes, $(...)) is open at the end of the line so far.
// In arithmetic only a decimal number is taken; any other text counts as 0.
void shell_command_add_value(ShellCommand &command, std::string value);
// The same for a file name, which reaches the program as "./-name" when it starts with "-",
// so it is never taken for an option.
void shell_command_add_file_name(ShellCommand &command, std::string name);

} // namespace platform
