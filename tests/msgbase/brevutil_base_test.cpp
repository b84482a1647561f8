// brevutil areas, headers and text on a base laid out byte by byte as another program
// writes it, read through a configuration file as brevora reads it.
#include "msgbase_fixture.h"

#include "msgbase/compression.h"
#include "platform/process.h"

using msgbase_test::MsgbaseTest;

namespace {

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
        r.replace(at, v.size() + 1, v + '\0');
    };
    text(0, from);
    text(36, to);
    text(72, subj);
    put16(r, 138, length);
    put16(r, 140, offset & 0xffff);
    put16(r, 142, offset >> 16);
    text(144, "01 Feb 93  10:20:30");
    put16(r, 180, attr2);
    put16(r, 186, attr);
    return r;
}

} // namespace

class BrevutilBaseTest : public MsgbaseTest {
  protected:
    void SetUp() override {
        MsgbaseTest::SetUp();
        write_file("brev.cfg", "ALIAS Joe Sysop\nUSERNUMBER 1\nPATH " + dir + "\n");
        write_file("MSGAREAS.MRB", "; areas\nNet mail,32 0 1 0 0\r\nTabs\there,8 50 2 0 0\n");
    }
    // Runs brevutil; standard output is returned, the exit code kept.
    std::string brevutil(const std::string &args) {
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
    EXPECT_EQ(brevutil("areas"), "# number attr [bits] max_msgs address_index alias_index name\n"
                                 "1\t0x0020\t[-----X----------]\t0\t0\t0\tNet mail\n"
                                 "2\t0x0008\t[---X------------]\t50\t0\t0\tTabs\\x09here\n");
    EXPECT_EQ(exit_code, 0);
}

TEST_F(BrevutilBaseTest, headers_and_text_show_a_foreign_base_as_stored) {
    std::string texts =
        std::string("Hello\r\nWorld\r\n\0", 15) + std::string("Ctl\x1b[2J\r\0?", 10);
    write_file("MDATA.001",
               foreign_record("Ann", "Joe Sysop", "First", 0, 16, 0x0001, 0) +
                   foreign_record("Bob\x1b", "All", "Tab\there", 15, 10, 0x8004, 0x0105));
    write_file("MTEXT.001", texts);
    EXPECT_EQ(brevutil("headers 1"),
              "1\tStd->[X---------------]  Extra->[----------------]\tAnn\tJoe Sysop\tFirst\t"
              "01 Feb 93  10:20:30\n"
              "2\tStd->[--X------------X]  Extra->[X-X-----X-------]\tBob\\x1b\tAll\t"
              "Tab\\x09here\t01 Feb 93  10:20:30\n");
    EXPECT_EQ(exit_code, 0);

    EXPECT_EQ(brevutil("text 1 2"), "Ctl\x1b[2J\r");
    EXPECT_EQ(brevutil("text 1 1"), "Hello\rWorld\r");
    EXPECT_EQ(exit_code, 0);
    // Reading cleaned the first text in place, exactly as the reader would.
    EXPECT_EQ(file("MTEXT.001").substr(0, 13), std::string("Hello\rWorld\r\0", 13));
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
    std::string stored(packed->data.get(), packed->size);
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
    for (auto c :
         {Case{"headers", 2}, Case{"headers 0", 2}, Case{"headers 4096", 2}, Case{"text 1", 2},
          Case{"text 1 x", 2}, Case{"text 1 5", 1}, Case{"headers 3", 0}}) {
        EXPECT_EQ(brevutil(c.args), "") << c.args;
        EXPECT_EQ(exit_code, c.code) << c.args;
    }
}
