/*
 * Reads stored texts in two ways and checks what comes back, what the user is shown and what is
 * left on disk. read_text works on the current header of a state; it cleans a text and may write
 * the shorter form back, together with a corrected header. The text_scan functions go through an
 * area with an open scan, clean in the same way but leave the files alone. Most tests store one
 * message whose offset, length and flags are chosen by hand, then load its header, since the
 * reading functions rely on it. Others lower the memory limit or fork a process that holds the
 * file.
 */
#include "msgbase_fixture.h"

#include "msgbase/charset.h"
#include "msgbase/compression.h"

#include <chrono>

#include <sys/wait.h>
#include <unistd.h>

using namespace msgbase;
using msgbase_test::MsgbaseTest;
using msgbase_test::shown;
using msgbase_test::sleeps;
using Lines = std::vector<std::string>;

namespace {

// The header fields are independent of the bytes, so a case can point past the end or count too
// few or too many. attr2 is 0 for a text that has not been cleaned yet.
struct Stored {
    std::string file_bytes; // the whole text file
    std::uint32_t offset;
    std::uint16_t length;
    std::uint16_t attr2 = 0;
};

} // namespace

class TextTest : public MsgbaseTest {
  protected:
    // One message whose header points where `s` says, in area 1.
    MessageBaseState store(const Stored &s, std::uint16_t area_attr = 0) {
        MessageHeader h;
        h.subj = "text";
        h.text_offset = s.offset;
        h.text_length = s.length;
        h.attr2 = s.attr2;
        auto r = header_encode(h);
        write_file("MDATA.001", std::string(reinterpret_cast<const char *>(r.data()), r.size()));
        write_file("MTEXT.001", s.file_bytes);
        auto st = state_for(1, 1);
        // The area flags are set after state_for, which fills in a default entry and would
        // overwrite them.
        st.current_area_entry.attr = area_attr;
        // read_text takes offset, length and flags from the header loaded here. EXPECT is used
        // because a fatal ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(read_header(st, false));
        return st;
    }
    // This decodes the first record on disk, so a test can tell a change in the file from one in
    // the header held in memory.
    MessageHeader stored_header() {
        std::string d = file("MDATA.001");
        return header_decode(reinterpret_cast<const unsigned char *>(d.data()));
    }
};

TEST_F(TextTest, texts_read_up_to_their_end_and_are_left_alone_when_clean) {
    struct Case {
        const char *what;
        Stored s;
        std::string want;
    };
    // The second text starts at offset 7, has its NUL at 14 and a byte "!" at 15 that must never
    // show up as text.
    const std::string two = std::string("first\r\0", 7) + std::string("second\r\0!", 9);
    // A text ends at its first NUL or, if the counted bytes hold none, one byte before their end:
    // 4 bytes of "abcdef\r" give "abc". A length of 65535 from offset 7 finds only the 9 bytes
    // that exist. Empty results are still results, not failures.
    for (const auto &c : {
             Case{"the byte after the NUL is not text", {two, 7, 9, attr2_treated}, "second\r"},
             Case{"import stores length + 1", {two, 7, 8, attr2_treated}, "second\r"},
             Case{"a clean untreated text", {two, 0, 8}, "first\r"},
             Case{"no NUL: the last byte is cut", {"abcdef\r", 0, 4, attr2_treated}, "abc"},
             Case{"offset beyond the file", {two, 5000, 20}, ""},
             Case{"length 0", {two, 0, 0}, ""},
             Case{"length 65535 runs past the end", {two, 7, 65535, attr2_treated}, "second\r"},
             Case{"length 1", {two, 0, 1}, ""},
         }) {
        auto st = store(c.s);
        shown().clear();
        auto text = read_text(st);
        ASSERT_TRUE(text) << c.what;
        EXPECT_EQ(*text, c.want) << c.what;
        EXPECT_EQ(file("MTEXT.001"), c.s.file_bytes) << c.what;
        // The clean untreated text stays unmarked: with nothing to remove there is no rewrite, and
        // the treated flag is set only along with one.
        EXPECT_EQ(stored_header().attr2, c.s.attr2) << c.what;
        EXPECT_EQ(st.current_header.text_length, c.s.length) << c.what;
        EXPECT_TRUE(shown().empty()) << c.what;
    }
}

TEST_F(TextTest, cleaning_drops_line_feeds_and_soft_returns) {
    struct Case {
        std::string in, out;
    };
    // Byte 0x8D becomes a space unless a space stands before it, when it is dropped. Of two in a
    // row after a space the second still gives one, as "a  \r" shows. A missing final return is
    // added, except to an empty text. The literals are split because "b" and "c" would be read as
    // further digits of the hex escape.
    for (const auto &c : {
             Case{"one\r\ntwo\r\n", "one\rtwo\r"},
             Case{"\n\n", ""},
             Case{"a \x8D"
                  "b\x8D"
                  "c\r",
                  "a b c\r"},
             Case{"\x8Dx\r", " x\r"},
             Case{"no end", "no end\r"},
             Case{"", ""},
             Case{"a \x8D\x8D\r", "a  \r"},
         }) {
        // clean_text works in place, so it gets a copy and the input is still there for the
        // failure message.
        std::string t = c.in;
        clean_text(t);
        EXPECT_EQ(t, c.out) << c.in;
    }
}

TEST_F(TextTest, a_cleaned_text_is_written_back_shorter_and_marked_treated) {
    // The stored form has 11 characters, a NUL and a spare byte, 13 in all; dropping two line
    // feeds leaves 9 characters.
    std::string stored = std::string("Hi\r\nthere\r\n\0?", 13);
    auto st = store({"xx" + stored, 2, 13});
    auto text = read_text(st);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "Hi\rthere\r");
    // The shorter text goes back to the same offset: 2 leading bytes, 9 characters and the NUL
    // make 12. What follows is left over from the longer text and is not compared.
    EXPECT_EQ(file("MTEXT.001").substr(0, 12), std::string("xxHi\rthere\r\0", 12));
    MessageHeader h = stored_header();
    // After a rewrite the length counts the 9 characters and the NUL but no spare byte. File and
    // memory must agree, or the next read would use the old length.
    EXPECT_EQ(h.text_length, 10);
    EXPECT_TRUE(h.attr2 & attr2_treated);
    EXPECT_EQ(st.current_header.text_length, 10);
    // Read again: the rewritten text is read exactly and left alone.
    ASSERT_TRUE(read_header(st, false));
    EXPECT_EQ(read_text(st), "Hi\rthere\r");
}

// Byte 141 is "Н" in CP866 and part of "э" in UTF-8: texts whose CHRS line names such a
// set are read with it and never rewritten; a CP437 text is cleaned as before.
TEST_F(TextTest, texts_of_other_character_sets_keep_byte_141_and_are_not_rewritten) {
    struct Case {
        std::string text, shown;
    };
    // The control byte is a literal of its own because the "C" of CHRS is a hex digit and would
    // join the escape. The UTF-8 case still loses its line feed in the returned text, while the
    // file keeps it.
    const Case cases[] = {
        {"\x01"
         "CHRS: CP866 2\r\x8d\xae\xa2\xae\xa5\r",
         "\x01"
         "CHRS: CP866 2\r\x8d\xae\xa2\xae\xa5\r"},
        {"\x01"
         "CHRS: UTF-8 4\r\xd1\x8d\r\n",
         "\x01"
         "CHRS: UTF-8 4\r\xd1\x8d\r"},
        {"\x01"
         "CHRS: KOI8-R 2\rok\r",
         "\x01"
         "CHRS: KOI8-R 2\rok\r"},
    };
    for (const Case &c : cases) {
        std::string bytes = c.text + std::string("\0?", 2);
        auto st = store({bytes, 0, static_cast<std::uint16_t>(bytes.size())});
        EXPECT_EQ(read_text(st), c.shown);
        EXPECT_EQ(file("MTEXT.001"), bytes);
        // The mark must stay off, since it is only true of a text that was cleaned on disk.
        EXPECT_FALSE(stored_header().attr2 & attr2_treated);
    }
    std::string cp437 = std::string("\x01"
                                    "CHRS: IBMPC 2\ra\x8d"
                                    "b\r") +
                        std::string("\0?", 2);
    auto st = store({cp437, 0, static_cast<std::uint16_t>(cp437.size())});
    EXPECT_EQ(read_text(st), "\x01"
                             "CHRS: IBMPC 2\ra b\r");
}

// A text without a CHRS line in an area set to CP866 is in CP866: its "Н" (byte 141) stays,
// on screen and on disk; the same bytes in a code page 437 area are cleaned as before.
TEST_F(TextTest, an_area_set_to_cp866_keeps_byte_141_of_texts_without_a_line) {
    const std::string bytes = std::string("\x8d\xae\xa2\xae\xa5 \x8d\r") + std::string("\0?", 2);
    // The setting is kept per area number outside the fixture, and value() throws if the name is
    // unknown.
    set_area_charset(1, platform::charset_named("CP866").value());
    auto st = store({bytes, 0, static_cast<std::uint16_t>(bytes.size())});
    const auto shown_866 = read_text(st);
    const std::string file_866 = file("MTEXT.001");
    const bool treated_866 = stored_header().attr2 & attr2_treated;
    // The results are collected first and the setting cleared before they are compared, so it
    // cannot reach the second half or a later test.
    clear_area_charsets();
    EXPECT_EQ(shown_866, "\x8d\xae\xa2\xae\xa5 \x8d\r");
    EXPECT_EQ(file_866, bytes);
    EXPECT_FALSE(treated_866);

    st = store({bytes, 0, static_cast<std::uint16_t>(bytes.size())});
    // Without the setting the first byte 141 turns into a space, and the last one, which follows a
    // space, is dropped.
    EXPECT_EQ(read_text(st), " \xae\xa2\xae\xa5 \r");
}

TEST_F(TextTest, texts_that_are_not_rewritten) {
    struct Case {
        const char *what;
        Stored s;
        std::uint16_t area_attr;
        std::string want;
    };
    const std::string lf = std::string("a\r\nb\r\n\0!", 8);
    // Four reasons to leave the disk alone: ANSI areas and treated texts are not cleaned at all; a
    // file of 6 bytes under a length of 8 does not hold the whole text; and "a\nb" loses a line
    // feed but gains a final return, so at 3 characters it is no shorter than before.
    for (const auto &c : {
             Case{"ANSI area keeps its bytes", {lf, 0, 8}, area_ansi, "a\r\nb\r\n"},
             Case{"already treated", {lf, 0, 8, attr2_treated}, 0, "a\r\nb\r\n"},
             Case{"shortened by the end of file", {lf.substr(0, 6), 0, 8}, 0, "a\rb\r"},
             Case{"same length after cleaning", {std::string("a\nb\0!", 5), 0, 5}, 0, "ab\r"},
         }) {
        auto st = store(c.s, c.area_attr);
        auto text = read_text(st);
        ASSERT_TRUE(text) << c.what;
        EXPECT_EQ(*text, c.want) << c.what;
        EXPECT_EQ(file("MTEXT.001"), c.s.file_bytes) << c.what;
        EXPECT_EQ(stored_header().text_length, c.s.length) << c.what;
        EXPECT_EQ(stored_header().attr2, c.s.attr2) << c.what;
    }
}

TEST_F(TextTest, a_text_file_open_for_writing_elsewhere_is_cleaned_but_not_rewritten) {
    std::string stored = std::string("a\r\nb\r\n\0", 7);
    auto st = store({stored, 0, 8});
    // An open handle that may write is enough to stop the rewrite, even though it denies nothing
    // to others. The length of 8 is one more than the file holds, as for the newest message of an
    // area.
    auto tosser = platform::file_open(dir + "MTEXT.001", platform::Access::read_write,
                                      platform::Share::deny_none);
    ASSERT_TRUE(tosser.ok());
    EXPECT_EQ(read_text(st), "a\rb\r");
    platform::file_close(tosser.file);
    EXPECT_EQ(file("MTEXT.001"), stored);
    EXPECT_EQ(stored_header().text_length, 8);
    // The length in memory must stay 8 as well, because it has to match the text still on disk.
    EXPECT_EQ(st.current_header.text_length, 8);
    // The rewrite is given up silently: the user gets the cleaned text and neither a note nor a
    // wait.
    EXPECT_TRUE(shown().empty());
}

TEST_F(TextTest, a_packed_text_reads_back_as_the_plain_text) {
    std::string plain;
    for (int i = 0; plain.size() < 3000; ++i)
        plain += "Line " + std::to_string(i) + " of a long message\r";
    auto packed = compress_text(plain);
    ASSERT_TRUE(packed);
    std::string stored(packed->data.get(), packed->size);
    // The length is the exact packed size, and four leading bytes make sure that the offset is
    // honoured.
    auto st = store({"lead" + stored, 4, static_cast<std::uint16_t>(stored.size()),
                     attr2_packed | attr2_treated});
    shown().clear();
    EXPECT_EQ(read_text(st), plain);
    // Expansion happens in memory only, so the header goes on describing the packed bytes and not
    // the 3000 or more it yields.
    EXPECT_EQ(st.current_header.text_length, stored.size());
    EXPECT_EQ(file("MTEXT.001"), "lead" + stored);
}

TEST_F(TextTest, a_packed_text_that_cannot_be_expanded_gives_no_text_and_changes_nothing) {
    // The digits promise 900 bytes, but what follows does not expand to them. The result has to be
    // no text at all rather than an empty or partial one.
    std::string stored = std::string("900\r\r\r\x01\x02\x03\0", 10);
    auto st = store({stored, 0, 10, attr2_packed | attr2_treated});
    EXPECT_FALSE(read_text(st));
    EXPECT_EQ(file("MTEXT.001"), stored);
    EXPECT_EQ(st.current_header.text_length, 10);
}

TEST_F(TextTest, short_memory_reads_a_long_text_in_part) {
    std::string body(3000, 'x');
    auto st = store({body + '\0', 0, 3002, attr2_treated});
    // The limit is set after store, so only the reading runs short. Each attempt asks for 256
    // bytes less, and the fourth reduction is the first to fit under 2000.
    platform::set_allocation_limit(2000);
    auto text = read_text(st);
    ASSERT_TRUE(text);
    // 3002 -> 2746 -> 2490 -> 2234 -> 1978 bytes, the last one cut for the NUL.
    EXPECT_EQ(text->size(), 1977u);
    // Parentheses make four copies of the note, one for each reduction.
    EXPECT_EQ(shown(), Lines(4, "note: Reducing text size to fit... "));
    EXPECT_EQ(file("MTEXT.001"), body + '\0');
    // A text read in part must not shorten the stored length, or its remainder would be lost for
    // later reads.
    EXPECT_EQ(st.current_header.text_length, 3002);
}

// A text past the file's end is read alone, not from a block; memory is found for it once.
TEST_F(TextTest, short_memory_notes_each_reduction_once_in_a_scan) {
    // The header claims 3002 bytes where the file has 1501. The buffer shrinks to 1978, which
    // still holds all that exists, so the text comes back whole.
    auto st = store({std::string(1500, 'x') + '\0', 0, 3002, attr2_treated});
    auto scan = text_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    shown().clear();
    platform::set_allocation_limit(2000);
    auto text = text_scan_read(*scan, st.current_header, st.current_area_entry);
    // The limit is lifted before the checks, so they do not run under it.
    platform::set_allocation_limit(0);
    text_scan_close(*scan);
    // An optional without a value is unequal to any string, so this also fails if no text was
    // returned.
    EXPECT_EQ(text, std::string(1500, 'x'));
    EXPECT_EQ(shown(), Lines(4, "note: Reducing text size to fit... "));
}

TEST_F(TextTest, short_memory_gives_no_text_for_packed_or_short_texts) {
    // A packed text is of no use in part, and a plain one of 1000 bytes is not reduced as the
    // longer ones are; both give no text and no note.
    for (std::uint16_t attr2 : {std::uint16_t(attr2_packed), std::uint16_t(0)}) {
        auto st = store({std::string(1100, 'x') + '\0', 0, 1000, attr2});
        platform::set_allocation_limit(900);
        shown().clear();
        EXPECT_FALSE(read_text(st));
        EXPECT_TRUE(shown().empty());
        // The limit must be gone before the next round stores its message.
        platform::set_allocation_limit(0);
    }
}

TEST_F(TextTest, a_text_held_exclusively_by_another_process_is_waited_for_then_given_up) {
    auto st = store({std::string("hello\r\0", 7), 0, 7, attr2_treated});
    // One pipe tells the parent that the file is held; the other keeps the child alive, and so the
    // file held, until the parent has made its attempt.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    if (child == 0) {
        auto r = platform::file_open(dir + "MTEXT.001", platform::Access::read_write,
                                     platform::Share::deny_read_write);
        char c = r.ok() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    // This blocks until the child has tried to open the file; reading earlier could succeed before
    // the file is held.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_FALSE(read_text(st));
    EXPECT_EQ(shown(), (Lines{"note: Awaiting access ", "note: Awaiting access ",
                              "error: Can't get access "}));
    // Three attempts with two sleeps between them. They are the fixture's counted sleeps, so the
    // test takes no real time over them.
    EXPECT_EQ(sleeps(), 2);
    (void)!write(done[1], "x", 1);
    int status = 0;
    // Once the child is gone its hold on the file is gone too, so the second read needs no wait.
    waitpid(child, &status, 0);
    shown().clear();
    EXPECT_EQ(read_text(st), "hello\r");
    EXPECT_TRUE(shown().empty());
}

TEST_F(TextTest, a_missing_text_file_cannot_be_opened) {
    auto st = store({"", 0, 5});
    // The header was loaded before the deletion, so opening the text is the first thing that can
    // fail. A missing file is reported at once, without a wait.
    ASSERT_TRUE(platform::file_delete(dir + "MTEXT.001"));
    EXPECT_FALSE(read_text(st));
    EXPECT_EQ(shown(), Lines{"error: Can't open datafile "});
}

TEST_F(TextTest, text_scan_cleans_but_never_rewrites) {
    std::string stored = std::string("a\r\nb\r\n\0", 7);
    auto st = store({stored, 0, 8});
    auto scan = text_scan_open(dir, 1);
    ASSERT_TRUE(scan);
    EXPECT_EQ(text_scan_read(*scan, st.current_header, st.current_area_entry), "a\rb\r");
    text_scan_close(*scan);
    EXPECT_EQ(file("MTEXT.001"), stored);
    shown().clear();
    // Area 2 has no files, so there is nothing to scan; opening reports it and the result must not
    // be used.
    EXPECT_FALSE(text_scan_open(dir, 2));
    EXPECT_EQ(shown(), Lines{"error: Can't open textfile "});
}

// A view, which copies only a text that reading changes, reads every kind of stored text as
// the copy does, in plain and ANSI areas.
TEST_F(MsgbaseTest, text_scan_view_reads_each_stored_text_as_text_scan_read_does) {
    struct Case {
        std::string bytes;
        std::uint16_t attr2;
        int length_change = 0; // to the stored length + 2
    };
    auto packed = compress_text(std::string(3000, 'p') + "\r * Origin: x (1:1/1)\r");
    ASSERT_TRUE(packed);
    // The set covers each way of ending a text, bytes that need cleaning at various positions,
    // several spellings of the character set line, a packed text and wrong lengths. The one
    // running past the end comes last, so its range really passes the end of the file.
    const std::vector<Case> cases = {
        {"treated\r", attr2_treated},
        {"crlf\r\nlines\r\n", 0},
        {"clean untreated\r", 0},
        {"no final return", 0},
        {"soft\x8dreturn\r", 0},
        {"soft\x8d in \xe2\x82\xac not CP437\r", 0},
        {std::string("nul\0inside\r", 11), attr2_treated},
        {"", attr2_treated},
        {std::string(20000, 'x') + "\r", attr2_treated}, // more than a first block
        // What cleaning looks for, in the middle of a long text and near its end.
        {std::string(45, 'a') + "\r\n" + std::string(40, 'b') + "\r", 0},
        {std::string(40, 'c') + "\x8d" + std::string(30, 'd') + "\r", 0},
        {std::string(33, 'e') + std::string("\0", 1) + std::string(50, 'f') + "\r", 0},
        {std::string(64, 'g'), 0},
        {std::string(95, 'h') + "\r", 0},
        // The character set lines, as the view's own pass sees them and as a search asks.
        {"\x01MSGID: 1:2/3 4\r" + std::string(40, 'i') +
             "\r\x01"
             "CHRS: CP866 2\r",
         0},
        {"\x01"
         "CHRS:\r\x01"
         "CODEPAGE: 850\r" +
             std::string(50, 'j') +
             "\x01"
             "CHARSET: KOI8-R\r",
         0},
        {[] {
             // Twenty other control lines, 160 bytes in all, push the character set line far down
             // the text.
             std::string t;
             for (int i = 0; i < 20; ++i)
                 t += "\x01PID: x\r";
             return t + "\x01"
                        "CHRS: LATIN-1 2\r";
         }(),
         0},
        {"\x01"
         "CHRS: CP866 2\r\x8d\r",
         0},
        {std::string(packed->data.get(), packed->size), attr2_packed, -2},
        {"length cut short\r", 0, -8},
        {"length past the end\r", attr2_treated, 40000},
    };
    std::string data, text;
    for (const Case &c : cases) {
        MessageHeader h;
        h.attr2 = c.attr2;
        h.text_offset = static_cast<std::uint32_t>(text.size());
        // The sum is formed as int and must fit 16 bits. The packed text gets its exact size, as
        // -2 cancels the + 2; "length cut short\r" gets 17 + 2 - 8 = 11, so its NUL lies outside
        // the counted bytes.
        h.text_length =
            static_cast<std::uint16_t>(static_cast<int>(c.bytes.size()) + 2 + c.length_change);
        // Only a NUL separates the texts, so the extra counted byte is the first one of the next
        // text.
        text += c.bytes + '\0';
        const HeaderRecord r = header_encode(h);
        data.append(reinterpret_cast<const char *>(r.data()), r.size());
    }
    write_file("MDATA.001", data);
    write_file("MTEXT.001", text);
    // The files are written once and read in both rounds, which works because a scan does not
    // change them.
    for (std::uint16_t area_attr : {std::uint16_t{0}, std::uint16_t{area_ansi}}) {
        AreaEntry area = default_area_entry(1);
        area.attr = area_attr;
        auto headers = header_scan_open(dir, 1);
        // Copies and views use a scan each, so neither can profit from a block the other has read.
        auto copies = text_scan_open(dir, 1);
        auto views = text_scan_open(dir, 1);
        ASSERT_TRUE(headers && copies && views);
        for (std::uint16_t n = 1; n <= cases.size(); ++n) {
            const unsigned char *record = header_scan_record(*headers, n);
            ASSERT_TRUE(record);
            auto copy = text_scan_read(*copies, header_decode(record), area);
            auto view = text_scan_view(*views, HeaderView{record}, area);
            // Both must also agree on giving no text; the contents are compared only when there
            // are some.
            ASSERT_EQ(copy.has_value(), view.has_value()) << n;
            if (copy) {
                EXPECT_EQ(*copy, *view) << "message " << n << " area attr " << area_attr;
                // The scan is asked straight after the view of the same text and must name the
                // same set as a direct search of that text.
                EXPECT_EQ(text_scan_charset(*views, *view, 1).name, text_charset(*view, 1).name)
                    << "message " << n;
            }
        }
        header_scan_close(*headers);
        text_scan_close(*copies);
        text_scan_close(*views);
    }
}

TEST_F(MsgbaseTest, text_scan_reads_ahead_yet_sees_texts_changed_before_their_headers_came) {
    make_area(1, {"one\r", "two\r"}, attr2_treated);
    // A writer has stored the plain text of a third message and not yet its header.
    std::string bytes = file("MTEXT.001");
    // The first two texts take 5 bytes each and the spare byte one more, so the third starts at
    // offset 11, past everything the headers describe so far.
    const auto third = static_cast<std::uint32_t>(bytes.size());
    write_file("MTEXT.001", bytes + std::string("plain3\r\0\x7f", 9));
    auto headers = header_scan_open(dir, 1);
    auto texts = text_scan_open(dir, 1);
    ASSERT_TRUE(headers && texts);
    const AreaEntry area = default_area_entry(1);
    MessageHeader h;
    ASSERT_TRUE(header_scan_read(*headers, 1, h));
    // This first read may fetch a whole block, and with it the early form of the third text.
    EXPECT_EQ(text_scan_read(*texts, h, area), "one\r");
    // It then packs the text in place and shows the header.
    write_file("MTEXT.001", bytes + std::string("packd3\r\0\x7f", 9));
    // Copying the first header keeps its treated flag and leaves the packed flag off, so the bytes
    // are compared as they are.
    MessageHeader added = h;
    added.subj = "third";
    added.text_offset = third;
    added.text_length = 9;
    const HeaderRecord r = header_encode(added);
    write_file("MDATA.001", file("MDATA.001") + std::string(r.begin(), r.end()));
    ASSERT_TRUE(header_scan_read(*headers, 2, h));
    EXPECT_EQ(text_scan_read(*texts, h, area), "two\r");
    // The third header did not exist when the scan was opened. Once it is seen, its text must come
    // from the file again, because a block fetched before that may hold the older bytes.
    ASSERT_TRUE(header_scan_read(*headers, 3, h));
    EXPECT_EQ(h.subj, "third");
    EXPECT_EQ(text_scan_read(*texts, h, area), "packd3\r");
    header_scan_close(*headers);
    text_scan_close(*texts);
}

TEST_F(MsgbaseTest, text_scan_never_waits_for_a_writer_appending_after_the_text) {
    make_area(1, {"one\r", "two\r"}, attr2_treated);
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    pid_t child = fork();
    if (child == 0) {
        // A writer in the middle of an append: its region locked, part of its text written.
        auto r = platform::file_open(dir + "MTEXT.001", platform::Access::read_write,
                                     platform::Share::deny_none);
        auto size = r.ok() ? platform::file_handle_size(r.file) : std::nullopt;
        // The lock starts at the old end of the file, so the two finished texts lie outside it;
        // the four bytes written after them belong to no header yet.
        bool ok = size && platform::file_lock(r.file, *size, 65535) &&
                  platform::file_pwrite(r.file, "half", 4, *size) == 4;
        char c = ok ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    // From here on the child holds its lock, blocked on the second pipe until the reads are over.
    ASSERT_EQ(c, 'y');
    auto headers = header_scan_open(dir, 1);
    auto texts = text_scan_open(dir, 1);
    ASSERT_TRUE(headers && texts);
    MessageHeader h;
    // The fixture's sleep takes no time, so real time is measured to catch a read that blocks on
    // the lock itself.
    const auto started = std::chrono::steady_clock::now();
    for (std::uint16_t n : {1, 2}) {
        ASSERT_TRUE(header_scan_read(*headers, n, h));
        EXPECT_EQ(text_scan_read(*texts, h, default_area_entry(1)), n == 1 ? "one\r" : "two\r");
    }
    // The time is checked before the child is released, so the reads cannot owe their success to
    // the lock having ended.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    (void)!write(done[1], "x", 1);
    int status = 0;
    waitpid(child, &status, 0);
    header_scan_close(*headers);
    text_scan_close(*texts);
}
