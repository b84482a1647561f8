// Loading a file into the editor's grid and the bytes a save writes, with the joining of
// soft-wrapped lines into one line per paragraph for stored messages.
#include "writer/editor_text.h"

#include "platform/files.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace writer {
namespace {

// The file's lines: CR LF, LF or a lone CR ends one (the message form ends paragraphs
// with a lone CR); a line that begins with the byte 26 ends the file.
std::vector<std::u32string_view> file_lines(std::u32string_view data) {
    std::vector<std::u32string_view> lines;
    std::size_t i = 0;
    while (i < data.size()) {
        if (data[i] == U'\x1a')
            break;
        std::size_t e = data.find_first_of(U"\r\n", i);
        if (e == std::u32string_view::npos)
            e = data.size();
        lines.push_back(data.substr(i, e - i));
        i = e;
        if (i < data.size() && data[i] == U'\r')
            ++i;
        if (i < data.size() && data[i] == U'\n')
            ++i;
    }
    return lines;
}

bool begins_with_blank(const EditorText &t, int line) {
    return line >= t.max_lines || editor_line(t, line)[0] == ' ';
}

int first_word(const EditorText &t, int line) {
    const char32_t *p = editor_line(t, line);
    int n = 0;
    while (n < t.columns && p[n] != ' ')
        ++n;
    return n;
}

// The next grid line of a long file line, taken off its front. It ends at a blank where
// there is one, so that quoting or rewrapping it never parts a word; the blanks at the
// break go (a save joins the pieces again with its own). A word longer than a line is cut.
std::u32string_view next_piece(std::u32string_view &text, std::size_t piece) {
    std::u32string_view part = text.substr(0, piece);
    if (text.size() > piece) {
        const std::size_t first_word = text.find_first_not_of(U' ');
        const std::size_t blank = text.substr(0, piece + 1).find_last_of(U' ');
        if (blank != std::u32string_view::npos && first_word < blank) {
            part = text.substr(0, blank);
            while (!part.empty() && part.back() == U' ')
                part.remove_suffix(1);
            text.remove_prefix(blank);
            text.remove_prefix(std::min(text.find_first_not_of(U' '), text.size()));
            return part;
        }
    }
    text.remove_prefix(part.size());
    return part;
}

} // namespace

std::optional<std::string> editor_read_file(const std::string &path) {
    platform::OwnedOpen o =
        platform::file_open_owned(path, platform::Access::read, platform::Share::deny_none);
    if (!o.ok())
        return std::nullopt;
    std::string bytes;
    char buf[8192];
    for (;;) {
        const long n = platform::file_read(o.file.get(), buf, sizeof buf);
        if (n <= 0)
            break;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return bytes;
}

LoadResult editor_load(EditorText &t, const std::string &path, int at, bool inserting,
                       const platform::Charset &set) {
    LoadResult r;
    const std::optional<std::string> bytes = editor_read_file(path);
    if (!bytes)
        return r;
    const std::u32string data = platform::charset_decode(set, *bytes);
    r.opened = true;
    if (!inserting)
        editor_delete_lines(t, at, t.max_lines - at);
    const std::size_t piece = static_cast<std::size_t>(t.columns - 1);
    int line = at;
    for (std::u32string_view text : file_lines(data)) {
        do {
            const std::u32string_view part = next_piece(text, piece);
            const bool room = inserting ? editor_free_lines(t) > 0 : line < t.max_lines;
            if (!room || line >= t.max_lines) {
                r.fitted = false;
                editor_recompute_end(t);
                return r;
            }
            if (inserting)
                editor_insert_line(t, line);
            char32_t *p = editor_line(t, line);
            std::copy(part.begin(), part.end(), p);
            // A NUL would end the text early where other programs read it.
            std::replace(p, p + part.size(), U'\0', U' ');
            ++line;
        } while (!text.empty());
    }
    editor_recompute_end(t);
    return r;
}

std::string editor_save_text(const EditorText &t, int first, int last, bool join,
                             const platform::Charset &set) {
    std::u32string out;
    last = std::min(last, editor_last_text_line(t));
    for (int i = first; i <= last; ++i) {
        const std::u32string_view text = editor_line_text(t, i);
        if (text.empty()) {
            out += U"\r\n";
            continue;
        }
        out += text;
        if (!join) {
            out += U"\r\n";
            continue;
        }
        const int next = i + 1;
        if (begins_with_blank(t, next) || editor_line_quoted(t, next) || editor_line_quoted(t, i)) {
            out += U'\r';
            continue;
        }
        // A long line, or one whose next word could not have fitted, was wrapped while
        // typing; a short line followed by a word that fits was ended on purpose.
        const int len = static_cast<int>(text.size());
        const int room = t.columns - 9 - len;
        if (len >= t.columns - 9 || room < first_word(t, next)) {
            out += U' ';
            const char32_t c = text.back();
            if (c == U'.' || c == U'?' || c == U'!')
                out += U' ';
            continue;
        }
        out += U'\r';
    }
    return platform::charset_encode(set, out);
}

} // namespace writer
