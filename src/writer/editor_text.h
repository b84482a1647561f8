// The mini editor's text and every change made to it: a grid of fixed-width lines
// without terminators (blanks where there is no text), the cursor, the insert mode and
// the block marks. Nothing here draws; the key loop in editor.cpp shows the results.
#pragma once

#include "platform/charset.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace writer {

struct EditorText {
    int columns = 78;
    int max_lines = 420;
    std::unique_ptr<char32_t[]> cells; // code points, columns * max_lines + 1
    std::size_t end = 0;               // after the last non-blank cell

    int line = 0; // cursor, 0-based grid line and column
    int col = 0;
    bool insert = true;
    int block_begin = 0; // 1-based grid lines; 0 unset
    int block_end = 0;
    std::u32string quote = U" > "; // the editor quote string, at most 6 characters
    bool quote_mode = false;       // Ctrl-Q runs until a blank line
    bool reflow_as_typed = false;  // Scroll Lock: rewrap after Enter, Del and Ctrl-D
};

// The grid for a screen width: width - 2 columns, and a line for every byte a stored
// message body may hold (65,100) and one more. False when memory is short.
[[nodiscard]] bool editor_text_allocate(EditorText &t, int columns, int max_lines);
[[nodiscard]] int editor_columns(int screen_width);
[[nodiscard]] int editor_max_lines(int columns);

void editor_clear(EditorText &t);
void editor_recompute_end(EditorText &t);

[[nodiscard]] char32_t *editor_line(EditorText &t, int line);
[[nodiscard]] const char32_t *editor_line(const EditorText &t, int line);
// The line's text up to its last non-blank cell.
[[nodiscard]] std::u32string_view editor_line_text(const EditorText &t, int line);
[[nodiscard]] int editor_line_length(const EditorText &t, int line);
[[nodiscard]] bool editor_line_blank(const EditorText &t, int line);
// A ">" among the first 6 cells.
[[nodiscard]] bool editor_line_quoted(const EditorText &t, int line);
// The grid line holding the end of text; -1 for an empty grid.
[[nodiscard]] int editor_last_text_line(const EditorText &t);
[[nodiscard]] int editor_free_lines(const EditorText &t);
[[nodiscard]] bool editor_block_marked(const EditorText &t);

// Lines pushed off the grid's end by an insertion are lost; callers check the room.
void editor_insert_lines(EditorText &t, int at, int n);
void editor_delete_lines(EditorText &t, int at, int n);
void editor_insert_line(EditorText &t, int at);
void editor_delete_line(EditorText &t, int at);

// The character at the cursor; false (nothing typed) for " End of Buffer ".
[[nodiscard]] bool editor_type(EditorText &t, char32_t ch);
// Enter; false, with only the cursor moved, when insert mode finds no room for a new line.
bool editor_enter(EditorText &t);
void editor_delete_char(EditorText &t);
// Backspace: false at the first cell of the grid.
bool editor_backspace(EditorText &t);
void editor_delete_word(EditorText &t);
void editor_clear_to_end(EditorText &t);
// Lays the paragraph (or the marked block) out again from the cursor line. `automatic`
// keeps what lies before the cursor and runs only when the next line's first word would
// move up; false when the grid lacked room and nothing changed.
bool editor_reformat(EditorText &t, bool automatic);

// Tab stops every 4 columns; a stop past the line's last cell makes Tab an Enter. In
// insert mode blanks are typed up to the stop: false for " End of Buffer ".
[[nodiscard]] bool editor_tab(EditorText &t);
void editor_back_tab(EditorText &t);
void editor_left(EditorText &t);
void editor_right(EditorText &t);
void editor_word_left(EditorText &t);
void editor_word_right(EditorText &t);
void editor_end_of_line(EditorText &t);
// Ctrl-PgUp, Ctrl-PgDn: the next blank line above or below.
void editor_paragraph_up(EditorText &t);
void editor_paragraph_down(EditorText &t);

// Ctrl-Q on the current line; each quote_step quotes one line while quote_mode lasts.
void editor_start_quoting(EditorText &t);
void editor_quote_step(EditorText &t);
void editor_unquote(EditorText &t);

enum class BlockResult { done, no_block, onto_itself, no_room };
[[nodiscard]] BlockResult editor_block_copy(EditorText &t, bool move);
[[nodiscard]] BlockResult editor_block_delete(EditorText &t);
void editor_mark_begin(EditorText &t);
void editor_mark_end(EditorText &t);

// A whole file, opened read-only and sharing with every other program; none when it
// cannot be opened.
[[nodiscard]] std::optional<std::string> editor_read_file(const std::string &path);

// Lines of a file into the grid from `at`: replacing every line from there on, or
// inserted before it. Lines longer than columns - 1 are cut into pieces of that length.
struct LoadResult {
    bool opened = false;
    bool fitted = true; // false: the grid filled before the file ended
};
// The file's bytes are read in `set`, the set the text is stored in.
[[nodiscard]] LoadResult editor_load(EditorText &t, const std::string &path, int at, bool inserting,
                                     const platform::Charset &set = platform::cp437_charset());
// Lines first..last (0-based) as the file bytes: "\r\n" line ends, or the message form
// that joins soft-wrapped lines into paragraphs.
// The bytes are in `set`; the editor took no letter the set lacks.
[[nodiscard]] std::string
editor_save_text(const EditorText &t, int first, int last, bool join,
                 const platform::Charset &set = platform::cp437_charset());

} // namespace writer
