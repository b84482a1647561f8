// MSGTMP.INF line by line for each kind of posting.
#include "writer/message_info.h"

#include "writer_fixture.h"

using namespace writer;

namespace {

// The header stays the same throughout, so differences between the expected files come from the
// area's attributes and the kind of posting.
class MessageInfoTest : public writer_test::WriterTest {
  protected:
    void SetUp() override {
        WriterTest::SetUp();
        c.settings.make_info = true;
        msgbase::MessageHeader &h = base.current_header;
        h.from = "Sysop Name";
        h.to = "Alpha Beta";
        h.subj = "Re: Topic";
        h.orig_zone = 2, h.orig_net = 200, h.orig_node = 300, h.orig_point = 0;
        h.dest_zone = 1, h.dest_net = 5, h.dest_node = 6, h.dest_point = 7;
        h.attr = 385;
        h.attr2 = 8;
    }
    // The order is sender, addressee, date. They come out as FROM, WASTO and DATE, with DATE
    // written before WASTO.
    const ParentTexts parent{"Alpha Beta", "Gamma", "01 Dec 26  10:00:00"};
    // Builds the lines that end the file for each kind of posting. The area attribute is the one
    // part that varies, printed as a decimal number.
    std::string tail(std::uint16_t area_attr) const {
        return "TO Alpha Beta\r\nSUBJ Re: Topic\r\nWRITER Sysop Name\r\nAREANAME TEST.AREA\r\n"
               "AREA# 5\r\nAREAATTRIB " +
               std::to_string(area_attr) +
               "\r\nMSGATTRIB 385\r\nMSGATTRIB2 8\r\nREADER Brevora 1.16\r\n";
    }
};

} // namespace

TEST_F(MessageInfoTest, lines_follow_the_area_and_the_kind_of_posting) {
    const std::string reply =
        "REPLY\r\nFROM Alpha Beta\r\nDATE 01 Dec 26  10:00:00\r\nWASTO Gamma\r\n";
    // Uses the addresses set in SetUp(): the origin takes the own domain and the destination takes
    // destination_domain.
    const std::string net = "NET\r\nORIG 2:200/300.0@fidonet\r\nDEST 1:5/6.7@elsewhere\r\n";
    destination_domain = "elsewhere";
    struct Case {
        std::uint16_t area_attr;
        ComposeMode mode;
        std::string want;
    };
    // The net block comes before the reply block. ECHO2NET appears for a net reply, while an
    // ordinary reply in the alternate area has neither that line nor ECHO.
    const Case cases[] = {
        {0, ComposeMode::new_message, tail(0)},
        {msgbase::area_echo, ComposeMode::reply, reply + "ECHO\r\n" + tail(16)},
        {msgbase::area_alt_echo, ComposeMode::new_message, "ECHO\r\n" + tail(512)},
        {msgbase::area_net, ComposeMode::net_reply, net + reply + "ECHO2NET\r\n" + tail(32)},
        {msgbase::area_alternate, ComposeMode::reply, net + reply + tail(256)},
    };
    for (const Case &k : cases) {
        use_area(5, k.area_attr);
        // Set after use_area(), so that this name is the one in the AREANAME line.
        base.current_area_entry.name = "TEST.AREA";
        write_message_info(c, k.mode, parent);
        // All cases write the same file, and the comparison covers it whole, so lines left over
        // from the case before would show.
        EXPECT_EQ(file("MSGTMP.INF"), k.want);
    }
}

// A file left by an earlier posting must go even when no new one is written, or it would describe
// the wrong message.
TEST_F(MessageInfoTest, without_makeinfo_the_file_is_only_deleted) {
    write_file("MSGTMP.INF", "stale");
    c.settings.make_info = false;
    write_message_info(c, ComposeMode::new_message, {});
    EXPECT_FALSE(exists("MSGTMP.INF"));
}

// Carriage return and line feed each become one blank, so "Hi\r\nDEST" turns into "Hi", two blanks
// and "DEST" on the same line. The parent's texts are treated the same way.
TEST_F(MessageInfoTest, a_line_end_inside_a_field_cannot_add_a_line) {
    base.current_header.subj = "Hi\r\nDEST 9:9/9.9@evil";
    write_message_info(c, ComposeMode::reply, {"A\nB", "C", "D"});
    const std::string info = file("MSGTMP.INF");
    EXPECT_NE(info.find("\r\nSUBJ Hi  DEST 9:9/9.9@evil\r\n"), std::string::npos) << info;
    EXPECT_NE(info.find("\r\nFROM A B\r\n"), std::string::npos) << info;
}
