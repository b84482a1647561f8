// The grid of the mini editor and the edits of typing, Enter, deleting and reformatting.
// A grid of fixed-width lines keeps every edit to a few line moves, so typing stays
// fast on the largest text the grid holds.
#include "writer/editor_text.h"

#include "platform/memory.h"
#include "writer/stored_text.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace writer {
namespace {

// Cells are code points: a line of any set moves as a whole with one copy.
void move_cells(char32_t *to, const char32_t *from, std::size_t n) {
    // The ranges may overlap, since edits shift cells within one line and lines within the grid,
    // so a plain forward copy could overwrite cells before they are read. `n` counts cells, not
    // bytes.
    std::memmove(to, from, n * sizeof(char32_t));
}

void fill_blank(char32_t *p, std::size_t n) {
    std::fill_n(p, n, U' ');
}

// The column of the first '>' among a line's first 6 cells, or -1.
int quote_mark(const EditorText &t, const char32_t *p) {
    const char32_t *end = p + std::min(6, t.columns);
    const char32_t *mark = std::find(p, end, U'>');
    return mark == end ? -1 : static_cast<int>(mark - p);
}

bool blank(char32_t c) {
    return c == ' ';
}

char32_t *cell(EditorText &t, int line, int col) {
    return t.cells.get() + static_cast<std::size_t>(line) * static_cast<std::size_t>(t.columns) +
           static_cast<std::size_t>(col);
}

std::size_t grid_size(const EditorText &t) {
    return static_cast<std::size_t>(t.columns) * static_cast<std::size_t>(t.max_lines);
}

// The first word of a line: its start (after leading blanks) and length; 0 for none.
int first_word_length(const EditorText &t, int line, int *start = nullptr) {
    const char32_t *p = editor_line(t, line);
    int s = 0;
    while (s < t.columns && blank(p[s]))
        ++s;
    int e = s;
    while (e < t.columns && !blank(p[e]))
        ++e;
    if (start)
        *start = s;
    return e - s;
}

// Rewraps after Enter, Del and Ctrl-D when Scroll Lock is on or quote mode runs.
void reflow_after_edit(EditorText &t) {
    // The result is dropped because the edit stands even if the rewrapped text would not fit. The
    // automatic form leaves the cursor where the edit put it.
    if (t.reflow_as_typed || t.quote_mode)
        (void)editor_reformat(t, true);
}

void cursor_down_to_start(EditorText &t) {
    if (t.line + 1 < t.max_lines)
        ++t.line;
    t.col = 0;
}

// Splits the full line before its last word (Enter in insert mode at the word's start);
// the cursor follows the word when it was inside it.
void word_wrap(EditorText &t) {
    const char32_t *p = editor_line(t, t.line);
    int s = t.columns - 1;
    // With 10 columns and "aaa bbbbbb" the scan stops at 4, so "bbbbbb" goes down whole.
    while (s > 0 && !blank(p[s - 1]))
        --s;
    if (s == 0) // one word fills the line: break it before its last cell
        s = t.columns - 1;
    const int line = t.line;
    const int col = t.col;
    const bool follows = col >= s;
    const bool was_insert = t.insert;
    t.col = s;
    // editor_enter splits only in insert mode and at the cursor, so both are borrowed here and the
    // mode is put back afterwards.
    t.insert = true;
    const bool split = editor_enter(t);
    t.insert = was_insert;
    if (split && follows) {
        // In the 10-column example a cursor on column 9 lands on column 5 of the new line, still
        // on the same letter; the caller then steps past it.
        t.line = line + 1;
        t.col = col - s;
    } else {
        // Without a split editor_enter has still moved the cursor down, so it is put back on the
        // line that stayed full.
        t.line = line;
        t.col = col;
    }
}

} // namespace

int editor_columns(int screen_width) {
    // Two columns go to the window frame: a screen of 80 gives 78. The floor keeps a very narrow
    // screen from giving a zero or negative width.
    return std::max(screen_width - 2, 8);
}

int editor_max_lines(int columns) {
    // Room for the longest text a message stores, even one of empty lines: a grid of
    // 32,766 bytes held a sixth of it and saved longer texts cut.
    return std::max(32766 / columns, static_cast<int>(body_limit) + 1);
}

bool editor_text_allocate(EditorText &t, int columns, int max_lines) {
    t.columns = columns;
    t.max_lines = max_lines;
    // One cell beyond the grid holds the closing zero that editor_clear writes; grid_size does not
    // count it.
    const std::size_t n = grid_size(t) + 1;
    // The sizes are already stored at this point, so after a false result they do not describe the
    // cells and the text must not be used.
    if (!platform::allocation_fits(n * sizeof(char32_t)))
        return false;
    t.cells.reset(new (std::nothrow) char32_t[n]);
    if (!t.cells)
        return false;
    editor_clear(t);
    return true;
}

// Needs the sizes and the cells to be set. The insert and quote modes are left as they are.
void editor_clear(EditorText &t) {
    fill_blank(t.cells.get(), grid_size(t));
    t.cells[grid_size(t)] = 0;
    t.end = 0;
    t.line = 0;
    t.col = 0;
    t.block_begin = 0;
    t.block_end = 0;
}

namespace {

// The end of text found back from `bound`, past which every cell is blank.
void end_back_from(EditorText &t, std::size_t bound) {
    static const std::u32string blanks(64, U' ');
    std::size_t e = std::min(bound, grid_size(t));
    const char32_t *c = t.cells.get();
    // Whole runs of 64 blanks are compared at once to cross the empty part of the grid quickly;
    // the loop after it finds the exact cell.
    while (e >= 64 && std::memcmp(c + e - 64, blanks.data(), 64 * sizeof(char32_t)) == 0)
        e -= 64;
    while (e > 0 && blank(c[e - 1]))
        --e;
    t.end = e;
}

// After a change that wrote no cell below `last_line`: the grid holds a whole message,
// so the end is looked for from there, not from the grid's end.
void settle_end(EditorText &t, int last_line) {
    const std::size_t w = static_cast<std::size_t>(t.columns);
    // The old end covers a change that removed text, and the end of `last_line` covers one that
    // added text below the old end. A `last_line` that is too small would leave new text outside
    // `end`, where line moves and saving would miss it.
    end_back_from(t, std::max(t.end, static_cast<std::size_t>(last_line + 1) * w));
}

} // namespace

void editor_recompute_end(EditorText &t) {
    // Searches the whole grid, for callers that wrote cells directly and cannot name the last line
    // they changed, such as loading a file.
    end_back_from(t, grid_size(t));
}

char32_t *editor_line(EditorText &t, int line) {
    return cell(t, line, 0);
}

const char32_t *editor_line(const EditorText &t, int line) {
    // The line is not checked: callers keep it from 0 to max_lines - 1. The cells run straight on
    // into the next line, with no terminator between them.
    return t.cells.get() + static_cast<std::size_t>(line) * static_cast<std::size_t>(t.columns);
}

int editor_line_length(const EditorText &t, int line) {
    const char32_t *p = editor_line(t, line);
    int n = t.columns;
    while (n > 0 && blank(p[n - 1]))
        --n;
    return n;
}

std::u32string_view editor_line_text(const EditorText &t, int line) {
    // The view points into the grid, so a later edit of those cells shows through it; text that
    // must outlast an edit has to be copied first.
    return {editor_line(t, line), static_cast<std::size_t>(editor_line_length(t, line))};
}

bool editor_line_blank(const EditorText &t, int line) {
    return editor_line_length(t, line) == 0;
}

bool editor_line_quoted(const EditorText &t, int line) {
    // A line outside the grid counts as unquoted, so a caller may ask about the line after the
    // last one.
    if (line < 0 || line >= t.max_lines)
        return false;
    const char32_t *p = editor_line(t, line);
    return quote_mark(t, p) >= 0;
}

int editor_last_text_line(const EditorText &t) {
    // -1 makes "last line + 1" come out as 0 lines in use for an empty text, which the line moves
    // and editor_free_lines rely on.
    if (t.end == 0)
        return -1;
    return static_cast<int>((t.end - 1) / static_cast<std::size_t>(t.columns));
}

int editor_free_lines(const EditorText &t) {
    // Counts only the blank lines below the text; blank lines between paragraphs are in use.
    return t.max_lines - 1 - editor_last_text_line(t);
}

bool editor_block_marked(const EditorText &t) {
    // Block marks are line numbers from 1, both ends included, so 0 can mean "not set". Grid lines
    // count from 0, hence the - 1 wherever a mark is turned into a line.
    return t.block_begin > 0 && t.block_end > 0;
}

void editor_insert_lines(EditorText &t, int at, int n) {
    if (at < 0 || at >= t.max_lines || n <= 0)
        return;
    n = std::min(n, t.max_lines - at);
    const std::size_t w = static_cast<std::size_t>(t.columns);
    // Lines below the text are blank: only the lines in use move.
    const int used = editor_last_text_line(t) + 1;
    const int moved = std::min(used, t.max_lines - n) - at;
    if (moved > 0)
        move_cells(cell(t, at + n, 0), cell(t, at, 0), w * static_cast<std::size_t>(moved));
    fill_blank(cell(t, at, 0), w * static_cast<std::size_t>(n));
    settle_end(t, std::min(std::max(used, at) + n, t.max_lines) - 1);
}

void editor_delete_lines(EditorText &t, int at, int n) {
    if (at < 0 || at >= t.max_lines || n <= 0)
        return;
    n = std::min(n, t.max_lines - at);
    const std::size_t w = static_cast<std::size_t>(t.columns);
    const int used = editor_last_text_line(t) + 1;
    // This also keeps the cell count of the fill below from turning negative, which would become a
    // huge unsigned size.
    if (at >= used)
        return; // only blank lines go
    const int moved = std::max(used - at - n, 0);
    if (moved > 0)
        move_cells(cell(t, at, 0), cell(t, at + n, 0), w * static_cast<std::size_t>(moved));
    fill_blank(cell(t, at + moved, 0), w * static_cast<std::size_t>(used - at - moved));
    settle_end(t, used - 1);
}

void editor_insert_line(EditorText &t, int at) {
    editor_insert_lines(t, at, 1);
}

void editor_delete_line(EditorText &t, int at) {
    editor_delete_lines(t, at, 1);
}

bool editor_type(EditorText &t, char32_t ch) {
    const int last_col = t.columns - 1;
    const bool last_cell = t.line == t.max_lines - 1 && t.col == last_col;
    // The grid's last cell is refused because the cursor could not step past it. On the last line
    // in insert mode, a character in the last cell but one would be shifted into the last cell and
    // need a wrap onto a line that does not exist.
    if (last_cell ||
        (t.insert && t.line >= t.max_lines - 1 && !blank(*cell(t, t.line, last_col - 1))))
        return false;
    // Shifting a full line right would drop its last character.
    if (t.insert && !blank(*cell(t, t.line, last_col)))
        return false;
    char32_t *p = editor_line(t, t.line);
    // Moves the cells from the cursor up to the last but one; the last cell was found blank above,
    // so nothing is lost.
    if (t.insert)
        move_cells(p + t.col + 1, p + t.col, static_cast<std::size_t>(last_col - t.col));
    p[t.col] = ch;
    settle_end(t, t.line);
    // A character in the last cell, typed or shifted there, sends the last word down. This
    // normally leaves the last cell blank again, which the next insertion needs.
    if (!blank(p[last_col]))
        word_wrap(t);
    // word_wrap has kept the cursor on the typed character, whichever line that is now on, so one
    // step right is correct in both cases.
    editor_right(t);
    return true;
}

bool editor_enter(EditorText &t) {
    // The split takes one free line and must leave another. Where it cannot be done, the cursor
    // only goes to the start of the next line, and insert mode reports false; in overwrite mode
    // that movement is all Enter does and counts as success.
    if (t.insert && editor_free_lines(t) >= 2 && t.line + 1 < t.max_lines) {
        editor_insert_line(t, t.line + 1);
        char32_t *p = editor_line(t, t.line);
        char32_t *q = editor_line(t, t.line + 1);
        const std::size_t rest = static_cast<std::size_t>(t.columns - t.col);
        move_cells(q, p + t.col, rest);
        fill_blank(p + t.col, rest);
        // The insertion settled the end while the new line was still blank, so text just moved
        // into it may lie beyond that end.
        settle_end(t, t.line + 1);
        cursor_down_to_start(t);
        // The cursor is already on the split-off part, so rewrapping starts there and cannot undo
        // the break.
        reflow_after_edit(t);
        return true;
    }
    cursor_down_to_start(t);
    return !t.insert;
}

void editor_delete_char(EditorText &t) {
    // Deleting on a blank line removes the line itself and brings the text below up.
    if (editor_line_blank(t, t.line)) {
        editor_delete_line(t, t.line);
        return;
    }
    char32_t *p = editor_line(t, t.line);
    const char32_t deleted = p[t.col];
    move_cells(p + t.col, p + t.col + 1, static_cast<std::size_t>(t.columns - t.col - 1));
    p[t.columns - 1] = ' ';
    settle_end(t, t.line);
    const bool rest_blank = editor_line_length(t, t.line) <= t.col;
    const int next = t.line + 1;
    // Deleting a blank past the end of the text joins the next line to this one a word at a time,
    // instead of doing nothing visible.
    if (blank(deleted) && rest_blank && next < t.max_lines && !editor_line_blank(t, next)) {
        int start = 0;
        const int word = first_word_length(t, next, &start);
        // Strictly less, so that the last cell stays blank: with 78 columns and the cursor at 70,
        // a word of up to 7 letters comes up and ends at column 76.
        if (word < t.columns - t.col) {
            char32_t *q = editor_line(t, next);
            move_cells(p + t.col, q + start, static_cast<std::size_t>(word));
            // The blanks after the taken word go with it, so the rest of the next line starts at
            // column 0.
            int from = start + word;
            while (from < t.columns && blank(q[from]))
                ++from;
            const std::size_t kept = static_cast<std::size_t>(t.columns - from);
            move_cells(q, q + from, kept);
            fill_blank(q + kept, static_cast<std::size_t>(from));
            // The word was all the line held; an empty line left here would part the paragraph in
            // two.
            if (editor_line_blank(t, next))
                editor_delete_line(t, next);
            settle_end(t, next);
        }
        return;
    }
    if (!rest_blank)
        reflow_after_edit(t);
}

bool editor_backspace(EditorText &t) {
    if (t.line == 0 && t.col == 0)
        return false;
    // At column 0 this goes to the end of the line above, where editor_delete_char pulls up the
    // first word of the line just left if there is room, or removes the line above if it is blank.
    editor_left(t);
    editor_delete_char(t);
    return true;
}

void editor_delete_word(EditorText &t) {
    char32_t *p = editor_line(t, t.line);
    int e = t.col;
    // On a word, its rest and the blanks after it go; on a blank, only the blanks up to the next
    // word. In "one two three" with the cursor on the "t" of "two", "one three" remains.
    if (!blank(p[e])) {
        while (e < t.columns && !blank(p[e]))
            ++e;
    }
    while (e < t.columns && blank(p[e]))
        ++e;
    const std::size_t kept = static_cast<std::size_t>(t.columns - e);
    move_cells(p + t.col, p + e, kept);
    fill_blank(p + t.col + kept, static_cast<std::size_t>(e - t.col));
    settle_end(t, t.line);
    reflow_after_edit(t);
}

void editor_clear_to_end(EditorText &t) {
    fill_blank(cell(t, t.line, t.col), static_cast<std::size_t>(t.columns - t.col));
    settle_end(t, t.line);
}

namespace {

// Words laid out again into lines of at most `width` cells.
struct Layout {
    int width;
    std::vector<std::u32string> lines;
    std::u32string current;
    bool has_text = false; // current holds more than leading blanks
    bool glue = false;     // the next word continues the text before the cursor

    void flush() {
        // A line of nothing but an indent is dropped, not stored.
        if (has_text)
            lines.push_back(current);
        current.clear();
        has_text = false;
    }
    void word(std::u32string_view w) {
        // Both parts of the word come from one grid line, so together they fit the grid, and no
        // width check is made. Such a line may be one cell longer than `width`.
        if (glue) {
            glue = false;
            current += w;
            has_text = true;
            return;
        }
        const bool need_blank = has_text && current.back() != ' ';
        const std::size_t room = static_cast<std::size_t>(width);
        // With a width of 77 and 72 cells in use, a word of 5 needs 72 + 1 + 5 = 78 and starts a
        // new line; a word of 4 stays.
        if (has_text && current.size() + (need_blank ? 1 : 0) + w.size() > room)
            flush();
        if (has_text && current.back() != ' ')
            current += ' ';
        // Here `current` is empty or only an indent. A word of 100 cells on an empty line of width
        // 77 leaves 77 in one line and 23 in `current`. If the indent alone fills the width,
        // nothing is taken, but the flush empties `current` and the loop still goes on.
        while (current.size() + w.size() > room) { // a word longer than a line
            const std::size_t take = room - std::min(room, current.size());
            current += w.substr(0, take);
            has_text = true;
            w.remove_prefix(take);
            flush();
        }
        current += w;
        has_text = has_text || !w.empty();
    }
    void words_of(std::u32string_view text) {
        std::size_t i = 0;
        while (i < text.size()) {
            while (i < text.size() && text[i] == ' ')
                ++i;
            std::size_t e = i;
            while (e < text.size() && text[e] != ' ')
                ++e;
            if (e > i)
                word(text.substr(i, e - i));
            i = e;
        }
    }
};

// The lines the reformatting covers: the marked block, or the paragraph from the cursor.
void reformat_range(const EditorText &t, int &first, int &last) {
    if (editor_block_marked(t)) {
        // The marks are put in order and kept within the grid, so the range has at least one line.
        first = std::clamp(std::min(t.block_begin, t.block_end) - 1, 0, t.max_lines - 1);
        last = std::clamp(std::max(t.block_begin, t.block_end) - 1, 0, t.max_lines - 1);
        return;
    }
    first = t.line;
    last = t.line;
    while (last + 1 < t.max_lines && !editor_line_blank(t, last + 1))
        ++last;
}

bool should_reflow_automatically(const EditorText &t) {
    const int next = t.line + 1;
    if (next >= t.max_lines || editor_line_blank(t, next) || editor_line_quoted(t, next))
        return false;
    const int used = editor_line_length(t, t.line);
    // Typing pulls text up only when the next line's first word fits after a blank. With 78
    // columns and 70 cells used, a word of 6 does (70 + 1 + 6 = 77) and one of 7 does not.
    return used + (used > 0 ? 1 : 0) + first_word_length(t, next) <= t.columns - 1;
}

} // namespace

bool editor_reformat(EditorText &t, bool automatic) {
    // A blank cursor line or nothing to pull up counts as success; false is left for a grid
    // without enough free lines.
    if (editor_line_blank(t, t.line))
        return true;
    if (automatic && !should_reflow_automatically(t))
        return true;
    int first = 0;
    int last = 0;
    reformat_range(t, first, last);
    // One cell less than the grid, because a full line refuses insertion. The lines are built in
    // strings of their own, so the grid can be read to the end before it is changed.
    Layout out{t.columns - 1, {}, {}, false, false};
    for (int i = first; i <= last; ++i) {
        std::u32string_view text = editor_line_text(t, i);
        // A quoted line after the first passes through unchanged, and the flush keeps the words
        // before it from running into it. The first line is not tested, so a quoted line under the
        // cursor is itself rewrapped.
        if (i > first && editor_line_quoted(t, i)) {
            out.flush();
            out.lines.emplace_back(text);
            continue;
        }
        if (i == first) {
            std::size_t keep = 0;
            // While typing, the text before the cursor is kept exactly, with its runs of blanks,
            // so the cursor's column still points at the same place. When asked for by hand, only
            // the indent is kept and other runs of blanks shrink to one.
            if (automatic && i == t.line)
                keep = std::min(text.size(), static_cast<std::size_t>(t.col));
            else
                while (keep < text.size() && text[keep] == ' ')
                    ++keep;
            out.current.assign(text.substr(0, keep));
            out.has_text = out.current.find_first_not_of(' ') != std::u32string::npos;
            // True when the cut falls inside a word: "hello wor" kept and "ld" to come must give
            // "hello world", not "hello wor ld".
            out.glue = out.has_text && keep < text.size() && out.current.back() != ' ' &&
                       text[keep] != ' ';
            text.remove_prefix(keep);
        }
        out.words_of(text);
    }
    out.flush();
    const int had = last - first + 1;
    const int needed = static_cast<int>(out.lines.size());
    // Checked before the first change, so a false result leaves the text, the marks and the cursor
    // untouched.
    if (needed > had && editor_free_lines(t) < needed - had)
        return false;
    // The range is first made as tall as the result, so that writing it below neither covers the
    // text after it nor leaves old lines behind.
    if (needed > had)
        editor_insert_lines(t, last + 1, needed - had);
    else
        editor_delete_lines(t, first + needed, had - needed);
    for (int i = 0; i < needed; ++i) {
        char32_t *p = editor_line(t, first + i);
        const std::u32string &s = out.lines[static_cast<std::size_t>(i)];
        const std::size_t n = std::min(s.size(), static_cast<std::size_t>(t.columns));
        fill_blank(p, static_cast<std::size_t>(t.columns));
        move_cells(p, s.data(), n);
    }
    // `needed` can be 0, for a marked block of blank lines; the first line is then still taken as
    // the last one changed.
    settle_end(t, std::max(first + needed, first + 1) - 1);
    // The marks hold line numbers from before the rewrapping and may no longer fit the text.
    t.block_begin = 0;
    t.block_end = 0;
    if (!automatic) {
        t.line = std::min(first + needed, t.max_lines - 1);
        t.col = 0;
    }
    return true;
}

bool editor_tab(EditorText &t) {
    // The next multiple of 4 beyond the cursor: 4 and 5 both give 8. With 78 columns, column 76
    // gives 80, past the line, and Tab acts as Enter.
    const int stop = (t.col / 4 + 1) * 4;
    if (stop >= t.columns)
        return editor_enter(t);
    if (!t.insert) {
        t.col = stop;
        return true;
    }
    const int line = t.line;
    // A typed blank can wrap the line and take the cursor to the next one; the line test then ends
    // the loop, so the new line gets no further blanks.
    while (t.line == line && t.col < stop)
        if (!editor_type(t, ' '))
            return false;
    return true;
}

void editor_back_tab(EditorText &t) {
    if (t.col >= 4) {
        // Column 7 goes to 4 and column 4 to 0. From columns 0 to 3 the cursor goes to the last
        // stop of the line above, 76 with 78 columns.
        t.col = ((t.col - 1) / 4) * 4;
        return;
    }
    if (t.line == 0) {
        t.col = 0;
        return;
    }
    --t.line;
    t.col = ((t.columns - 1) / 4) * 4;
}

void editor_end_of_line(EditorText &t) {
    const int n = editor_line_length(t, t.line);
    // On a full line the cursor rests on the last character, since it must stay on a cell of the
    // grid.
    t.col = std::min(n, t.columns - 1);
}

void editor_left(EditorText &t) {
    if (t.col > 0) {
        --t.col;
    } else if (t.line > 0) {
        --t.line;
        editor_end_of_line(t);
    }
}

void editor_right(EditorText &t) {
    if (t.col + 1 < t.columns) {
        ++t.col;
    } else if (t.line + 1 < t.max_lines) {
        ++t.line;
        t.col = 0;
    }
}

void editor_word_left(EditorText &t) {
    auto at = [&](int l, int c) { return editor_line(t, l)[c]; };
    // Back over blanks (across line starts), then to the start of the word.
    do {
        if (t.line == 0 && t.col == 0)
            return;
        if (t.col == 0) {
            --t.line;
            // One past the last cell for a moment; the decrement below brings it onto the line.
            t.col = t.columns;
        }
        --t.col;
    } while (blank(at(t.line, t.col)));
    while (t.col > 0 && !blank(at(t.line, t.col - 1)))
        --t.col;
}

void editor_word_right(EditorText &t) {
    auto at = [&](int l, int c) { return editor_line(t, l)[c]; };
    // The column may reach `columns` here, which is no cell; the loop below moves on to the next
    // line before reading.
    while (t.col < t.columns && !blank(at(t.line, t.col)))
        ++t.col;
    for (;;) {
        if (t.col >= t.columns) {
            // When the next line starts at or after `end` there are no more words, so the cursor
            // goes to the end of this line instead of running through the empty grid.
            if (t.line + 1 >= t.max_lines ||
                static_cast<std::size_t>(t.line + 1) * static_cast<std::size_t>(t.columns) >=
                    t.end) {
                editor_end_of_line(t);
                return;
            }
            ++t.line;
            t.col = 0;
        }
        if (!blank(at(t.line, t.col)))
            return;
        ++t.col;
    }
}

void editor_paragraph_up(EditorText &t) {
    // Starting one line up lets a repeated key leave the blank line it stopped on.
    int l = t.line - 1;
    while (l > 0 && !editor_line_blank(t, l))
        --l;
    t.line = std::max(l, 0);
    t.col = 0;
}

void editor_paragraph_down(EditorText &t) {
    int l = t.line + 1;
    while (l < t.max_lines - 1 && !editor_line_blank(t, l))
        ++l;
    t.line = std::min(l, t.max_lines - 1);
    t.col = 0;
}

void editor_start_quoting(EditorText &t) {
    // On the blank line just above a paragraph, where moving by paragraphs stops, quoting starts
    // with the paragraph; otherwise the first step would meet the blank line and end at once.
    if (editor_line_blank(t, t.line) && t.line + 1 < t.max_lines &&
        !editor_line_blank(t, t.line + 1))
        ++t.line;
    t.col = 0;
    t.quote_mode = true;
}

void editor_quote_step(EditorText &t) {
    // Each call quotes one line, and the blank line after the paragraph ends the mode.
    if (editor_line_blank(t, t.line)) {
        t.quote_mode = false;
        return;
    }
    const int line = t.line;
    const bool was_insert = t.insert;
    t.insert = true;
    const char32_t *p = editor_line(t, line);
    const int mark = quote_mark(t, p);
    if (mark >= 0) {
        // A line already quoted gets a second mark beside the first: "AB> text" becomes "AB>>
        // text".
        t.col = mark;
        (void)editor_type(t, '>');
    } else {
        t.col = 0;
        // The prefix may push the line's last word onto a new line. Quote mode makes that wrap
        // flow into the lines below, and the next step quotes it there.
        for (char32_t c : t.quote)
            if (!editor_type(t, c))
                break;
    }
    t.insert = was_insert;
    if (line + 1 >= t.max_lines) {
        t.line = line;
        t.col = 0;
        t.quote_mode = false;
        return;
    }
    // Set from the saved line, since typing and wrapping may have moved the cursor.
    t.line = line + 1;
    t.col = 0;
}

void editor_unquote(EditorText &t) {
    editor_start_quoting(t);
    // Only the choice of the starting line was wanted: the whole paragraph is done in this one
    // call.
    t.quote_mode = false;
    for (; t.line < t.max_lines && !editor_line_blank(t, t.line); ++t.line) {
        char32_t *p = editor_line(t, t.line);
        const int at = quote_mark(t, p);
        if (at < 0)
            continue;
        // One level goes each time: "AB>> text" becomes "AB> text", and that becomes "text".
        int cut_from = at;
        int cut_to = at + 1; // one ">" of a doubled quote
        if (at + 1 >= t.columns || p[at + 1] != '>') {
            cut_from = 0; // everything up to the ">", and the blank after it
            if (cut_to < t.columns && blank(p[cut_to]))
                ++cut_to;
        }
        const std::size_t kept = static_cast<std::size_t>(t.columns - cut_to);
        move_cells(p + cut_from, p + cut_to, kept);
        fill_blank(p + cut_from + kept, static_cast<std::size_t>(cut_to - cut_from));
        if (t.line + 1 >= t.max_lines)
            break;
    }
    // The loop can end one line past the grid, so the line is brought back before use.
    settle_end(t, std::min(t.line, t.max_lines - 1));
    t.line = std::min(t.line, t.max_lines - 1);
    t.col = 0;
}

void editor_mark_begin(EditorText &t) {
    t.block_begin = t.line + 1;
    // Until an end at or below it is marked, the block runs to the end of the grid. This keeps the
    // begin from passing the end, which the line counts of delete and copy need.
    if (t.block_end == 0 || t.block_end < t.block_begin)
        t.block_end = t.max_lines;
}

void editor_mark_end(EditorText &t) {
    t.block_end = t.line + 1;
    // An end marked above the begin makes the block start at the first line. With no begin set it
    // stays 0, and the block does not yet count as marked.
    if (t.block_begin > t.block_end)
        t.block_begin = 1;
}

BlockResult editor_block_delete(EditorText &t) {
    if (!editor_block_marked(t))
        return BlockResult::no_block;
    const int first = t.block_begin - 1;
    const int count = t.block_end - t.block_begin + 1;
    editor_delete_lines(t, first, count);
    if (t.line > t.block_end - 1)
        t.line -= count;
    else if (t.line >= first)
        t.line = first;
    t.block_begin = 0;
    t.block_end = 0;
    return BlockResult::done;
}

BlockResult editor_block_copy(EditorText &t, bool move) {
    if (!editor_block_marked(t))
        return BlockResult::no_block;
    const int first = t.block_begin - 1;
    const int last = t.block_end - 1;
    if (t.line >= first && t.line <= last)
        return BlockResult::onto_itself;
    const int count = last - first + 1;
    const std::size_t w = static_cast<std::size_t>(t.columns);
    // Copied out first, because deleting or inserting lines shifts the block within the grid.
    const std::u32string lines(editor_line(t, first), w * static_cast<std::size_t>(count));
    // A move that finds no room puts everything back as it was.
    std::u32string before;
    const int line_before = t.line;
    if (move) {
        before.assign(t.cells.get(), grid_size(t));
        (void)editor_block_delete(t);
    }
    // Read after the deletion, which moves the cursor up when the block lay above it.
    const int at = t.line;
    // The block's lines must fit below the insertion point without pushing text off.
    const int used = std::max(editor_last_text_line(t) + 1, at);
    // With 100 lines and 95 in use, a block of 5 fits and one of 6 does not. Blank lines at the
    // block's end count too.
    if (t.max_lines - used < count) {
        if (move) {
            // The cells, the end, the marks and the line are all that the deletion changed, so
            // these bring back the earlier state.
            move_cells(t.cells.get(), before.data(), before.size());
            editor_recompute_end(t);
            t.block_begin = first + 1;
            t.block_end = last + 1;
            t.line = line_before;
        }
        return BlockResult::no_room;
    }
    editor_insert_lines(t, at, count);
    move_cells(cell(t, at, 0), lines.data(), lines.size());
    // Needed again after the insertion, which saw only blank lines where the block now stands. The
    // cursor stays on the first copied line.
    settle_end(t, at + count - 1);
    t.block_begin = 0;
    t.block_end = 0;
    return BlockResult::done;
}

} // namespace writer
