// The list is a BBS's file-area table: directory, a word this program ignores, and the
// area name with "_" for blanks. Lines are read as the BBS writes them, 255 bytes at most.
#include "tools/file_area.h"

#include "msgbase/reporter.h"
#include "platform/files.h"

#include <cctype>
#include <vector>

namespace tools {

namespace {

// A line's newline counts towards this limit, so a line of 254 characters still fits whole.
constexpr std::size_t max_line = 255;

// Returns views into line, so they last only as long as its text. Only blanks separate words, so a
// tab stays part of its word, and anything after the third word is ignored.
std::vector<std::string_view> words_of(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size() && words.size() < 3) {
        while (i < line.size() && line[i] == ' ')
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ')
            ++i;
        // Trailing blanks bring the loop here with nothing collected; without this test they would
        // count as an empty word.
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // The loop indexes both texts by the length of a, so unequal lengths have to be ruled out
    // first.
    if (a.size() != b.size())
        return false;
    // tolower is undefined for negative values other than EOF, hence the casts for characters
    // above 127.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void fail(std::string_view text) {
    msgbase::report_error(text);
    msgbase::report_wait();
}

std::optional<std::string> read_list(const std::string &name) {
    return platform::read_whole_file(name);
}

} // namespace

std::optional<FileAreaLine> parse_file_area_line(std::string_view line) {
    // Tested before the line end is stripped; a ";" marks a comment only in the very first column.
    if (line.empty() || line[0] == '\n' || line[0] == '\r' || line[0] == ';')
        return std::nullopt;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    const auto words = words_of(line);
    // The second word goes unused but must be there, or the name would not be the third.
    if (words.size() < 3)
        return std::nullopt;
    FileAreaLine out;
    // Words are never empty, so back() below is defined. 79 characters plus an added separator
    // give at most 80: "/bbs/up 0 New_Files" yields "/bbs/up/" and "New Files".
    out.directory = std::string(words[0].substr(0, 79));
    // Lists from DOS systems end directories with a backslash; ours use "/".
    if (out.directory.back() != '/' && out.directory.back() != '\\')
        out.directory += '/';
    out.name = std::string(words[2].substr(0, 47));
    for (char &c : out.name)
        if (c == '_')
            c = ' ';
    return out;
}

std::optional<std::string> find_file_area(const std::string &flsearch_file,
                                          std::string_view area_name) {
    if (flsearch_file.empty()) {
        fail(" FLSEARCH not defined ");
        return std::nullopt;
    }
    const auto data = read_list(flsearch_file);
    if (!data) {
        fail(" Can't open flsearch file ");
        return std::nullopt;
    }
    // A view into data, which has to outlive the loop.
    std::string_view rest = *data;
    while (!rest.empty()) {
        std::size_t end = rest.find('\n');
        end = end == std::string_view::npos ? rest.size() : end + 1;
        // The rest of a longer line is parsed next as a line of its own. end is at least 1 here,
        // so each round consumes something and the loop ends.
        end = std::min(end, max_line);
        const auto line = parse_file_area_line(rest.substr(0, end));
        rest.remove_prefix(end);
        // The first matching line wins; later duplicates are not reached.
        if (line && same_ignoring_case(line->name, area_name))
            return line->directory;
    }
    // An area that isn't listed is an ordinary result and gives no message, unlike the two
    // failures above.
    return std::nullopt;
}

} // namespace tools
