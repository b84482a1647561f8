// brevutil export where the run cannot do its work, and file-attach subjects that would
// make the mailer delete or truncate files: every failure is a line and exit 1.
#include "brevutil_run.h"
#include "mail_fixture.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace mailtest;

namespace {

// A fixed time keeps the stored messages independent of the clock.
const platform::LocalTime when{2026, 1, 2, 3, 4, 5, 6, 0};

// The destination is 1:100/3, and this is why the tests below look for 00640003 in the outbound:
// 100 is 0x0064 and 3 is 0x0003. The message is marked Local, and callers pass attr_file to make
// its subject an attach list.
bool add_netmail(const MailSystem &sys, const std::string &subj, std::uint16_t attr = 0) {
    msgbase::MessageHeader h;
    h.subj = subj;
    h.dest_zone = 1;
    h.dest_net = 100;
    h.dest_node = 3;
    h.attr = static_cast<std::uint16_t>(msgbase::attr_local | attr);
    h.attr2 = msgbase::attr2_net;
    return test_support::append_message(sys.settings.message_path, 1, h, "Hello\r", when) > 0;
}

// Looks at the first message alone, which is enough where a test stores just one. An empty area
// counts as not exported.
bool exported(const MailSystem &sys) {
    auto h = sys.headers(1);
    return !h.empty() && (h[0].attr2 & msgbase::attr2_scanned);
}

TEST(BrevutilExportFaults, a_run_that_cannot_do_its_work_says_why_and_fails) {
    struct Case {
        const char *what;
        // A plain function pointer, so the lambdas in the table can't capture anything and get all
        // they need from sys.
        void (*spoil)(const MailSystem &sys);
        const char *said;
        bool sends; // the message still goes out
    };
    // The two ROUTE.BAT faults still let the message out, though the run ends with 1; the other
    // three stop the export before anything is sent. A folder made under the name EXPORT.RSM can't
    // be read as a file, whatever rights the user running the test has.
    for (const auto &c : {
             Case{"ROUTE.BAT missing",
                  [](const MailSystem &s) { (void)platform::file_delete(s.root + "ROUTE.BAT"); },
                  "Can't run ROUTE.BAT", true},
             Case{"ROUTE.BAT failing",
                  [](const MailSystem &s) {
                      (void)platform::write_whole_file(s.root + "ROUTE.BAT", "exit 3\n");
                  },
                  "ROUTE.BAT failed (exit code 3)", true},
             Case{"no outbound folder",
                  [](const MailSystem &s) { std::filesystem::remove_all(s.settings.outbound); },
                  "not found; nothing exported", false},
             Case{"an unreadable EXPORT.RSM",
                  [](const MailSystem &s) {
                      (void)platform::make_directory(s.settings.message_path + "EXPORT.RSM");
                  },
                  "EXPORT.RSM; nothing exported", false},
             Case{"no area table",
                  [](const MailSystem &s) { (void)platform::file_delete(s.root + "areas.mrb"); },
                  "not found; nothing exported", false},
         }) {
        MailSystem sys;
        std::string config = write_config(sys);
        ASSERT_TRUE(add_netmail(sys, "to node 3"));
        // The fault comes after the configuration and the message are in place, so it is the one
        // thing wrong with an otherwise working system. Each case starts with a new MailSystem, so
        // faults don't add up.
        c.spoil(sys);
        Printed r = brevutil_printed(config, "export");
        EXPECT_EQ(r.status, 1) << c.what << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << c.what << r.out;
        // The Scanned bit and the packet must agree. A message marked without a packet would be
        // lost, and a packet without the mark would be sent again by the next run.
        EXPECT_EQ(exported(sys), c.sends) << c.what;
        EXPECT_EQ(platform::file_exists(sys.settings.outbound + "00640003.OUT"), c.sends) << c.what;
    }
}

// Only plain paths reach the attach list: a subject can neither delete nor truncate a
// file through the mailer, nor add a line of its own; a relative name is taken from the
// message base folder and must be there.
TEST(BrevutilExportFaults, attach_subjects_become_plain_paths_of_existing_files) {
    MailSystem sys;
    std::string config = write_config(sys);
    const std::string base = sys.settings.message_path;
    ASSERT_TRUE(platform::make_directory(base + "files"));
    for (const std::string &f :
         {sys.root + "V.TXT", sys.root + "W.TXT", base + "files/ok.txt", sys.root + "outside.txt"})
        ASSERT_TRUE(platform::write_whole_file(f, "contents\n"));
    // One case is one message. A subject can hold several names separated by spaces, so refused
    // counts names, not messages.
    struct Case {
        std::string subj;
        std::vector<std::string> lines; // what it adds to the attach list
        int refused;
    };
    const std::vector<Case> cases{
        {"^" + sys.root + "V.TXT", {}, 1},
        {"#" + sys.root + "W.TXT", {}, 1},
        {"~x !x -x", {}, 3},
        {"files/ok.txt", {base + "files/ok.txt"}, 0},
        {"../outside.txt", {base + "../outside.txt"}, 0},
        {"missing.txt", {}, 1},
        {"files/*.TXT", {base + "files/ok.txt"}, 0},
        {"two\r^lines", {}, 1},
        {sys.root + "V.TXT", {sys.root + "V.TXT"}, 0},
    };
    std::string want;
    int refusals = 0;
    for (const auto &c : cases) {
        ASSERT_TRUE(add_netmail(sys, c.subj, msgbase::attr_file)) << c.subj;
        // The lines are collected in message order, each ended by CR LF, because the .FLO file is
        // later compared as a whole.
        for (const auto &l : c.lines)
            want += l + "\r\n";
        refusals += c.refused;
    }
    Printed r = brevutil_printed(config, "export");
    // A refusal makes the run end with 1 even though the good attachments of other messages are
    // still listed.
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(platform::read_whole_file(sys.settings.outbound + "00640003.FLO").value_or(""), want);
    std::size_t said = 0;
    // Stepping one past the start of each match makes the next search find the following refusal
    // and not the same one again.
    for (std::size_t at = 0; (at = r.out.find(" refused: ", at)) != std::string::npos; ++at)
        ++said;
    EXPECT_EQ(said, static_cast<std::size_t>(refusals)) << r.out;
    EXPECT_NE(r.out.find("Attach \"^" + sys.root +
                         "V.TXT\" of msg #1 of Net mail refused: it "
                         "starts with a mailer directive"),
              std::string::npos)
        << r.out;
    // Message numbers start at 1, so #6 is the sixth entry in the table of cases.
    EXPECT_NE(r.out.find("Attach \"missing.txt\" of msg #6 of Net mail refused: no such file"),
              std::string::npos)
        << r.out;
    // V.TXT is named both with a directive and plainly, and W.TXT with a directive; the contents
    // must be untouched after the export.
    for (const char *f : {"V.TXT", "W.TXT"})
        EXPECT_EQ(platform::read_whole_file(sys.root + f).value_or(""), "contents\n") << f;
    // Messages whose attachments were refused are expected to be marked Scanned as well.
    for (const auto &h : sys.headers(1))
        EXPECT_TRUE(h.attr2 & msgbase::attr2_scanned) << h.subj;
}

} // namespace
