// Reading the configuration file: finding it, the 255-character line pieces, comments,
// the application block and the keyword lines.
#include "config/config.h"
#include "config/config_forms.h"
#include "config/console.h"
#include "msgbase/charset.h"
#include "msgbase/reporter.h"
#include "platform/ascii.h"
#include "platform/environment.h"
#include "platform/files.h"

#include <algorithm>
#include <optional>

namespace app {
namespace {

// The file's lines as a C program reading 255 characters at a time sees them: a longer
// line comes in pieces, and text after a NUL byte is lost.
struct LineReader {
    std::string_view text;
    std::size_t pos = 0;
};

std::string_view next_piece(LineReader &r) {
    std::string_view rest = r.text.substr(r.pos);
    // Only one piece is looked at: a file without line feeds is read in linear time.
    std::size_t len = rest.substr(0, config_line_piece).find('\n');
    len = len == std::string_view::npos ? std::min(rest.size(), config_line_piece) : len + 1;
    r.pos += len;
    std::string_view piece = rest.substr(0, len);
    return piece.substr(0, piece.find('\0'));
}

// The next piece that is not a comment.
std::optional<std::string_view> next_line(LineReader &r) {
    while (r.pos < r.text.size()) {
        std::string_view piece = next_piece(r);
        if (piece.empty() || piece.front() != ';')
            return piece;
    }
    return std::nullopt;
}

struct KeywordLine {
    std::string_view keyword;
    std::string_view argument;
};

// Only the blank separates; a tab belongs to the keyword.
KeywordLine split_line(std::string_view line) {
    std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return {};
    line.remove_prefix(start);
    std::size_t blank = line.find(' ');
    KeywordLine k;
    k.keyword = line.substr(0, blank);
    while (!k.keyword.empty() && (k.keyword.back() == '\r' || k.keyword.back() == '\n'))
        k.keyword.remove_suffix(1);
    if (blank != std::string_view::npos) {
        k.argument = line.substr(blank + 1);
        if (!k.argument.empty() && k.argument.back() == '\n')
            k.argument.remove_suffix(1);
    }
    return k;
}

bool is_application_line(const KeywordLine &k, const std::string &application) {
    return platform::equal_nocase(k.keyword, "APPLICATION") &&
           platform::equal_nocase(config_forms::text_cut(k.argument, 98), application);
}

// Text mode: a carriage return ahead of a line feed is dropped.
std::string drop_carriage_returns(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    return text;
}

std::optional<std::string> config_directory_file(const std::string &name) {
    auto home = platform::home_directory();
    if (!home)
        return std::nullopt;
    std::string dir = *home + "/.config/brevora/";
    if (!platform::dir_exists(platform::resolve_name(dir.substr(0, dir.size() - 1))))
        return std::nullopt;
    std::string path = platform::resolve_name(dir + name);
    if (!platform::file_exists(path))
        return std::nullopt;
    return path;
}

std::optional<std::string> read_config_text(const std::string &path) {
    auto raw = platform::read_whole_file(path);
    if (!raw)
        return std::nullopt;
    return drop_carriage_returns(*raw);
}

} // namespace

// Computed wide: on 8 bits a HEIGHT above 257 wrapped to a limit of a few names or none.
std::size_t config_list_limit(std::uint16_t height) {
    const std::size_t rows = height > 25 ? height : 25;
    return rows - 2;
}

int parse_configuration(std::string_view text, const std::string &application, Configuration &out) {
    out.function_key_commands = {};
    LineReader lines{text};
    std::optional<std::string_view> line;
    if (!application.empty()) {
        while ((line = next_line(lines)) && !is_application_line(split_line(*line), application)) {
        }
        if (line)
            line = next_line(lines);
    } else {
        line = next_line(lines);
    }
    if (!line) {
        msgbase::report_error(" APPLICATION statement not matched or empty file ");
        return config_application_not_found;
    }
    for (; line; line = next_line(lines)) {
        KeywordLine k = split_line(*line);
        if (platform::equal_nocase(k.keyword, "ENDAPP"))
            break;
        config_forms::apply_keyword(k.keyword, k.argument, out);
    }
    return config_ok;
}

std::string find_config_file(const std::string &name) {
    if (platform::name_has_path(name)) {
        std::string path = platform::resolve_name(name);
        return platform::file_exists(path) ? path : std::string();
    }
    if (auto p = platform::find_on_path(name))
        return *p;
    if (auto p = config_directory_file(name))
        return *p;
    return {};
}

// The places find_config_file tried, for the line after " Can't open ctl file ".
std::string config_search_text(const std::string &name) {
    if (platform::name_has_path(name))
        return "Looked for " + platform::resolve_name(name);
    std::string text = "Looked for " + name + " in the current folder, along PATH";
    if (auto home = platform::home_directory()) {
        if (home->size() > 1 && home->back() == '/')
            home->pop_back();
        text += " and in " + *home + "/.config/brevora/";
    }
    return text;
}

int load_configuration(const std::string &file, const std::string &application,
                       Configuration &out) {
    const std::string name = file.empty() ? default_config_name : file;
    std::string path = find_config_file(name);
    std::optional<std::string> text;
    if (!path.empty())
        text = read_config_text(path);
    if (!text) {
        // The banner's line is still open: the error starts a line of its own.
        console_err("\n");
        msgbase::report_error(" Can't open ctl file ");
        console_err((path.empty() ? config_search_text(name) : "Can't read " + path) + "\n");
        return config_cannot_open;
    }
    console_err("\nParsing config file...");
    const int result = parse_configuration(*text, application, out);
    if (result == config_ok) {
        apply_default_charset(out.settings);
        platform::set_syncing(!out.settings.no_sync);
    }
    return result;
}

void apply_default_charset(const Settings &s) {
    auto set = platform::charset_named(s.charset.empty() ? "CP437" : s.charset);
    if (!set)
        console_err("\nUnknown CHARSET " + s.charset + ", using CP437");
    msgbase::set_default_charset(set.value_or(platform::cp437_charset()));
    msgbase::clear_area_charsets();
    for (const auto &[area, name] : s.area_charsets) {
        if (auto own = platform::charset_named(name))
            msgbase::set_area_charset(area, *own);
        else
            console_err("\nUnknown AREACHARSET " + name + " for area " + std::to_string(area));
    }
}

ConfigRequest config_request_from_arguments(const std::vector<std::string> &args) {
    ConfigRequest r;
    if (!args.empty())
        r.file = args[0];
    if (args.size() > 1)
        r.application = args[1];
    return r;
}

} // namespace app
