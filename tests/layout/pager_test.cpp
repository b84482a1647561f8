// Paging through a laid-out text: page and line moves and the full last page.
#include "layout/pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace layout;

namespace {

// The text rows of a 25-row screen, as a test stand-in for the screen.
struct Rows {
    // 26 entries, so that screen rows 1 to 25 can be used as indexes directly.
    std::vector<std::string> row = std::vector<std::string>(26);
};

void clear(void *c) {
    auto &r = static_cast<Rows *>(c)->row;
    for (int i = first_text_row; i <= 24; ++i)
        r[i].clear();
}
// Copies from the top down, so each row is read before it is overwritten. The bottom row is left
// empty for the line to come.
void up(void *c) {
    auto &r = static_cast<Rows *>(c)->row;
    for (int i = first_text_row; i < 24; ++i)
        r[i] = r[i + 1];
    r[24].clear();
}
// Runs from the bottom up for the same reason; the other way round would spread the first row over
// the whole page.
void down(void *c) {
    auto &r = static_cast<Rows *>(c)->row;
    for (int i = 24; i > first_text_row; --i)
        r[i] = r[i - 1];
    r[first_text_row].clear();
}
// The result is the number of screen rows the line took, which the pager needs to know when a page
// is full.
int draw(void *c, int row, std::string_view line, LineKind) {
    static_cast<Rows *>(c)->row[static_cast<std::size_t>(row)] = std::string(line);
    return 1;
}

std::string numbered_text(int lines) {
    std::string t;
    for (int i = 1; i <= lines; ++i)
        t += "line " + std::to_string(i) + (i < lines ? "\r" : "");
    return t;
}

// The pager keeps pointers to the table and the rows of this object, so a Fixture must stay where
// it was built.
struct Fixture {
    std::string text;
    OwnedLineTable table = make_line_table(300);
    Rows rows;
    Pager pager;
    explicit Fixture(int lines) : text(numbered_text(lines)) {
        pager.text = text;
        pager.table = &table.table;
        pager.geometry.height = 25;
        pager.sink = {&rows, clear, up, down, draw};
        // Comes last, as it draws the first page through the sink; shown() is valid right after
        // construction.
        pager_start(pager);
    }
    // The first and last text rows shown.
    std::pair<std::string, std::string> shown() const {
        return {rows.row[6], rows.row[24]};
    }
};

using Shown = std::pair<std::string, std::string>;

} // namespace

TEST(Pager, the_last_page_is_always_full) {
    Fixture f(30);
    EXPECT_EQ(f.shown(), (Shown{"line 1", "line 19"}));
    // The index is the number of lines passed so far, which is also the number of the line in the
    // bottom row.
    EXPECT_EQ(f.pager.index, 19u);
    EXPECT_STREQ(pager_position_text(f.pager), " TOP");
    EXPECT_EQ(pager_page_down(f.pager), PageResult::stayed);
    EXPECT_EQ(f.shown(), (Shown{"line 12", "line 30"}));
    EXPECT_STREQ(pager_position_text(f.pager), " END");
    EXPECT_EQ(pager_page_down(f.pager), PageResult::next_message);
}

TEST(Pager, page_up_steps_back_by_the_table) {
    Fixture f(100);
    EXPECT_EQ(pager_page_up(f.pager), PageResult::previous_message);
    (void)pager_page_down(f.pager);
    (void)pager_page_down(f.pager);
    EXPECT_EQ(f.pager.index, 57u);
    EXPECT_STREQ(pager_position_text(f.pager), "MORE");
    EXPECT_EQ(pager_page_up(f.pager), PageResult::stayed);
    EXPECT_EQ(f.shown(), (Shown{"line 22", "line 40"}));
    EXPECT_EQ(pager_page_up(f.pager), PageResult::stayed); // 40 - 36
    EXPECT_EQ(f.shown(), (Shown{"line 5", "line 23"}));
    EXPECT_EQ(pager_page_up(f.pager), PageResult::stayed); // below 37: the start
    EXPECT_EQ(f.shown(), (Shown{"line 1", "line 19"}));
}

TEST(Pager, line_moves_scroll_one_line) {
    Fixture f(21);
    pager_line_up(f.pager); // first page: nothing
    EXPECT_EQ(f.shown(), (Shown{"line 1", "line 19"}));
    pager_line_down(f.pager);
    pager_line_down(f.pager);
    EXPECT_EQ(f.shown(), (Shown{"line 3", "line 21"}));
    EXPECT_TRUE(pager_exhausted(f.pager));
    pager_line_down(f.pager); // the end: nothing
    EXPECT_EQ(f.shown(), (Shown{"line 3", "line 21"}));
    pager_line_up(f.pager);
    EXPECT_EQ(f.shown(), (Shown{"line 2", "line 20"}));
    EXPECT_EQ(f.pager.index, 20u);
    pager_line_down(f.pager);
    EXPECT_EQ(f.shown(), (Shown{"line 3", "line 21"}));
}

TEST(Pager, home_and_end_jump_to_the_first_and_last_page) {
    Fixture f(50);
    pager_end(f.pager);
    EXPECT_EQ(f.shown(), (Shown{"line 32", "line 50"}));
    EXPECT_STREQ(pager_position_text(f.pager), " END");
    pager_home(f.pager);
    EXPECT_EQ(f.shown(), (Shown{"line 1", "line 19"}));
}

TEST(Pager, a_short_text_is_one_page_that_ends_at_once) {
    Fixture f(3);
    EXPECT_EQ(f.shown(), (Shown{"line 1", ""}));
    // The text is at its top and at its end at once, and END wins.
    EXPECT_STREQ(pager_position_text(f.pager), " END");
    EXPECT_EQ(pager_page_down(f.pager), PageResult::next_message);
}

TEST(LineTable, index_starts_again_at_zero_after_lines_minus_two) {
    const OwnedLineTable t = make_line_table(300);
    // With 300 lines the indexes run from 0 to 298 and then start over.
    EXPECT_EQ(line_index_after(t.table, 297), 298u);
    EXPECT_EQ(line_index_after(t.table, 298), 0u);
}

// MCI pages hold one line less; their last page must still end with the last line, and
// lines that take two rows must not keep the end out of reach.
TEST(Pager, mci_pages_reach_the_last_line) {
    struct Case {
        const char *name;
        int two_row_line; // 0: none
        Shown last_page;
    };
    for (const Case &c : {Case{"one row each", 0, {"line 13", "line 30"}},
                          Case{"a line of two rows", 20, {"line 14", "line 30"}}}) {
        Fixture f(30);
        f.pager.geometry.mci = true;
        // A lambda without captures can still read a static, so the line number passes through
        // this one. It is assigned separately because the initializer runs only once, not for each
        // case.
        static int doubled = 0;
        doubled = c.two_row_line;
        f.pager.sink.draw_line = [](void *ctx, int row, std::string_view line, LineKind) {
            static_cast<Rows *>(ctx)->row[static_cast<std::size_t>(row)] = std::string(line);
            // Lines are numbered from 1, so a value of 0 matches none and each takes one row.
            return line == "line " + std::to_string(doubled) ? 2 : 1;
        };
        // The constructor has already drawn a page with the ordinary geometry and sink, so paging
        // starts over with the new ones.
        pager_start(f.pager);
        EXPECT_EQ(f.rows.row[23], "line 18") << c.name;
        EXPECT_EQ(pager_page_down(f.pager), PageResult::stayed) << c.name;
        EXPECT_STREQ(pager_position_text(f.pager), " END") << c.name;
        EXPECT_EQ(f.pager.index, 30u) << c.name;
        EXPECT_EQ(f.rows.row[6], c.last_page.first) << c.name;
        EXPECT_EQ(pager_page_down(f.pager), PageResult::next_message) << c.name;
        // Reaches the last page a second way; End has to arrive at the same first line as paging
        // down did.
        pager_home(f.pager);
        pager_end(f.pager);
        EXPECT_STREQ(pager_position_text(f.pager), " END") << c.name;
        EXPECT_EQ(f.rows.row[6], c.last_page.first) << c.name;
    }
}
