// Paging one laid-out message text: the LineTable of display-line starts and the page
// commands of the viewer. Drawing goes through a PageSink so the paging rules can run
// without a screen.
#pragma once

#include "layout/line_layout.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace layout {

// Entry k is where display line k + 1 starts; entry 0 is the start of the text. The
// storage (LINES + 1 entries of 4 bytes) is taken once at start-up and lives elsewhere.
struct LineTable {
    unsigned char *bytes = nullptr;
    std::size_t entries = 0; // LINES + 1
};

[[nodiscard]] std::uint32_t line_table_get(const LineTable &t, unsigned index);
void line_table_set(LineTable &t, unsigned index, std::uint32_t position);

// Storage of its own, for tools and tests.
struct OwnedLineTable {
    std::vector<unsigned char> storage;
    LineTable table;
};
[[nodiscard]] OwnedLineTable make_line_table(unsigned lines);
// The index runs from 0 to LINES - 2 and then starts again at 0.
[[nodiscard]] unsigned line_index_after(const LineTable &table, unsigned index);

struct PageSink {
    void *context = nullptr;
    void (*clear_text_rows)(void *context) = nullptr;
    void (*scroll_up)(void *context) = nullptr;   // text rows one up, bottom row blank
    void (*scroll_down)(void *context) = nullptr; // text rows one down, top row blank
    // Draws one display line at a 1-based screen row; returns how many page lines it took.
    int (*draw_line)(void *context, int row, std::string_view line, LineKind kind) = nullptr;
};

struct PageGeometry {
    int width = 80;
    int height = 25;
    bool mci = false; // MCI pages hold one line less
    bool echo_area = false;
    bool show_control_lines = false;
    LineCoding coding;
};

struct Pager {
    std::string_view text;
    LineTable *table = nullptr;
    PageGeometry geometry;
    PageSink sink;
    std::size_t position = 0; // next line to lay out
    unsigned index = 0;       // L: LineTable index of position
    int row = 6;              // screen row being written
    int lines_on_page = 0;
};

constexpr int first_text_row = 6;

[[nodiscard]] int page_rows(const PageGeometry &g); // P = H - 6
[[nodiscard]] bool pager_exhausted(const Pager &p);

void pager_start(Pager &p); // first page from the start of the text
void pager_lay_out_page(Pager &p);

enum class PageResult { stayed, next_message, previous_message };

[[nodiscard]] PageResult pager_page_down(Pager &p);
[[nodiscard]] PageResult pager_page_up(Pager &p);
void pager_line_down(Pager &p);
void pager_line_up(Pager &p);
void pager_home(Pager &p);
void pager_end(Pager &p);

// " END", " TOP" or "MORE".
[[nodiscard]] const char *pager_position_text(const Pager &p);

} // namespace layout
