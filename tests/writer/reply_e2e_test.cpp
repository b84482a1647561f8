// The real programs in a terminal: a reply to a demo message written with an external
// editor script is stored as the area's last message, naming its parent's MSGID.
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/binkd_pair.h"
#include "support/demo_terminal.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// The value of a control line ("MSGID:") in a stored text.
std::string control_value(const std::string &text, const std::string &keyword) {
    // The byte 1 in front keeps the same word in the visible text from matching. The keyword is
    // passed with its colon.
    const std::size_t at = text.find("\x01" + keyword);
    if (at == std::string::npos)
        return {};
    // Skips the byte 1, the keyword and the blank behind it: for "MSGID: 2:5/6 1" with the byte at
    // 0, the value starts at 8.
    const std::size_t start = at + 1 + keyword.size() + 1;
    // The value ends before the next CR. With no CR left the count becomes larger than the rest,
    // and substr takes the text up to its end.
    return text.substr(start, text.find('\r', start) - start);
}

// Runs brevutil from within the given directory, so a config name without a path is found there.
// Paths are quoted for the shell, but command is passed on as it is and has to be a plain word
// such as "export". A failed cd also gives a result other than 0.
int brevutil_in(const std::string &dir, const std::string &config, const char *command) {
    return platform::run_command("cd " + platform::shell_quote(dir) + " && " +
                                 platform::shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") +
                                 " --config " + platform::shell_quote(config) + " " + command +
                                 " >/dev/null 2>&1");
}

} // namespace

class ReplyInTerminal : public test_support::DemoTerminal {};

// Works in two halves: the reply is written in the reader and checked in the message base, then
// the same message is exported, sent to a second system, imported there and compared with the
// stored text.
TEST_F(ReplyInTerminal, a_reply_written_with_an_external_editor_is_stored_last) {
    // The editor appends a line to the quoted text and exits.
    ASSERT_TRUE(platform::write_whole_file(
        demo + "/edit.sh", "printf 'Answered from the terminal\\r\\n' >> MSGTMP\n"));
    // Both the script and the MSGTMP it appends to are named without a path, so they depend on the
    // editor being run in the demo directory.
    ASSERT_TRUE(add_config("EDITOR sh edit.sh\n"));

    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"PageDown"});
    t.keys({"PageDown"}); // area 3, an echo area
    // Waiting for the screen to change before the next key keeps that key from arriving while the
    // earlier one is still being handled.
    ASSERT_TRUE(t.wait_for("#3/FidoNet chat)")) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("in Area #3")) << t.screen();
    // Taken from the screen, because the test does not fix in advance which message of the area
    // the reader opens.
    const std::uint16_t parent = test_support::shown_message_number(t.screen());
    ASSERT_GT(parent, 0) << t.screen();
    ASSERT_TRUE(reply_as_prepared("in Area #3")) << t.screen();
    // The reader is closed before the message base is read, so the checks see what the finished
    // program left on disk.
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    msgbase::MessageBaseState base = test_support::stored_area(demo + "/", 3, parent);
    ASSERT_TRUE(msgbase::read_header(base, false));
    const std::string parent_from = base.current_header.from;
    const auto parent_text = msgbase::read_text(base);
    ASSERT_TRUE(parent_text);
    const std::string parent_id = control_value(*parent_text, "MSGID:");
    // control_value returns an empty string for a missing line, so without this check a parent
    // without MSGID and a reply without REPLY would compare as equal.
    ASSERT_FALSE(parent_id.empty());

    // A new message goes to the end of its area, so the highest number is the reply.
    base.current_message = base.message_count;
    ASSERT_TRUE(msgbase::read_header(base, false));
    EXPECT_EQ(base.current_header.to, parent_from);
    const auto text = msgbase::read_text(base);
    ASSERT_TRUE(text);
    EXPECT_EQ(control_value(*text, "REPLY:"), parent_id);
    EXPECT_NE(text->find("\rAnswered from the terminal\r"), std::string::npos) << *text;
    EXPECT_NE(text->find("\n * Origin: FidoNet chatter, live from the demo board (2:250/1)\r"),
              std::string::npos)
        << *text;
    EXPECT_FALSE(platform::file_exists(demo + "/MSGTMP"));

    // The reply goes out by mail to its addressee's node, through a pair of binkd mailers,
    // and arrives there as it was stored.
    const std::string binkd = test_support::find_binkd();
    if (binkd.empty())
        return; // the terminal half has passed; the mail half needs binkd
    const msgbase::MessageHeader sent = base.current_header;
    const std::string sent_text = *text;
    char to[40];
    std::snprintf(to, sizeof to, "%u:%u/%u", sent.dest_zone, sent.dest_net, sent.dest_node);
    // System a is the demo itself, at 2:250/1; b is a second one set up from nothing, which takes
    // the address the reply is sent to.
    const std::string a = demo + "/", b = scratch.file("b") + "/";
    // The empty name comes first because it creates b itself, and the other directories lie inside
    // it.
    for (const char *sub : {"", "in", "tmp", "base", "outb"})
        ASSERT_TRUE(platform::make_directory(b + sub));
    ASSERT_TRUE(platform::make_directory(a + "in"));
    ASSERT_TRUE(platform::make_directory(a + "tmp"));
    // Both ports have to be known before either config is written, since each one names its own
    // port and the other system's.
    const int port_a = test_support::free_port(), port_b = test_support::free_port();
    ASSERT_GT(port_a, 0);
    ASSERT_GT(port_b, 0);
    ASSERT_TRUE(platform::write_whole_file(
        a + "binkd.cfg",
        test_support::binkd_config(
            a, a + "outbound", 2, port_a, "2:250/1@fidonet",
            {"node " + std::string(to) + "@fidonet 127.0.0.1:" + std::to_string(port_b) + " -"})));
    ASSERT_TRUE(platform::write_whole_file(
        b + "binkd.cfg", test_support::binkd_config(
                             b, b + "outb", 2, port_b, std::string(to) + "@fidonet",
                             {"node 2:250/1@fidonet 127.0.0.1:" + std::to_string(port_a) + " -"})));
    ASSERT_TRUE(platform::write_whole_file(
        b + "brevora.cfg", "ALIAS Sysop\nUSERNUMBER 1\nADDRESS " + std::string(to) +
                               ".0@fidonet\nPATH " + b + "base/\nINBOUND " + b + "in/\nOUTBOUND " +
                               b + "outb/\nMSGAREAS " + b + "areas.mrb\nNETBOARD 2\n"));
    // With the same area table on both sides, area 3 stands for the same echo, and the reply can
    // be looked for there after the import.
    auto areas = platform::read_whole_file(a + "MSGAREAS.MRB");
    ASSERT_TRUE(areas);
    ASSERT_TRUE(platform::write_whole_file(b + "areas.mrb", *areas));

    // Has to come before the poll: the export turns the stored reply into outgoing mail, and
    // without it there would be nothing to send.
    ASSERT_EQ(brevutil_in(a, "Brevora.CFG", "export"), 0);
    test_support::Processes procs;
    procs.pids.push_back(test_support::start_quietly({binkd, "-s", b + "binkd.cfg"}));
    // The poll below connects at once, so B has to be accepting connections by then.
    ASSERT_TRUE(test_support::wait_until_listening(port_b)) << "binkd B did not start listening";
    ASSERT_GE(test_support::run_poll(
                  procs, {binkd, "-p", "-P", std::string(to) + "@fidonet", a + "binkd.cfg"}),
              0)
        << "the poll did not finish";
    // Received mail lies in B's inbound directory until this step puts it into the message base.
    ASSERT_EQ(brevutil_in(b, b + "brevora.cfg", "import"), 0)
        << platform::read_whole_file(b + "binkd.log").value_or("");

    const std::uint16_t arrived = msgbase::count_messages_quietly(b + "base/", 3);
    ASSERT_GT(arrived, 0) << platform::read_whole_file(a + "binkd.log").value_or("");
    bool found = false;
    // Looks through the arrived messages for the typed line, so nothing depends on the reply's
    // place among them.
    for (std::uint16_t n = 1; n <= arrived && !found; ++n) {
        const std::string got = test_support::stored_text(b + "base/", 3, n);
        if (got.find("Answered from the terminal") == std::string::npos)
            continue;
        found = true;
        // The tear line's line feeds are cleaned out on the way, as every reader does, and
        // the echomail gained the sending node's PATH line.
        std::string want = sent_text + "\x01PATH: 250/1\r";
        (void)msgbase::clean_text(want);
        EXPECT_EQ(got, want);
    }
    // If no message held the typed line, the loop would end without having compared anything; this
    // check turns that into a failure.
    EXPECT_TRUE(found);
}

namespace {

// A message at the end of an area, from a header of the test's own.
bool append_parent(const std::string &dir, std::uint16_t area, msgbase::MessageHeader h,
                   const std::string &text) {
    // The header was passed by value, so the caller's copy keeps its subject. The tests wait for
    // "Routing" on the screen to know that they are at this message.
    h.subj = "Routing";
    return test_support::append_message(dir, area, h, text, platform::LocalTime{2026, 3, 1}) > 0;
}

} // namespace

// Replies written with the mini editor, as the demo configures it.
class MiniEditorReplyInTerminal : public test_support::DemoTerminal {
  protected:
    // From the main menu: the last message of the area that PageDown pressed `downs` times
    // makes current, then R and the header as prepared; the mini editor is open.
    [[nodiscard]] bool reply_to_last(int downs, const char *area_shown) const {
        // No PageDown leaves area 1 current, one press leads to area 2.
        for (int i = 0; i < downs; ++i)
            t.keys({"PageDown"});
        if (!t.wait_for(area_shown))
            return false;
        t.keys({"r"});
        if (!t.wait_for(" of "))
            return false;
        // Goes to the last message of the area, which is the one append_parent added; the wait for
        // its subject confirms it before R starts the reply.
        t.keys({"C-End"});
        if (!t.wait_for("Routing"))
            return false;
        t.keys({"R"});
        if (!t.wait_for("Message Header Editor"))
            return false;
        t.keys({"F10"});
        return t.wait_for("Mini Text Editor");
    }
    // Counts the area again on each call, so it has to be called after the reply was saved; before
    // that it would return the parent's text.
    [[nodiscard]] std::string last_text(std::uint16_t area) const {
        const std::uint16_t count = msgbase::count_messages_quietly(demo + "/", area);
        return test_support::stored_text(demo + "/", area, count);
    }
};

TEST_F(MiniEditorReplyInTerminal, a_reply_emptied_line_by_line_stores_nothing_and_says_so) {
    msgbase::MessageHeader h;
    h.from = "Anna Berg";
    ASSERT_TRUE(append_parent(demo + "/", 1, h, "One\rTwo\rThree\r"));
    // Counted after the parent was added, so an equal count at the end means that the reply was
    // not stored.
    const std::uint16_t before = msgbase::count_messages_quietly(demo + "/", 1);
    ASSERT_TRUE(start_brevora()) << t.screen();
    ASSERT_TRUE(reply_to_last(0, "#1/Local chat)")) << t.screen();
    ASSERT_TRUE(t.wait_for("Three")) << t.screen();
    // More deletions than the parent's three lines need, so that nothing is left in the editor
    // when F2 ends it.
    std::vector<std::string> deletes(12, "C-y");
    t.keys(deletes);
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for(" Empty message not stored--Any Key ")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for("Routing")) << t.screen(); // back at the parent
    EXPECT_TRUE(quit_from_reader()) << t.screen();
    EXPECT_EQ(msgbase::count_messages_quietly(demo + "/", 1), before);
    EXPECT_FALSE(platform::file_exists(demo + "/MSGTMP"));
}

TEST_F(MiniEditorReplyInTerminal, shown_control_lines_of_the_parent_stay_out_of_the_reply) {
    msgbase::MessageHeader h;
    h.from = "Anna Berg";
    // The literal is broken after some of the control bytes because F and C are hex digits:
    // written in one piece, they would be read as part of the escape before them.
    ASSERT_TRUE(append_parent(demo + "/", 1, h,
                              "\x01INTL 9:9/9 8:8/8\r\x01"
                              "FMPT 77\r\x01TOPT 88\r\x01"
                              "CHRS: LATIN-1 2\r\x01Via 8:8/8 @20260301\rBody line\r"));
    ASSERT_TRUE(start_brevora()) << t.screen();
    // The steps of reply_to_last are written out here because C-t has to come between finding the
    // parent and pressing R.
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for(" of ")) << t.screen();
    t.keys({"C-End"});
    ASSERT_TRUE(t.wait_for("Routing")) << t.screen();
    t.keys({"C-t"}); // control lines shown
    ASSERT_TRUE(t.wait_for("INTL 9:9/9")) << t.screen();
    t.keys({"R"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Body line")) << t.screen();
    t.keys({"C-End"});
    // The -l makes the words go in as typed text instead of being taken for the name of a key.
    t.keys({"-l", "My answer"});
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for("[S]ave")) << t.screen();
    t.keys({"s"});
    ASSERT_TRUE(t.wait_for("Routing")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    const std::string text = last_text(1);
    EXPECT_NE(text.find("Body line"), std::string::npos) << text;
    EXPECT_NE(text.find("My answer"), std::string::npos) << text;
    // The reply may have control lines of its own, so the search is for values that occur only in
    // the parent.
    for (const char *parents : {"INTL 9:9/9", "FMPT 77", "TOPT 88", "LATIN-1", "Via 8:8/8"})
        EXPECT_EQ(text.find(parents), std::string::npos) << parents << " in " << text;
}

TEST_F(MiniEditorReplyInTerminal, a_domain_line_gives_the_reply_the_senders_domain) {
    msgbase::MessageHeader h;
    h.from = "Anna Berg";
    h.to = "Demo Sysop";
    h.orig_net = 30, h.orig_node = 40; // no zone: the control lines tell it
    h.attr2 = msgbase::attr2_net;
    // The sender is the second address of both lines: 3:30/40, in the domain othernet. The literal
    // is split before DOMAIN because D is a hex digit.
    ASSERT_TRUE(append_parent(demo + "/", 2, h,
                              "\x01INTL 2:250/1 3:30/40\r\x01"
                              "DOMAIN fidonet 2:250/1 othernet 3:30/40\rHello\r"));
    ASSERT_TRUE(start_brevora()) << t.screen();
    ASSERT_TRUE(reply_to_last(1, "#2/Netmail)")) << t.screen();
    t.keys({"C-End"});
    t.keys({"-l", "Answer"});
    t.keys({"F2"});
    ASSERT_TRUE(t.wait_for("[S]ave")) << t.screen();
    t.keys({"s"});
    ASSERT_TRUE(t.wait_for("Routing")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    const std::string text = last_text(2);
    // Zone 3 and the domain come from the parent's control lines, as its header holds only net 30
    // and node 40.
    EXPECT_NE(text.find("\x01MSGTO: 3:30/40.0@othernet\r"), std::string::npos) << text;
    // The two pairs have changed places compared with the parent's line: its sender is now the
    // addressee and comes first. Both addresses are written with their point, 0.
    EXPECT_NE(text.find("\x01"
                        "DOMAIN othernet 3:30/40.0 fidonet 2:250/1.0\r"),
              std::string::npos)
        << text;
}
