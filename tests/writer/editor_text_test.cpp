// The editor's grid: typing with word wrap, Enter and deleting, reformatting, quoting,
// blocks, loading and the bytes a save writes.
#include "writer/editor_text.h"

#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace writer;

namespace {

EditorText grid(std::initializer_list<std::string> lines = {}, int columns = 78,
                int max_lines = 420) {
    EditorText t;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void.
    EXPECT_TRUE(editor_text_allocate(t, columns, max_lines));
    int i = 0;
    for (const std::string &l : lines)
        std::copy(l.begin(), l.end(), editor_line(t, i++));
    // The copy above bypasses the editing calls that keep `t.end` up to date, so it has to be
    // worked out from the cells before anything relies on it.
    editor_recompute_end(t);
    return t;
}

// Cells as UTF-8, so lines compare as plain strings.
std::string utf8_of(std::u32string_view cells) {
    return platform::charset_encode(*platform::charset_named("UTF-8"), cells);
}

// Runs up to and including the last line with text, so blank lines between text come back as empty
// strings while blank lines after it are dropped. Expected lists therefore leave out a trailing ""
// even where the grid was given one.
std::vector<std::string> lines_of(const EditorText &t) {
    std::vector<std::string> out;
    for (int i = 0; i <= editor_last_text_line(t); ++i)
        out.push_back(utf8_of(editor_line_text(t, i)));
    return out;
}

// Returns void so that ASSERT_TRUE can be used; a refused character ends this function but not the
// test that called it. The result of Enter is not checked here.
void type(EditorText &t, const std::string &s) {
    for (char c : s) {
        if (c == '\n')
            editor_enter(t);
        else
            ASSERT_TRUE(editor_type(t, static_cast<unsigned char>(c)));
    }
}

// Words of the given lengths ("a", "bb", ...) separated by blanks, up to `length` cells.
std::string words_to(std::size_t length) {
    // The letter is 'a' + n with n running from 1 to 9 and round again, so the text starts "b cc
    // ddd". `length` must be above zero, since back() needs a character.
    std::string s;
    for (int n = 1; s.size() < length; n = n % 9 + 1)
        s += std::string(static_cast<std::size_t>(n), static_cast<char>('a' + n)) + " ";
    // The cut may fall inside a word or right after a blank. A final blank becomes a z, because
    // lines are compared without trailing blanks: length 5 first gives "b cc " and then "b ccz".
    s.resize(length);
    while (s.back() == ' ')
        s.back() = 'z';
    return s;
}

} // namespace

TEST(EditorGrid, follows_the_screen_width_and_holds_the_longest_message) {
    // Two screen columns are kept out of the grid.
    EXPECT_EQ(editor_columns(80), 78);
    // A line for every byte a stored body may hold, at any width.
    EXPECT_EQ(editor_max_lines(78), 65101);
    EXPECT_EQ(editor_max_lines(130), 65101);
    EXPECT_EQ(editor_max_lines(8), 65101);
}

TEST(EditorTyping, a_character_in_the_last_column_moves_the_last_word_down) {
    const std::string line = std::string(72, 'a') + " word"; // 77 cells
    EditorText t = grid({line, "next"});
    // Column 77 is the last of 78, just past the 77 cells of text. The x fills the line, so the
    // whole last word moves to a new line above "next".
    t.col = 77;
    type(t, "x");
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{std::string(72, 'a'), "wordx", "next"}));
    EXPECT_EQ(t.line, 1); // the cursor followed the word, after the x
    EXPECT_EQ(t.col, 5);

    EditorText u = grid({line});
    u.col = 3; // typing before the last word: the cursor stays on its line
    type(u, "b");
    EXPECT_EQ(lines_of(u), (std::vector<std::string>{"aaab" + std::string(69, 'a'), "word"}));
    EXPECT_EQ(u.line, 0);
    EXPECT_EQ(u.col, 4);
}

TEST(EditorTyping, a_paragraph_wraps_at_word_boundaries) {
    EditorText t = grid();
    const std::string text = words_to(200);
    type(t, text);
    std::string joined;
    for (const std::string &l : lines_of(t)) {
        // A typed line ends up with at most 77 cells, as filling the 78th triggers the wrap.
        EXPECT_LE(l.size(), 77u);
        joined += (joined.empty() ? "" : " ") + l;
    }
    // Joining with one blank restores the text exactly, so a wrap uses up the single blank at
    // which it breaks and parts no word.
    EXPECT_EQ(joined, text);
    // Two lines hold at most 77 + 1 + 77 = 155 characters counting the blank between them, so 200
    // need a third.
    EXPECT_EQ(lines_of(t).size(), 3u);
}

TEST(EditorTyping, the_end_of_the_buffer_refuses_characters) {
    EditorText t = grid({}, 10, 3);
    t.line = 2;
    t.col = 9;
    EXPECT_FALSE(editor_type(t, 'x')); // the grid's last cell
    t.col = 0;
    // Nine characters leave one free cell in the ten. Inserting a tenth would fill the line and
    // call for a wrap, and there is no line below to take the word.
    std::copy_n("abcdefghi", 9, editor_line(t, 2));
    editor_recompute_end(t);
    EXPECT_FALSE(editor_type(t, 'x')); // inserting on the last line would push text off
    // Overwriting replaces the a in place and shifts nothing, so the same position now accepts the
    // character.
    t.insert = false;
    EXPECT_TRUE(editor_type(t, 'x'));
}

TEST(EditorTyping, inserting_into_a_full_line_loses_nothing) {
    // A full line the grid could not split (no free lines) keeps its last character.
    EditorText t = grid({std::string(10, 'a'), "b", "c"}, 10, 3);
    EXPECT_FALSE(editor_type(t, 'x'));
    EXPECT_EQ(lines_of(t)[0], std::string(10, 'a'));
}

TEST(EditorEnter, splits_the_line_and_rewraps_with_scroll_lock) {
    EditorText t = grid({"one two three", "four five", "", "six"});
    // Column 4 is the t of "two". The blank before it stays at the end of the first line, where
    // the comparison does not see it.
    t.col = 4;
    editor_enter(t);
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"one", "two three", "four five", "", "six"}));
    EXPECT_EQ(t.line, 1);
    EXPECT_EQ(t.col, 0);

    EditorText u = grid({"one two three", "four five", "", "six"});
    // With this flag the part split off is joined with the lines after it, up to the blank line,
    // so "six" keeps its place.
    u.reflow_as_typed = true;
    u.col = 4;
    editor_enter(u);
    EXPECT_EQ(lines_of(u), (std::vector<std::string>{"one", "two three four five", "", "six"}));

    EditorText o = grid({"one two"});
    o.insert = false; // overwrite mode only moves to the next line
    o.col = 4;
    editor_enter(o);
    EXPECT_EQ(lines_of(o), (std::vector<std::string>{"one two"}));
    EXPECT_EQ(o.line, 1);
}

TEST(EditorDeleting, joins_lines_and_removes_blank_ones) {
    EditorText t = grid({"foo", "bar baz"});
    t.line = 1;
    ASSERT_TRUE(editor_backspace(t)); // from column 0 to the end of "foo"
    // The lines join without a blank, and just the first word comes up: "foobar baz" would fit in
    // 78 cells, yet "baz" keeps a line of its own.
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"foobar", "baz"}));
    EXPECT_EQ(t.line, 0);
    // The cursor lands at the joint, after the three characters of "foo".
    EXPECT_EQ(t.col, 3);

    EditorText u = grid({"a", "", "b"});
    u.line = 2;
    ASSERT_TRUE(editor_backspace(u)); // the blank line above goes
    EXPECT_EQ(lines_of(u), (std::vector<std::string>{"a", "b"}));

    // At the very start of the grid there is nothing before the cursor, which is reported as
    // false.
    EditorText v = grid({"x"});
    EXPECT_FALSE(editor_backspace(v));

    EditorText w = grid({"one  two three"});
    w.col = 0;
    editor_delete_word(w);
    // Both blanks after the word go with it, so the next word starts at column 0.
    EXPECT_EQ(lines_of(w)[0], "two three");
}

TEST(EditorReformat, fills_lines_and_leaves_quoted_lines_alone) {
    EditorText t = grid({"  short", "lines of", "text here", " AB> quoted", "more", "", "next"});
    ASSERT_TRUE(editor_reformat(t, false));
    // The indent of the first line survives. The quoted line is neither filled nor joined with its
    // neighbours, so "more" stays apart from it.
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"  short lines of text here", " AB> quoted",
                                                     "more", "", "next"}));
    // One call gets past the quoted line too: the three first lines became one, which puts the
    // blank line at index 3.
    EXPECT_EQ(t.line, 3); // on to the blank line after the paragraph

    // Words longer than a line are cut; a paragraph needing more lines gets them.
    EditorText u = grid({std::string(78, 'x')});
    ASSERT_TRUE(editor_reformat(u, false));
    EXPECT_EQ(lines_of(u), (std::vector<std::string>{std::string(77, 'x'), "x"}));
}

TEST(EditorQuoting, quotes_consecutive_lines_up_to_a_blank_line) {
    // The cursor starts on a blank line, and quoting begins with the text below it. A line that
    // already carries a mark gets one more > instead of the prefix, and "after" is beyond the
    // blank line that ends the run.
    EditorText t = grid({"", "Hello there", "second line", " XY> already", "", "after"});
    t.quote = U" AB> ";
    editor_start_quoting(t);
    // The steps clear `quote_mode` themselves when the run is over; this loop has no other way to
    // end.
    while (t.quote_mode)
        editor_quote_step(t);
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"", " AB> Hello there", " AB> second line",
                                                     " XY>> already", "", "after"}));

    editor_unquote(t); // from the blank line: the lines below
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"", " AB> Hello there", " AB> second line",
                                                     " XY>> already", "", "after"}));
    // Unquoting works from the cursor's line, so it is put on the first quoted line. One level
    // comes off: the whole " AB> " prefix, or one > of a double mark.
    t.line = 1;
    editor_unquote(t);
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"", "Hello there", "second line",
                                                     " XY> already", "", "after"}));
}

TEST(EditorQuoting, a_mark_counts_up_to_the_sixth_cell) {
    // In "abcde>" the mark is in the sixth cell and gets doubled. In "abcdef>" it is in the
    // seventh, so the line passes for plain text and gets the prefix.
    EditorText t = grid({"", "abcde> sixth", "abcdef> seventh", ""});
    t.quote = U" AB> ";
    editor_start_quoting(t);
    while (t.quote_mode)
        editor_quote_step(t);
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"", "abcde>> sixth", " AB> abcdef> seventh"}));
    t.line = 1;
    editor_unquote(t);
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"", "abcde> sixth", "abcdef> seventh"}));
}

TEST(EditorQuoting, a_line_made_too_long_wraps_into_the_next_one) {
    // 75 cells plus the five of the prefix make 80, more than the 77 a line may keep, so a wrap is
    // certain. The part carried over must bear the prefix as well.
    const std::string long_line = words_to(75);
    EditorText t = grid({long_line, "tail", ""});
    t.quote = U" AB> ";
    editor_start_quoting(t);
    while (t.quote_mode)
        editor_quote_step(t);
    for (const std::string &l : lines_of(t)) {
        EXPECT_LE(l.size(), 77u);
        EXPECT_EQ(l.substr(0, 5), " AB> ");
    }
}

TEST(EditorBlocks, copy_move_and_delete) {
    EditorText t = grid({"a", "b", "c", "d"});
    t.line = 1;
    editor_mark_begin(t);
    t.line = 2;
    editor_mark_end(t);
    // The target line lies inside the block, so the copy is refused, with text and marks left as
    // they were.
    t.line = 1;
    EXPECT_EQ(editor_block_copy(t, false), BlockResult::onto_itself);
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_TRUE(editor_block_marked(t));

    t.line = 0;
    EXPECT_EQ(editor_block_copy(t, false), BlockResult::done);
    // The copy goes in above the cursor's line, and the marks are cleared afterwards.
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{"b", "c", "a", "b", "c", "d"}));
    EXPECT_FALSE(editor_block_marked(t));

    EditorText m = grid({"a", "b", "c", "d"});
    // The block fields count lines from 1 and include both ends, while `line` counts from 0. Here
    // 1 to 2 means "a" and "b", which move above "d" at index 3.
    m.block_begin = 1;
    m.block_end = 2;
    m.line = 3;
    EXPECT_EQ(editor_block_copy(m, true), BlockResult::done);
    EXPECT_EQ(lines_of(m), (std::vector<std::string>{"c", "a", "b", "d"}));

    m.block_begin = 2;
    m.block_end = 3;
    EXPECT_EQ(editor_block_delete(m), BlockResult::done);
    EXPECT_EQ(lines_of(m), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(editor_block_delete(m), BlockResult::no_block);

    // A copy that would push text off the grid's end is refused.
    EditorText f = grid({"a", "b", "c"}, 10, 4);
    // Two lines copied into a grid with three of its four in use would need five.
    f.block_begin = 2;
    f.block_end = 3;
    f.line = 0;
    EXPECT_EQ(editor_block_copy(f, false), BlockResult::no_room);
    EXPECT_EQ(lines_of(f), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(EditorLoad, cuts_long_lines_and_stops_at_the_grid_end) {
    test_support::TempDir dir("editor-load");
    const std::string file = dir.file("text");
    // Three kinds of line end are mixed here: CR LF, a lone LF and a lone CR, and the last line
    // has none. The 77 y's fit exactly and bring no extra blank line.
    ASSERT_TRUE(platform::write_whole_file(file, std::string(100, 'x') + "\r\n" +
                                                     std::string(77, 'y') + "\nlone cr\rlast"));
    EditorText t = grid();
    const LoadResult r = editor_load(t, file, 0, false);
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(r.fitted);
    EXPECT_EQ(lines_of(t), (std::vector<std::string>{std::string(77, 'x'), std::string(23, 'x'),
                                                     std::string(77, 'y'), "lone cr", "last"}));

    // The literal is split because a hex escape takes in every hex digit after it, so the 3 would
    // otherwise become part of the escape.
    ASSERT_TRUE(platform::write_whole_file(file, "1\r\n2\r\n\x1a"
                                                 "3\r\n"));
    EditorText small = grid({"keep", "here"}, 10, 3);
    small.line = 1;
    const LoadResult s = editor_load(small, file, 1, true); // inserted before line 2
    EXPECT_FALSE(s.fitted);
    // The three-line grid has one free line. "1" takes it, and loading stops there rather than
    // push "here" off the end.
    EXPECT_EQ(lines_of(small), (std::vector<std::string>{"keep", "1", "here"}));

    EXPECT_FALSE(editor_load(t, dir.file("missing"), 0, false).opened);
}

// A stored paragraph is one long line; the loader breaks it at blanks, so quoting it
// afterwards (which wraps each lengthened line) never parts a word.
TEST(EditorLoad, breaks_long_lines_at_blanks_and_quoting_keeps_every_word) {
    test_support::TempDir dir("editor-load");
    const std::string file = dir.file("text");
    const std::string paragraph = words_to(230);
    ASSERT_TRUE(platform::write_whole_file(file, paragraph + "\r"));
    EditorText t = grid();
    ASSERT_TRUE(editor_load(t, file, 0, false).opened);
    std::string joined;
    for (const std::string &l : lines_of(t)) {
        EXPECT_LE(l.size(), 77u) << l;
        // The blank at a break is dropped, not carried to the start of the next line.
        EXPECT_NE(l.front(), ' ') << l;
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, paragraph);

    // Splits lines at blanks, leaving out the first `skip` cells of each. With skip 5, " AB> b cc"
    // gives "b" and "cc".
    auto words = [](const std::vector<std::string> &lines, std::size_t skip) {
        std::vector<std::string> w;
        for (const std::string &l : lines) {
            std::size_t at = skip;
            while (at < l.size()) {
                // After the last blank find() returns npos, which min() turns into the line's
                // length so that the last word is taken too.
                std::size_t end = std::min(l.find(' ', at), l.size());
                if (end > at)
                    w.push_back(l.substr(at, end - at));
                at = end + 1;
            }
        }
        return w;
    };
    // Taken before quoting. Comparing words instead of lines lets the breaks move while still
    // showing up a word that was parted, lost or reordered.
    const std::vector<std::string> before = words(lines_of(t), 0);
    t.quote = U" AB> ";
    editor_start_quoting(t);
    while (t.quote_mode)
        editor_quote_step(t);
    const std::vector<std::string> quoted = lines_of(t);
    for (const std::string &l : quoted)
        EXPECT_EQ(l.substr(0, 5), " AB> ") << l;
    EXPECT_EQ(words(quoted, 5), before);
}

TEST(EditorSave, joins_wrapped_lines_into_paragraphs) {
    EditorText t = grid();
    const std::string para = words_to(190);
    type(t, para + "\n\nItems:\n- one\n" + std::string(3, ' ') + "indented\n");
    // The 190 characters wrap into three lines; the blank line and the three short ones make
    // seven.
    ASSERT_EQ(lines_of(t).size(), 7u);
    // With true, wrapped lines are joined by a blank and a paragraph ends in CR, while the blank
    // line is written as CR LF. The range runs to the grid's last line, 419, but blank lines after
    // the text add nothing.
    EXPECT_EQ(editor_save_text(t, 0, 419, true),
              para + "\r" + "\r\n" + "Items:\r- one\r   indented\r");
    std::string plain;
    for (const std::string &l : lines_of(t))
        plain += l + "\r\n";
    // With false there is no joining: each grid line is written as it stands and ends in CR LF.
    EXPECT_EQ(editor_save_text(t, 0, 419, false), plain);

    // Two blanks after a sentence's end; a quoted line or one after it keeps its own line.
    const std::string a = words_to(72) + ".";
    const std::string b = words_to(70) + "!";
    EditorText u = grid({a, b, "end", " AB> quoted", "x", "", "last"});
    EXPECT_EQ(editor_save_text(u, 0, 419, true),
              a + "  " + b + "  end\r AB> quoted\rx\r\r\nlast\r");
}

TEST(EditorTyping, a_full_grid_refuses_what_would_push_text_off_its_end) {
    const std::string full(78, 'f');
    // `act` is a plain function pointer, so the lambdas below must not capture anything.
    struct Case {
        const char *what;
        bool (*act)(EditorText &t);
    };
    for (const Case k : {
             Case{"Enter", [](EditorText &t) { return editor_enter(t); }},
             Case{"a character into a full line",
                  [](EditorText &t) { return editor_type(t, 'x'); }},
             Case{"Tab at the line's end",
                  [](EditorText &t) {
                      t.col = 76;
                      return editor_tab(t);
                  }},
         }) {
        // All three lines hold text, and the middle one fills its 78 cells, so each action would
        // need a fourth line. A refusal must also leave the text untouched, not just return false.
        EditorText t = grid({"one two", full, "last"}, 78, 3);
        t.line = 1;
        t.col = 3;
        const auto before = lines_of(t);
        EXPECT_FALSE(k.act(t)) << k.what;
        EXPECT_EQ(lines_of(t), before) << k.what;
    }
}

// Edits keep the end of text without looking at the whole grid; random edits on a small
// grid must leave text, lines and end exactly as a line-by-line model says.
TEST(EditorGrid, random_edits_keep_the_end_and_the_lines_of_a_model) {
    // A fixed seed gives the same edits on each run, so the round and step in a failure message
    // can be reproduced.
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        EditorText t = grid({}, 12, 16);
        // Model lines keep their full 12 cells, blanks included, so stray characters left behind
        // by an edit are noticed.
        std::vector<std::string> model(16, std::string(12, ' '));
        for (int step = 0; step < 60; ++step) {
            const int at = static_cast<int>(rng() % 16);
            const int n = 1 + static_cast<int>(rng() % 4);
            switch (rng() % 4) {
            case 0: { // a line written directly, as the loader does
                std::string s(12, ' ');
                for (char &c : s)
                    c = rng() % 3 ? static_cast<char>('a' + rng() % 26) : ' ';
                std::copy(s.begin(), s.end(), editor_line(t, at));
                editor_recompute_end(t);
                model[static_cast<std::size_t>(at)] = s;
                break;
            }
            case 1:
                editor_insert_lines(t, at, n);
                for (int i = 0; i < std::min(n, 16 - at); ++i) {
                    model.insert(model.begin() + at, std::string(12, ' '));
                    model.pop_back();
                }
                break;
            case 2:
                editor_delete_lines(t, at, n);
                // Lines below move up and blank ones fill in at the bottom, which keeps the model
                // at 16.
                for (int i = 0; i < std::min(n, 16 - at); ++i) {
                    model.erase(model.begin() + at);
                    model.emplace_back(12, ' ');
                }
                break;
            default:
                t.line = at;
                t.col = static_cast<int>(rng() % 12);
                editor_clear_to_end(t);
                // The clearing stops at the end of the cursor's own line; the lines below are
                // untouched.
                std::fill(model[static_cast<std::size_t>(at)].begin() + t.col,
                          model[static_cast<std::size_t>(at)].end(), ' ');
                break;
            }
            // Saved first because the recount overwrites `t.end`. Equality shows that the edit
            // itself kept the value right; after a direct write it holds anyway, as that case has
            // already recounted.
            const std::size_t kept = t.end;
            editor_recompute_end(t);
            ASSERT_EQ(kept, t.end) << "round " << round << " step " << step;
            // Reads the raw 12 cells rather than the line's text, which would leave out trailing
            // blanks.
            for (int i = 0; i < 16; ++i)
                ASSERT_EQ(utf8_of(std::u32string_view(editor_line(t, i), 12)),
                          model[static_cast<std::size_t>(i)])
                    << "round " << round << " step " << step << " line " << i;
        }
    }
}
