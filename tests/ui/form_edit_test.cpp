// The editing rules of one field on plain buffers: what each key does to the text,
// the position, and when the field is done.
#include "ui/form_edit.h"

#include "ui/key_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ui;

namespace {

// What a run of keys leaves behind: the text and position after all of them, but the action and
// result of the last key only.
struct Result {
    std::string buffer;
    std::size_t pos;
    EditAction last;
    int result;
};

Result edit(const char *start, char type, std::size_t pos, std::vector<int> keys,
            bool insert = false) {
    std::string buf = start;
    // The field edits the bytes of buf in place and its length is fixed, so buf must outlive e and
    // must not be resized while keys are fed.
    FieldEdit e{buf.data(), buf.size(), type, pos};
    EditStep step;
    for (int k : keys)
        step = field_edit_key(e, k, insert);
    return Result{buf, e.pos, step.action, step.result};
}

TEST(FieldEdit, changes_the_text_as_each_key_says) {
    struct Case {
        const char *name;
        const char *start;
        char type;
        std::size_t pos;
        std::vector<int> keys;
        bool insert;
        const char *want;
    };
    // The text keeps its length throughout: a delete fills up with a blank at the end, and an
    // insert pushes the last character out. On the digits field the refused 'a' leaves the
    // position at 1, so the '2' still lands there. A mark is one character, X or -, whatever the
    // insert mode.
    const Case cases[] = {
        {"insert loses the last character", "ABC", 'a', 1, {'Z'}, true, "AZB"},
        {"overwrite replaces", "ABC", 'a', 1, {'Z'}, false, "AZC"},
        {"delete at the first position", "ABC", 'a', 0, {key_delete}, false, "BC "},
        {"backspace at the first position", "ABC", 'a', 0, {key_backspace}, false, "ABC"},
        {"backspace deletes before the cursor", "ABC", 'a', 2, {key_backspace}, false, "AC "},
        {"ctrl-y blanks to the end", "ABCD", 'a', 1, {key_ctrl_y}, false, "A   "},
        {"letters refused on a digits field", "1  ", 'N', 1, {'a', '2'}, false, "12 "},
        {"x ticks an on/off mark", "-", 'O', 0, {'X'}, false, "X"},
        {"any other key clears the mark", "X", 'O', 0, {'Y'}, false, "-"},
        {"delete leaves a mark alone", "X", 'O', 0, {key_delete}, false, "X"},
        {"insert mode does not shift a mark", "X", 'O', 0, {'X'}, true, "X"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(edit(c.start, c.type, c.pos, c.keys, c.insert).buffer, c.want) << c.name;
}

TEST(FieldEdit, moves_the_position_without_leaving) {
    struct Case {
        const char *name;
        const char *start;
        std::size_t pos;
        int key;
        std::size_t want;
    };
    // End goes to the place after the last non-blank, 2 in "ab  ". Ctrl-Right from 2 in "ab  cd "
    // passes the blanks at 2 and 3 and stops behind "cd" at 6, but in "abcd" it can go no further
    // than the last position, 3. Ctrl-Left from the start of "cd" goes back over the blanks to the
    // start of "ab".
    const Case cases[] = {
        {"home", "ab  ", 3, key_home, 0},
        {"end after the last non-blank", "ab  ", 0, key_end, 2},
        {"end on a blank field", "    ", 2, key_end, 0},
        {"ctrl-right to the end of the next word", "ab cd ", 0, key_ctrl_right, 2},
        {"ctrl-right over blanks first", "ab  cd ", 2, key_ctrl_right, 6},
        {"ctrl-right stops at the last position", "abcd", 0, key_ctrl_right, 3},
        {"ctrl-left to the start of the word", "ab cd ", 4, key_ctrl_left, 3},
        {"ctrl-left over blanks first", "ab  cd", 4, key_ctrl_left, 0},
        {"right", "abc", 0, key_right, 1},
        {"left", "abc", 2, key_left, 1},
    };
    for (const auto &c : cases) {
        Result r = edit(c.start, 'a', c.pos, {c.key});
        EXPECT_EQ(r.pos, c.want) << c.name;
        // Moving inside the field must not end it, or the form would jump to another field.
        EXPECT_NE(r.last, EditAction::done) << c.name;
    }
}

TEST(FieldEdit, leaves_the_field_with_the_key_it_returns) {
    struct Case {
        const char *name;
        const char *start;
        std::size_t pos;
        int key;
        int want;
    };
    // A letter typed into the last position ends the field as if Right had been pressed, so typing
    // flows on to the next field. End on the full "abc" would need position 3, which the field
    // does not have, so the key is handed back to the form. The Alt function keys have consecutive
    // codes, which makes Alt-F1 plus 2 Alt-F3.
    const Case cases[] = {
        {"typing into the last position", "ab", 1, 'c', key_right},
        {"right past the end", "ab", 1, key_right, key_right},
        {"left before the start", "ab", 0, key_left, key_left},
        {"end on a full field", "abc", 0, key_end, key_end},
        {"tab", "ab", 0, key_tab, key_tab},
        {"enter", "ab", 0, key_enter, key_enter},
        {"escape", "ab", 0, key_escape, key_escape},
        {"page up", "ab", 0, key_page_up, key_page_up},
        {"up", "ab", 0, key_up, key_up},
        {"f10", "ab", 0, key_f10, key_f10},
        {"alt-f3", "ab", 0, key_alt_f1 + 2, key_alt_f1 + 2},
        {"ctrl-home", "ab", 0, key_ctrl_home, key_ctrl_home},
    };
    for (const auto &c : cases) {
        Result r = edit(c.start, 'a', c.pos, {c.key});
        EXPECT_EQ(r.last, EditAction::done) << c.name;
        EXPECT_EQ(r.result, c.want) << c.name;
    }
}

// Letters are stored as their code page 437 bytes, never taken as the key their byte's
// number names ("ä" is 132 there, Ctrl-Page Up); one the set lacks is refused.
TEST(FieldEdit, letters_are_stored_as_code_page_437_bytes) {
    // Typed letters come wrapped by character_key(), which keeps them apart from named keys: 0xE4
    // is stored as byte 84, whereas the bare number 176 stores nothing. A refused letter leaves
    // the earlier ones in place, as the "a" before 0x151 shows.
    const struct {
        const char *name;
        std::vector<int> keys;
        const char *want;
        EditAction last;
    } cases[] = {
        {"a German name", {'M', character_key(0xE4), 'k'}, "M\x84k ", EditAction::stored},
        {"a box glyph", {character_key(0x255A)}, "\xc8   ", EditAction::stored},
        {"Greek", {character_key(0x3A9)}, "\xea   ", EditAction::stored},
        {"a letter code page 437 lacks",
         {'a', character_key(0x151)},
         "a   ",
         EditAction::not_in_set},
        {"Cyrillic", {character_key(0x428)}, "    ", EditAction::not_in_set},
        {"named keys of the same numbers are no text",
         {key_ctrl_page_up, key_ctrl_f7, 176},
         "    ",
         EditAction::moved},
    };
    for (const auto &c : cases) {
        Result r = edit("    ", 'a', 0, c.keys);
        EXPECT_EQ(r.buffer, c.want) << c.name;
        EXPECT_EQ(r.last, c.last) << c.name;
    }
    // A refused letter does not move the position either, so the next key goes to the same place.
    EXPECT_EQ(edit("    ", 'a', 0, {character_key(0x151)}).pos, 0u);
}

TEST(FieldEdit, a_field_of_another_set_stores_the_bytes_of_that_set) {
    // value() throws when the name is not known, which fails the test at once.
    const platform::Charset koi8 = platform::charset_named("KOI8-R").value();
    const platform::Charset latin1 = platform::charset_named("LATIN-1").value();
    // The byte E4 appears twice with different meanings: in KOI8-R it stores the letter 0x414, in
    // Latin-1 the letter 0xE4. The table refers to the two sets above, which live as long as the
    // test.
    const struct {
        const platform::Charset &set;
        std::vector<int> keys;
        const char *want;
        EditAction last;
    } cases[] = {
        {koi8, {character_key(0x414), character_key(0x430)}, "\xe4\xc1  ", EditAction::stored},
        {koi8, {'a', character_key(0xFC)}, "a   ", EditAction::not_in_set}, // ü
        {latin1, {'M', character_key(0xE4), 'k'}, "M\xe4k ", EditAction::stored},
        {latin1, {character_key(0x428)}, "    ", EditAction::not_in_set},
    };
    for (const auto &c : cases) {
        std::string buf = "    ";
        // The fifth value names the character set; the earlier tests leave it out and get code
        // page 437.
        FieldEdit e{buf.data(), buf.size(), 'a', 0, &c.set};
        EditStep step;
        for (int k : c.keys)
            step = field_edit_key(e, k, false);
        EXPECT_EQ(buf, c.want) << c.set.name;
        EXPECT_EQ(step.action, c.last) << c.set.name;
    }
}

TEST(FieldEdit, a_utf8_field_edits_letters_and_keeps_their_bytes_within_its_room) {
    const platform::Charset utf8 = platform::charset_named("UTF-8").value();
    const int u_umlaut = character_key(0xFC), nichi = character_key(0x65E5),
              o = character_key(0x41E);
    // The field is five letters wide, while room limits the bytes of the text without its trailing
    // blanks. In the third case the first 0x65E5 takes 3 bytes and with "ab" fills the room of 5;
    // a second would need 8 and is refused. A delete adds one blank at the end, so five letters
    // remain whatever their bytes.
    const struct {
        const char *name;
        std::string start;
        std::vector<int> keys;
        std::size_t room;
        const char *want;
        EditAction last;
    } cases[] = {
        {"letters of three scripts",
         "     ",
         {'G', u_umlaut, nichi, o},
         20,
         "G\xc3\xbc\xe6\x97\xa5\xd0\x9e ",
         EditAction::stored},
        {"a delete moves whole letters",
         "\xc3\xbc\xe6\x97\xa5x  ",
         {key_delete},
         20,
         "\xe6\x97\xa5x   ",
         EditAction::redraw},
        {"bytes beyond the room are refused",
         "ab   ",
         {nichi, nichi},
         5,
         "\xe6\x97\xa5"
         "ab  ",
         EditAction::no_room},
        {"Ctrl-Y blanks from the cursor",
         "\xc3\xbc\xc3\xbc   ",
         {key_right, key_ctrl_y},
         20,
         "\xc3\xbc    ",
         EditAction::redraw},
    };
    for (const auto &c : cases) {
        std::string buf = c.start;
        // Space for the text's bytes, up to five blanks that do not count against the room, and
        // the closing zero. The third case needs this: its text fills the room of 5 and two blanks
        // still follow.
        buf.resize(c.room + 5 + 1, '\0');
        FieldEdit e{buf.data(), 5, 'a', 0, &utf8, c.room};
        EditStep step;
        for (int k : c.keys)
            step = field_edit_key(e, k, true);
        // The buffer is longer than its text, so the comparison stops at the first zero byte.
        EXPECT_EQ(std::string(buf.c_str()), c.want) << c.name;
        EXPECT_EQ(step.action, c.last) << c.name;
    }
}

TEST(FieldEdit, reports_refused_digits_and_the_insert_key) {
    // A refused key has an action of its own, which lets the caller tell the user why nothing
    // happened.
    EXPECT_EQ(edit("   ", 'N', 0, {'q'}).last, EditAction::numbers_only);
    EXPECT_EQ(edit("   ", 'N', 0, {'q'}).pos, 0u);
    // The insert mode is passed in with each key, so the field reports the Insert key and leaves
    // the switching to its caller.
    EXPECT_EQ(edit("   ", 'a', 0, {key_insert}).last, EditAction::toggle_insert);
}

} // namespace
