// brevutil areas, headers and text on a base laid out byte by byte as another program
// writes it, read through a configuration file as brevora reads it.
#include "msgbase_fixture.h"

#include "msgbase/compression.h"
#include "platform/process.h"
#include "support/tmux_session.h"

using msgbase_test::MsgbaseTest;

namespace {

// Stores the low byte first whatever the host's byte order: 0x8004 at 186 puts 0x04 there and 0x80
// at 187. Values must fit in 16 bits.
void put16(std::string &r, std::size_t at, unsigned v) {
    r[at] = static_cast<char>(v & 0xff);
    r[at + 1] = static_cast<char>(v >> 8);
}

// One record built from the offsets alone, with junk after each field's NUL.
std::string foreign_record(const char *from, const char *to, const char *subj, unsigned offset,
                           unsigned length, unsigned attr, unsigned attr2) {
    std::string r(190, '\x55');
    auto text = [&r](std::size_t at, const char *s) {
        std::string v(s);
        // Replaces as many bytes as it writes, so the record stays 190 bytes long: "Ann" with its
        // NUL takes bytes 0 to 3 and byte 4 on keeps the junk.
        r.replace(at, v.size() + 1, v + '\0');
    };
    text(0, from);
    text(36, to);
    text(72, subj);
    put16(r, 138, length);
    // The 32-bit text offset is stored as two 16-bit halves, low half first.
    put16(r, 140, offset & 0xffff);
    put16(r, 142, offset >> 16);
    text(144, "01 Feb 93  10:20:30");
    put16(r, 180, attr2);
    put16(r, 186, attr);
    return r;
}

} // namespace

// Gives each test a configuration and an area table in the fixture's own directory, then runs the
// real brevutil program on them. Tests add the message files they need and look at the output, the
// exit code or the files afterwards.
class BrevutilBaseTest : public MsgbaseTest {
  protected:
    void SetUp() override {
        MsgbaseTest::SetUp();
        write_file("brev.cfg", "ALIAS Joe Sysop\nUSERNUMBER 1\nPATH " + dir + "\n");
        // The table mixes a comment line, a CRLF ending, a bare LF ending and a tab inside a name,
        // so loading has to cope with all four.
        write_file("MSGAREAS.MRB", "; areas\nNet mail,32 0 1 0 0\r\nTabs\there,8 50 2 0 0\n");
    }
    // Runs brevutil; standard output is returned, the exit code kept.
    std::string brevutil(const std::string &args) {
        // The paths are quoted for the shell but args is not, so "text 1 2" arrives as three
        // arguments. Both output files are overwritten by the next run, so read "err" before
        // calling this again.
        std::string bin = std::string(BREVORA_BIN_DIR) + "/brevutil";
        std::string cmd = platform::shell_quote(bin) + " --config " +
                          platform::shell_quote(dir + "brev.cfg") + " " + args + " >" +
                          platform::shell_quote(dir + "out") + " 2>" +
                          platform::shell_quote(dir + "err");
        exit_code = platform::run_command(cmd);
        return file("out");
    }
    int exit_code = -1;
};

TEST_F(BrevutilBaseTest, areas_prints_the_table_as_loaded) {
    // Numbers follow the order of the area lines, and the comment line takes none. The bit map
    // starts with the lowest bit: 32 is bit 5, the sixth place, and 8 is bit 3, the fourth.
    EXPECT_EQ(brevutil("areas"), "# number attr [bits] max_msgs address_index alias_index name\n"
                                 "1\t0x0020\t[-----X----------]\t0\t0\t0\tNet mail\n"
                                 "2\t0x0008\t[---X------------]\t50\t0\t0\tTabs\\x09here\n");
    EXPECT_EQ(exit_code, 0);
}

TEST_F(BrevutilBaseTest, headers_and_text_show_a_foreign_base_as_stored) {
    // The lengths are given because a string made from a bare literal would end at the first NUL.
    // The first text fills bytes 0 to 14, so the second starts at offset 15, as its header says.
    std::string texts =
        std::string("Hello\r\nWorld\r\n\0", 15) + std::string("Ctl\x1b[2J\r\0?", 10);
    write_file("MDATA.001",
               foreign_record("Ann", "Joe Sysop", "First", 0, 16, 0x0001, 0) +
                   foreign_record("Bob\x1b", "All", "Tab\there", 15, 10, 0x8004, 0x0105));
    write_file("MTEXT.001", texts);
    // Headers are listed before any text is read, because reading changes the first record. For
    // message 2, 0x8004 sets places 2 and 15 and 0x0105 sets places 0, 2 and 8, counted from zero.
    EXPECT_EQ(brevutil("headers 1"),
              "1\tStd->[X---------------]  Extra->[----------------]\tAnn\tJoe Sysop\tFirst\t"
              "01 Feb 93  10:20:30\n"
              "2\tStd->[--X------------X]  Extra->[X-X-----X-------]\tBob\\x1b\tAll\t"
              "Tab\\x09here\t01 Feb 93  10:20:30\n");
    EXPECT_EQ(exit_code, 0);

    // Output goes to a file here, so the escape character comes through raw; the '?' behind the
    // NUL is within the stored length but is not shown.
    EXPECT_EQ(brevutil("text 1 2"), "Ctl\x1b[2J\r");
    EXPECT_EQ(brevutil("text 1 1"), "Hello\rWorld\r");
    EXPECT_EQ(exit_code, 0);
    // Reading cleaned the first text in place, exactly as the reader would.
    EXPECT_EQ(file("MTEXT.001").substr(0, 13), std::string("Hello\rWorld\r\0", 13));
    // Dropping two line feeds leaves 12 characters and a NUL, so the stored length falls from 16
    // to 13. Byte 181 is the high half of the field at 180, so 1 there means 0x0100.
    std::string rec = file("MDATA.001");
    EXPECT_EQ(static_cast<unsigned char>(rec[138]), 13);
    EXPECT_EQ(static_cast<unsigned char>(rec[181]), 1); // Treated
}

TEST_F(BrevutilBaseTest, text_of_a_packed_message_is_the_plain_text) {
    std::string plain;
    for (int i = 0; plain.size() < 2500; ++i)
        plain += "Packed line " + std::to_string(i) + "\r";
    auto packed = msgbase::compress_text(plain);
    ASSERT_TRUE(packed);
    // Built from pointer and size, since packed data may contain NUL bytes.
    std::string stored(packed->data.get(), packed->size);
    // 0x0300 is the Treated bit 0x0100 together with 0x0200, which none of the plain records in
    // these tests carry.
    write_file("MDATA.002", foreign_record("Ann", "All", "Long", 0,
                                           static_cast<unsigned>(stored.size()), 0, 0x0300));
    write_file("MTEXT.002", stored);
    EXPECT_EQ(brevutil("text 2 1"), plain);
    EXPECT_EQ(exit_code, 0);
}

TEST_F(BrevutilBaseTest, bad_arguments_and_missing_messages_fail) {
    struct Case {
        const char *args;
        int code;
    };
    // A malformed command line exits with 2, a well-formed request for an absent message with 1,
    // and listing an area without messages succeeds with no output. Standard output stays empty in
    // each case.
    for (auto c :
         {Case{"headers", 2}, Case{"headers 0", 2}, Case{"headers 4096", 2}, Case{"text 1", 2},
          Case{"text 1 x", 2}, Case{"text 1 5", 1}, Case{"headers 3", 0}}) {
        EXPECT_EQ(brevutil(c.args), "") << c.args;
        EXPECT_EQ(exit_code, c.code) << c.args;
    }
}

TEST_F(BrevutilBaseTest, eight_bit_controls_in_fields_are_escaped) {
    // 128-159 act as CSI, OSC and friends on some terminals; 160 and above are letters.
    write_file("MDATA.001",
               foreign_record("Csi\x9b", "Osc\x9d", "Nel\x85 caf\xe9\xa0", 0, 2, 0, 0) +
                   foreign_record("Lo\x80", "Hi\x9f", "Ok", 0, 2, 0, 0));
    write_file("MTEXT.001", std::string("\r\0", 2));
    const std::string out = brevutil("headers 1");
    EXPECT_EQ(exit_code, 0);
    // 0x80 and 0x9f are the two ends of the escaped range, and 0xa0 is the first byte past it,
    // which must come through unchanged like 0xe9.
    for (const char *shown :
         {"\tCsi\\x9b\tOsc\\x9d\tNel\\x85 caf\xe9\xa0\t", "\tLo\\x80\tHi\\x9f\t"})
        EXPECT_NE(out.find(shown), std::string::npos) << shown << "\n" << out;
}

TEST_F(BrevutilBaseTest, headers_says_which_record_it_could_not_read) {
    write_file("MDATA.001", foreign_record("Ann", "All", "One", 0, 2, 0, 0) +
                                foreign_record("Bob", "All", "Two", 0, 2, 0, 0));
    write_file("MTEXT.001", std::string("\r\0", 2));
    std::string out;
    {
        // The file is opened with sharing allowed so that brevutil can open it too and fails on
        // the lock instead. The handle is confined to this block, which keeps the lock held for
        // the whole run.
        auto held = platform::file_open_owned(dir + "MDATA.001", platform::Access::read_write,
                                              platform::Share::deny_none);
        ASSERT_TRUE(held.ok());
        // The first record, as a writer holds it: the scan gives up after its waits (about
        // ten seconds), which makes this test slow.
        ASSERT_TRUE(platform::file_lock(held.file.get(), 0, 190));
        out = brevutil("headers 1");
    }
    EXPECT_EQ(exit_code, 1);
    // The second record is not locked, yet nothing is listed: the command stops at the record it
    // cannot read and names it on standard error.
    EXPECT_EQ(out, "");
    const std::string err = file("err");
    EXPECT_NE(err.find("header of message 1 from " + dir + "MDATA.001"), std::string::npos) << err;
}

TEST_F(BrevutilBaseTest, text_on_a_terminal_shows_controls_escaped) {
    // Escaping of message text depends on output going to a terminal, so redirecting to a file as
    // the other tests do would not show it.
    if (!test_support::TmuxSession::available())
        GTEST_SKIP() << "tmux is not installed";
    // The literal is split because a hex escape takes in every hex digit after it: "\x9b1" would
    // be read as one escape.
    std::string text = "Clear\x1b[2J\rCsi\x9b"
                       "1mx\r";
    text += '\0';
    write_file("MDATA.001",
               foreign_record("Ann", "All", "Ctl", 0, static_cast<unsigned>(text.size()), 0, 0));
    write_file("MTEXT.001", text);
    test_support::TmuxSession t("text");
    const std::string bin = std::string(BREVORA_BIN_DIR) + "/brevutil";
    // The sleep keeps the session's command alive after brevutil ends, so the screen can still be
    // read.
    ASSERT_TRUE(t.start(platform::shell_quote(bin) + " --config " +
                        platform::shell_quote(dir + "brev.cfg") +
                        " text 1 1 2>/dev/null; sleep 30"));
    // Waits for the last line of the text, so the first one is already on the screen when it is
    // checked.
    ASSERT_TRUE(t.wait_for("Csi\\x9b1mx")) << t.screen();
    EXPECT_NE(t.screen().find("Clear\\x1b[2J\n"), std::string::npos) << t.screen();
}
