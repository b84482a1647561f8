// Reply texts as an editor finds them in MSGTMP: quoting, the framing texts, the address
// taken from the parent's control lines, and the text of a message edited again.
#include "writer/reply_text.h"

#include "msgbase/charset.h"
#include "msgbase/new_message.h"
#include "platform/terminal_headless.h"
#include "ui/popup.h"
#include "writer/quote_format.h"
#include "writer_fixture.h"

#include "../ui/headless_screen.h"
#include "support/stored_message.h"

using namespace writer;

namespace {

// Tests queue their keys before calling reply_text(), because the quote prompt takes them during
// that call. parent() appends a message and makes it current, so a test may call it several times
// and the latest one is answered.
class ReplyTextTest : public writer_test::WriterTest {
  protected:
    void SetUp() override {
        WriterTest::SetUp();
        ui_test::start_screen();
        platform::clock().now = [] { return writer_test::fake_now(); };
        use_area(20, msgbase::area_echo);
    }
    void TearDown() override {
        ui::close_pending_popup();
        WriterTest::TearDown();
    }
    // Stores a parent and makes it current.
    void parent(const std::string &text, std::uint16_t orig_zone = 2) {
        msgbase::MessageHeader h;
        h.from = "Alpha Beta";
        h.to = "Gamma";
        h.subj = "Topic";
        h.date = "01 Dec 26  10:00:00";
        // The default address is 2:5/6. A test that passes zone 0 stores a parent whose zone is
        // unknown, so it has to come from the control lines.
        h.orig_zone = orig_zone, h.orig_net = 5, h.orig_node = 6;
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on with
        // the previous current message.
        ASSERT_GT(test_support::append_message(dir, base.current_area, h, text,
                                               platform::LocalTime{2026, 12, 1, 10, 0, 0}),
                  0);
        base.message_count = count();
        base.current_message = base.message_count;
        ASSERT_TRUE(msgbase::read_header(base, false));
    }
    std::string reply_text(ReplyTextMode mode = ReplyTextMode::reply) {
        // EXPECT and not ASSERT: the fatal form returns without a value, which a function
        // returning a string can't do.
        EXPECT_TRUE(write_reply_text(c, dir + "MSGTMP", mode));
        return file("MSGTMP");
    }
};

} // namespace

TEST_F(ReplyTextTest, default_quote_string_uses_the_senders_initials) {
    // The result is a blank, the first letter of each word, '>' and a blank. The trailing blank of
    // "Alpha " starts no further word and so adds no initial.
    EXPECT_EQ(default_quote_string("Alpha Beta"), " AB> ");
    EXPECT_EQ(default_quote_string("Alpha"), " A> ");
    EXPECT_EQ(default_quote_string("Alpha "), " A> ");
    // A UTF-8 name's initials are whole letters.
    EXPECT_EQ(default_quote_string("Иван Петров", platform::charset_named("UTF-8").value()),
              " ИП> ");
}

TEST_F(ReplyTextTest, quoted_lines_get_the_quote_string_or_one_more_level) {
    // Naming an editor is what brings up the quote string prompt. Without one the lines are taken
    // over unquoted and no key is needed.
    c.settings.editor = "editor";
    platform::headless::push_key(ui::key_escape); // the default quote string
    // "Hello" and "Bye" get the full quote string. The two lines that already hold a '>' near
    // their start get " >" in front, so the first writer's initials survive. Empty and blank lines
    // stay as they are, and the MSGID lines vanish.
    parent("Hello\r\rAB> earlier\r   >> deep\r \r\x01"
           "MSGID: 2:5/6 11111111\r"
           "\x01"
           "MSGID: 2:5/7.3@fidonet 22222222\rBye\r");
    EXPECT_EQ(reply_text(), " AB>Hello\r\n\r\n >AB> earlier\r\n >   >> deep\r\n \r\n AB>Bye\r\n");
    // Of two MSGID lines the later one counts. Its address also replaces the one in the current
    // header: node 6 becomes 7 and the point becomes 3.
    EXPECT_EQ(pending_reply_id, "2:5/7.3@fidonet 22222222");
    EXPECT_EQ(base.current_header.orig_node, 7);
    EXPECT_EQ(base.current_header.orig_point, 3);
    // The default string is " AB> ", but the accepted field loses its trailing blank, which is why
    // the quoted lines above read " AB>Hello".
    EXPECT_EQ(c.quote_string, " AB>");
}

TEST_F(ReplyTextTest, a_typed_quote_string_or_noquote_changes_the_prefix) {
    c.settings.editor = "editor";
    parent("Line\r");
    // Type over the field, accept with F10.
    platform::headless::push_keys({'X', 'Y', ':', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '});
    platform::headless::push_key(ui::key_f10);
    EXPECT_EQ(reply_text(), "XY:Line\r\n");
    // The four blanks overwrite what may be left of the string in the field, as the eight blanks
    // after "XY:" did. Trailing blanks don't count, so the field reads NOQUOTE.
    platform::headless::push_text("NOQUOTE    ");
    platform::headless::push_key(ui::key_f10);
    EXPECT_EQ(reply_text(), ""); // no-quote mode with a known zone: nothing at all
}

TEST_F(ReplyTextTest, no_quote_mode_without_zone_recovers_the_address_and_writes_nothing) {
    c.settings.editor = "editor";
    platform::headless::push_keys({ui::key_enter, 'x', ui::key_f10}); // tick NoQuotes
    // INTL names the addressee first and the sender second, so the missing zone is the 3 of
    // 3:40/50 and not the 2. FMPT adds the sender's point 9.
    parent("\x01INTL 2:200/300 3:40/50\r\x01"
           "FMPT 9\r\x01"
           "DOMAIN othernet 2:200/300.0 zz\r"
           "Text\r",
           0);
    EXPECT_EQ(reply_text(), "");
    EXPECT_EQ(base.current_header.orig_zone, 3);
    EXPECT_EQ(base.current_header.orig_point, 9);
    EXPECT_EQ(destination_domain, "zz"); // the sender's domain, not the whole line
    EXPECT_TRUE(c.no_quotes_ticked);
}

TEST_F(ReplyTextTest, a_domain_line_gives_the_senders_domain_word) {
    struct Case {
        const char *line;
        const char *want;
    };
    // The sender's domain is the third word after DOMAIN, with runs of blanks counting as one gap.
    // The order of the cases matters: the third expects "fidonet" after two that left "othernet",
    // so an old value must not survive.
    for (const Case k : {
             Case{"DOMAIN fidonet 1:100/200 othernet 2:5/6", "othernet"},
             Case{"DOMAIN  fidonet  1:100/200  othernet", "othernet"},
             Case{"DOMAIN othernet 1:100/200", "fidonet"}, // no sender's domain: our own
             Case{"DOMAIN", "fidonet"},
         }) {
        parent(std::string("\x01") + k.line + "\rText\r", 0);
        (void)reply_text();
        EXPECT_EQ(destination_domain, k.want) << k.line;
    }
}

TEST_F(ReplyTextTest, without_an_editor_the_text_is_framed_by_the_configured_formats) {
    // The conversions take date, sender, addressee and subject in that order. "Alpha Beta" is
    // longer than the width 6 and stays whole, "%.3s" cuts "Topic" to "Top", and the fifth "%s"
    // has no value left and stays as text. The second format gets the date, the closing one
    // nothing.
    c.settings.before_quote = "On %s %-6s|wrote to %s about %.3s %d %n %s %%:";
    c.settings.after_before = "--%s--";
    c.settings.after_quote = "Done %s";
    parent("One\rTwo\r");
    EXPECT_EQ(reply_text(),
              "\r\nOn 01 Dec 26  10:00:00 Alpha Beta|wrote to Gamma about Top %d %n %s %:"
              "\r\n--01 Dec 26  10:00:00--\r\n\r\nOne\r\nTwo\r\nDone %s\r\n\r\n");
    // A net reply gets no closing text.
    EXPECT_EQ(reply_text(ReplyTextMode::net_reply).substr(0, 37),
              "  *Replying to msg in TEST.AREA\r\n\r\nOn");
}

TEST_F(ReplyTextTest, net_replies_keep_the_path_as_rpath_and_hidden_control_lines_go) {
    c.settings.editor = "editor";
    platform::headless::push_key(ui::key_escape);
    // PID and SEEN-BY are dropped, while PATH moves behind the quote under the name RPATH, without
    // a quote string. The origin line counts as ordinary text and is quoted.
    parent("\x01PID: x\rBody\r * Origin: Here (2:5/6)\rSEEN-BY: 5/6\r\x01PATH: 5/6\r");
    EXPECT_EQ(reply_text(ReplyTextMode::net_reply),
              "  *Replying to msg in TEST.AREA\r\n\r\n AB>Body\r\n AB> * Origin: Here (2:5/6)\r\n"
              "\x01RPATH: 5/6\r\n");
}

TEST_F(ReplyTextTest, control_lines_are_never_quoted_whatever_the_display_shows) {
    // The literals are split before FMPT and CHRS because a \x escape takes in every hex digit
    // that follows: "\x01F" would be one character.
    const std::string parent_text = "\x01INTL 1:2/3 2:5/6\r\x01"
                                    "FMPT 4\r\x01TOPT 7\r\x01"
                                    "CHRS: CP866 2\r\x01Via 2:5/6 @20260101\rBody\r"
                                    " * Origin: Here (2:5/6)\rSEEN-BY: 5/6\r\x01PATH: 5/6\r";
    for (const bool shown : {false, true}) {
        show_control_lines = shown;
        for (const char *quote : {"", " AB>"}) { // none without an editor; ESC: the default
            c.settings.editor = *quote ? "editor" : "";
            if (*quote)
                platform::headless::push_key(ui::key_escape);
            parent(parent_text);
            const std::string q = quote;
            // A plain reply drops PATH as well, unlike a net reply, which keeps it as RPATH.
            EXPECT_EQ(reply_text(), q + "Body\r\n" + q + " * Origin: Here (2:5/6)\r\n")
                << "shown " << shown << ", quote '" << quote << "'";
        }
    }
}

TEST_F(ReplyTextTest, long_lines_are_broken_as_the_reader_shows_them) {
    // 60 letters, a blank and 20 letters make 81 columns. The break falls at the blank, which is
    // dropped, so the second line starts with a letter.
    parent(std::string(60, 'a') + " " + std::string(20, 'b') + "\r");
    EXPECT_EQ(reply_text(), std::string(60, 'a') + "\r\n" + std::string(20, 'b') + "\r\n");
}

TEST_F(ReplyTextTest, reediting_drops_control_tear_and_origin_lines_and_keeps_the_reply_id) {
    // Set beforehand to show that editing a message again leaves the domain alone, where a reply
    // would set it from the parent.
    destination_domain = "kept";
    // The reply id comes from the REPLY line, with the blanks around it trimmed, and not from the
    // MSGID, which is this message's own.
    parent("\x01MSGID: 2:5/6 1\r\x01REPLY:  1:2/3 abc \rText\r--- tear\r * Origin: x (1:1/1)\r");
    EXPECT_EQ(reply_text(ReplyTextMode::reedit), "Text\r\n");
    EXPECT_EQ(pending_reply_id, "1:2/3 abc");
    EXPECT_EQ(destination_domain, "kept");
}

TEST_F(ReplyTextTest, an_unreadable_or_empty_parent_starts_no_reply) {
    parent("\r\r");
    EXPECT_FALSE(write_reply_text(c, dir + "MSGTMP", ReplyTextMode::reply));
    EXPECT_FALSE(write_reply_text(c, dir + "nodir/MSGTMP", ReplyTextMode::reply));
    ui::close_pending_popup();
}

TEST(MsgidAddress, reads_zone_point_domain_and_a_domain_prefix) {
    // In the table zone -1 means that the value names no zone and a null domain that it names
    // none. Where ok is false the numbers are not looked at.
    struct Case {
        const char *value;
        bool ok;
        int zone, net, node, point;
        const char *domain;
    };
    const Case cases[] = {
        {"2:5/6 1234", true, 2, 5, 6, 0, nullptr},
        {"2:5/6.7@fidonet 1234", true, 2, 5, 6, 7, "fidonet"},
        {"5/6 1", true, -1, 5, 6, 0, nullptr},
        {"fidonet#2:5/6.1 1", true, 2, 5, 6, 1, "fidonet"},
        {"some-id 1", false, 0, 0, 0, 0, nullptr},
        {"2:x/6 1", false, 0, 0, 0, 0, nullptr},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.value);
        const auto a = parse_msgid_address(k.value);
        // Fatal, because the lines below dereference the result.
        ASSERT_EQ(a.has_value(), k.ok);
        if (!k.ok)
            continue;
        EXPECT_EQ(a->zone ? *a->zone : -1, k.zone);
        EXPECT_EQ(a->net, k.net);
        EXPECT_EQ(a->node, k.node);
        EXPECT_EQ(a->point, k.point);
        EXPECT_EQ(a->domain.value_or("<none>"), k.domain ? k.domain : "<none>");
    }
}

TEST(QuoteFormat, only_string_conversions_are_expanded) {
    const std::vector<std::string> four = {"d", "f", "t", "s"};
    struct Case {
        const char *format;
        const char *want;
    };
    // In the second case "d" is padded on the left to 5, "f" on the right to 3, "t" is cut to
    // nothing and "s" is padded to 2. A null want checks just the length: the huge width must end
    // in a text of 255 bytes.
    const Case cases[] = {
        {"%s/%s/%s/%s/%s", "d/f/t/s/%s"},
        {"%5s|%-3s|%.0s|%2.1s", "    d|f  || s"},
        {"100%% %d %n %x %", "100% %d %n %x %"},
        {"%999999999999s", nullptr},
    };
    for (const Case &k : cases) {
        const std::string got = expand_quote_format(k.format, four);
        if (k.want)
            EXPECT_EQ(got, k.want) << k.format;
        else
            EXPECT_EQ(got.size(), 255u) << k.format;
    }
}

TEST_F(ReplyTextTest, quotes_are_converted_into_the_set_of_the_new_message) {
    // A CP866 parent quoted into a CP866 reply keeps its bytes, byte 141 included; under
    // code page 437, which lacks its letters, the reply takes CP866 and loses none.
    const std::string cp866 = "\x01"
                              "CHRS: CP866 2\r\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r";
    c.settings.editor = "editor";
    parent(cp866);
    msgbase::set_default_charset(platform::charset_named("CP866").value());
    platform::headless::push_key(ui::key_escape); // the default quote string
    const std::string in_cp866 = reply_text();
    // The default set is shared by the whole program. It goes back to code page 437 here because
    // the second reply needs an area set without Cyrillic letters.
    msgbase::set_default_charset(platform::cp437_charset());
    EXPECT_EQ(in_cp866, " AB>\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r\n");
    platform::headless::push_key(ui::key_escape);
    EXPECT_EQ(reply_text(), " AB>\x8f\xe0\xa8\xa2\xa5\xe2 \x8d\r\n");
    EXPECT_EQ(c.text_set.name, "CP866");
    // A UTF-8 parent is broken by characters (67 to a line) and converted.
    std::string words;
    // Each word with its blank is 6 characters but 8 bytes. Eleven words take 65 characters
    // without the last blank and fit in 67, twelve take 71. Counting bytes would break after the
    // eighth word already.
    for (int i = 0; i < 12; ++i)
        words += "Grüße ";
    words.pop_back();
    parent("\x01"
           "CHRS: UTF-8 4\r" +
           words + "\r");
    msgbase::set_default_charset(platform::charset_named("LATIN-1").value());
    platform::headless::push_key(ui::key_escape);
    const std::string in_latin1 = reply_text();
    msgbase::set_default_charset(platform::cp437_charset());
    std::string want;
    for (int i = 0; i < 11; ++i)
        want += "Gr\xfc\xdf"
                "e ";
    want.pop_back();
    EXPECT_EQ(in_latin1, " AB>" + want + "\r\n AB>Gr\xfc\xdf" + "e\r\n");
}

TEST(ReplyTextSet, the_area_set_while_the_letters_fit_else_the_parents_else_utf8) {
    const platform::Charset cp437 = platform::cp437_charset();
    const platform::Charset koi8 = platform::charset_named("KOI8-R").value();
    const platform::Charset latin1 = platform::charset_named("LATIN-1").value();
    const platform::Charset utf8 = platform::charset_named("UTF-8").value();
    struct Case {
        // References, so the sets must be named variables that outlive the table.
        const platform::Charset &area, &parent;
        std::u32string letters;
        const char *want;
    };
    // The area's set is tried first, then the parent's. In the last case each set has one of the
    // two letters, é in LATIN-1 and Ж in KOI8-R, but neither has both, so the text becomes UTF-8.
    const Case cases[] = {
        {cp437, koi8, U"plain words", "CP437"},
        {cp437, koi8, U"\u041F\u0440\u0438\u0432\u0435\u0442", "KOI8-R"}, // Привет
        {latin1, cp437, U"Gr\u00FC\u00DFe", "LATIN-1"},
        {utf8, koi8, U"\u041F\u0440\u0438", "UTF-8"},
        // Letters neither set has: UTF-8 holds them all.
        {cp437, koi8, U"\u041F\u0440\u0438 \u65E5\u672C", "UTF-8"},
        {koi8, latin1, U"\u00E9\u0416", "UTF-8"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(reply_text_set(k.area, k.parent, k.letters).name, k.want)
            << platform::charset_encode(utf8, k.letters);
}
