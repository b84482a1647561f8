// BREVMACR.DEF lines are "keycode text"; the first line for a key wins.
#include "writer/macro.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "writer/editor_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace writer {
namespace {

// Replaces asterisk escapes in a text with fields of the current message, and finds keyboard
// macros by key code. walk_escapes does the scanning for both expanders and leaves the output to
// their callbacks: expand_command joins everything into one string, while expand_shell_command
// keeps text values apart from the command line. run_macro reads the macro file again on each
// call, and the matching line passes through macro_text and then expand_command into typeahead.
constexpr std::size_t source_limit = 255;
constexpr std::size_t typed_limit = 363;
constexpr std::size_t macro_limit = 255;

std::string underscored(std::string s) {
    std::replace(s.begin(), s.end(), ' ', '_');
    return s;
}

// The value of one escape letter; nothing for a letter that is no escape.
std::optional<std::string> escape_value(char letter, const msgbase::MessageBaseState &b,
                                        bool &is_number) {
    // Becomes true only for the two numbers, which expand_shell_command writes straight into the
    // line.
    is_number = false;
    const msgbase::MessageHeader &h = b.current_header;
    switch (letter) {
    case '#':
        is_number = true;
        return std::to_string(b.current_message);
    case 'a':
        is_number = true;
        return std::to_string(b.current_area);
    case 'N':
        return b.current_area_entry.name;
    case 'A':
        return underscored(b.current_area_entry.name);
    case 'P':
        return b.current_path;
    case 'f':
        return h.from;
    case 'F':
        return underscored(h.from);
    case 't':
        return h.to;
    case 'T':
        return underscored(h.to);
    case 'd':
        return h.date;
    case 'D':
        return underscored(h.date);
    default:
        return std::nullopt;
    }
}

// The leading decimal number of a line as a 16-bit value (blanks before it skipped).
std::uint16_t leading_number(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    // Wraps at 16 bits, so 65537 reads as 1; a line that starts with no digit gives 0.
    std::uint16_t n = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        n = static_cast<std::uint16_t>(n * 10 + (line[i] - '0'));
    return n;
}

std::string macro_text(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    const std::size_t lead = line.find_first_not_of(' ');
    line.erase(0, lead == std::string::npos ? line.size() : lead);
    // Comes after the line end is stripped, or a closing bar would be stripped with it: "315
    // Hello|" gives "Hello" and a carriage return.
    std::replace(line.begin(), line.end(), '|', '\r');
    const std::size_t blank = line.find(' ');
    return blank == std::string::npos ? line : line.substr(blank + 1);
}

// Walks the escapes of text; put(value, is_number) for each, plain(c) for other characters.
template <typename Plain, typename Put>
void walk_escapes(std::string_view text, const msgbase::MessageBaseState &base, Plain plain,
                  Put put) {
    // Cutting before the scan can part an asterisk from its letter; the asterisk then counts as
    // the last character and stays as it is.
    text = text.substr(0, std::min(text.size(), source_limit));
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '*' || i + 1 >= text.size()) {
            plain(text[i]);
            continue;
        }
        bool is_number = false;
        std::optional<std::string> value = escape_value(text[i + 1], base, is_number);
        if (!value) {
            // Only the asterisk is used up, so the next character may itself start an escape:
            // "**f" with the sender Ann gives "*Ann".
            plain('*'); // the next character is then taken as ordinary text
            continue;
        }
        // The value goes straight to the output and is not scanned again, so an asterisk inside a
        // subject or name expands nothing.
        put(std::move(*value), is_number);
        ++i;
    }
}

} // namespace

std::string expand_command(std::string_view text, const msgbase::MessageBaseState &base) {
    std::string out;
    walk_escapes(
        text, base, [&](char c) { out += c; }, [&](std::string value, bool) { out += value; });
    if (out.size() > typed_limit)
        out.resize(typed_limit);
    return out;
}

// Only the source text is cut here; the expanded line keeps its full length, unlike in
// expand_command.
platform::ShellCommand expand_shell_command(std::string_view text,
                                            const msgbase::MessageBaseState &base) {
    platform::ShellCommand command;
    walk_escapes(
        text, base, [&](char c) { command.line += c; },
        [&](std::string value, bool is_number) {
            if (is_number)
                command.line += value;
            else
                platform::shell_command_add_value(command, std::move(value));
        });
    return command;
}

int run_macro(int key, const msgbase::MessageBaseState &base, std::string &typeahead) {
    const std::string name = platform::find_on_path("BREVMACR.DEF").value_or("BREVMACR.DEF");
    const std::optional<std::string> data = editor_read_file(name);
    if (!data) {
        ui::show_error(" Unable to open BREVMACR.DEF ");
        ui::wait_key_and_dismiss();
        return -1;
    }
    std::string_view rest = *data;
    while (!rest.empty()) {
        std::size_t e = rest.find('\n');
        // The line keeps its newline, so even a blank line has a length of 1 and the loop moves
        // on.
        std::string_view line = rest.substr(0, e == std::string_view::npos ? rest.size() : e + 1);
        rest.remove_prefix(line.size());
        // The cut follows remove_prefix, so an overlong line does not shift where the next one
        // starts.
        line = line.substr(0, std::min(line.size(), macro_limit));
        // The key is narrowed to 16 bits to match what leading_number returns.
        if (leading_number(line) != static_cast<std::uint16_t>(key))
            continue;
        std::string expanded = expand_command(macro_text(std::string(line)), base);
        // expand_command allows up to 363 characters, so a result of 300 is cut again here to 255.
        if (expanded.size() > macro_limit)
            expanded.resize(macro_limit);
        // Reached only on a match; with no line or no file, typeahead keeps what it held.
        typeahead = std::move(expanded);
        return 1;
    }
    return 0;
}

} // namespace writer
