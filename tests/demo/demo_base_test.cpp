// The demo setup: its areas, messages, threads, compressed texts and pointers read back
// through the message base as the reader will read them.
#include "config/config.h"
#include "demo/demo_base.h"

#include "msgbase/area_table.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

namespace {

// The static is set by a lambda that runs on the first call, so the demo is written once per
// process and the DemoBase tests share that one directory. A test that changed files there would
// change what the others read.
std::string demo_dir() {
    static const std::string dir = [] {
        const std::string path = test_support::scratch_dir("demo");
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda that
        // returns a string cannot do.
        EXPECT_EQ(app::write_demo_base(path, {}), 0);
        return path;
    }();
    return dir;
}

// Counts the messages from the files but leaves current_area_entry at its default. A test that
// reads texts sets the area flags itself.
msgbase::MessageBaseState area_state(std::uint16_t area) {
    msgbase::MessageBaseState s;
    s.current_path = demo_dir();
    s.current_area = area;
    s.message_count = msgbase::count_messages_quietly(s.current_path, area);
    return s;
}

// The value of a control line ("\x01MSGID: ..."), empty when the text has none.
std::string control_value(const std::string &text, const std::string &name) {
    // The byte 1 in front is part of the search, so the same word inside ordinary text is not
    // taken for a control line.
    const auto at = text.find("\x01" + name + ": ");
    if (at == std::string::npos)
        return {};
    // The 3 covers the byte 1, the colon and the blank: for MSGID the value starts 5 + 3 = 8
    // characters after the match.
    const auto from = at + name.size() + 3;
    // Without a closing return, find gives npos and the length becomes huge; substr then stops at
    // the end of the text.
    return text.substr(from, text.find('\r', from) - from);
}

TEST(ConfigDupes, the_demo_turns_the_check_on) {
    platform::output_sink() = platform::silent_output_sink();
    // A directory of its own, because write_demo_base refuses one that already holds a demo.
    test_support::TempDir dir("dupes-demo");
    ASSERT_EQ(app::write_demo_base(dir.path(), {}), 0);
    app::Configuration conf;
    ASSERT_EQ(app::load_configuration(dir.path() + "Brevora.CFG", "", conf), app::config_ok);
    // A configuration without a DUPES line parses to 0, so a value above 0 has to come from the
    // file the demo wrote.
    EXPECT_GT(conf.settings.dupes, 0u);
    platform::output_sink() = platform::standard_output_sink();
}

} // namespace

TEST(DemoBase, lists_every_kind_of_area) {
    msgbase::AreaSettings settings;
    // One address and two names: index 1 and index 2, expected below, are the last entries of
    // these lists when counted from one.
    settings.own_addresses = {{2, 250, 1, 0, "fidonet"}};
    settings.user_names = {"Demo Sysop", "Dee Mo"};
    const auto text = platform::read_whole_file(demo_dir() + "MSGAREAS.MRB");
    ASSERT_TRUE(text);
    const msgbase::AreaTable table = msgbase::parse_areas(*text, settings);
    // Collects the flags of the whole table. The loop below then asks that each kind occur in some
    // area, not that one area have them together.
    std::uint16_t all = 0;
    for (const auto &e : table.entries)
        all |= e.attr;
    for (std::uint16_t kind : {msgbase::area_echo, msgbase::area_net, msgbase::area_ansi,
                               msgbase::area_mci, msgbase::area_comp_ok, msgbase::area_assoc})
        EXPECT_NE(all & kind, 0) << kind;
    const auto *net = msgbase::find_area(table, 2);
    // Fatal, since the next line goes through the pointer.
    ASSERT_NE(net, nullptr);
    EXPECT_EQ(net->address_index, 1);
    const auto *mci = msgbase::find_area(table, 5);
    ASSERT_NE(mci, nullptr);
    EXPECT_EQ(mci->alias_index, 2);
}

TEST(DemoBase, echo_messages_form_threads_and_long_ones_are_packed) {
    msgbase::MessageBaseState s = area_state(3);
    ASSERT_GT(s.message_count, 100);
    // Given by hand before the first read, because area_state does not fill in the flags. Area 3
    // may hold packed texts.
    s.current_area_entry.attr = msgbase::area_echo | msgbase::area_comp_ok;
    std::set<std::string> ids;
    int replies_to_known = 0, packed = 0, deleted = 0;
    for (std::uint16_t n = 1; n <= s.message_count; ++n) {
        s.current_message = n;
        ASSERT_TRUE(msgbase::read_header(s, false));
        const auto text = msgbase::read_text(s);
        ASSERT_TRUE(text) << n;
        EXPECT_NE(text->find("\r * Origin: "), std::string::npos) << n;
        EXPECT_NE(text->find("\rSEEN-BY: "), std::string::npos) << n;
        const auto id_at = text->find("\x01MSGID: ");
        ASSERT_NE(id_at, std::string::npos);
        // 8 is the length of the tag with its byte 1, colon and blank. The id goes in before the
        // REPLY check, so a reply counts when its parent has a lower number.
        ids.insert(text->substr(id_at + 8, text->find('\r', id_at) - id_at - 8));
        const auto reply_at = text->find("\x01REPLY: ");
        if (reply_at != std::string::npos &&
            ids.count(text->substr(reply_at + 8, text->find('\r', reply_at) - reply_at - 8)))
            ++replies_to_known;
        packed += (s.current_header.attr2 & msgbase::attr2_packed) != 0;
        deleted += (s.current_header.attr2 & msgbase::attr2_deleted) != 0;
    }
    // The three counters need only be above zero, so the demo can grow without changing this test.
    EXPECT_GT(replies_to_known, 0);
    EXPECT_GT(packed, 0);
    EXPECT_GT(deleted, 0);
}

TEST(DemoBase, keeps_pointers_and_refuses_to_write_twice) {
    msgbase::LastReadTable table;
    ASSERT_TRUE(msgbase::lastread_create(table, 50));
    msgbase::load_lastread(table, demo_dir(), 1);
    EXPECT_EQ(msgbase::lastread_get(table, 1), 5);
    // Evaluating demo_dir() makes sure the first write has happened even when this test runs
    // alone. This call is therefore the second one and gets -2, and the files checked next are
    // still there.
    EXPECT_EQ(app::write_demo_base(demo_dir(), {}), -2);
    EXPECT_TRUE(platform::file_exists(demo_dir() + "Brevora.CFG"));
    EXPECT_TRUE(platform::file_exists(demo_dir() + "nodelist/QNL_IDX.BBS"));
}

TEST(DemoBase, replies_quote_the_message_they_answer) {
    for (std::uint16_t area : {1, 3}) {
        msgbase::MessageBaseState s = area_state(area);
        s.current_area_entry.attr = area == 3 ? msgbase::area_echo | msgbase::area_comp_ok : 0;
        // Filled while reading upwards, so a reply finds its parent only if the parent came
        // earlier in the area.
        std::map<std::string, std::pair<std::string, std::string>> by_id; // id: author, text
        int quoted = 0;
        for (std::uint16_t n = 1; n <= s.message_count; ++n) {
            s.current_message = n;
            ASSERT_TRUE(msgbase::read_header(s, false));
            const auto text = msgbase::read_text(s);
            ASSERT_TRUE(text) << n;
            by_id[control_value(*text, "MSGID")] = {s.current_header.from, *text};
            // A message without a REPLY line looks up the empty id. That finds nothing as long as
            // each message has a MSGID of its own.
            const auto parent = by_id.find(control_value(*text, "REPLY"));
            if (parent == by_id.end())
                continue;
            std::string prefix = " ";
            // Takes the first letter and each letter after a blank: "Demo Sysop" gives the prefix
            // " DS> ".
            for (std::size_t i = 0; i < parent->second.first.size(); ++i)
                if (i == 0 || parent->second.first[i - 1] == ' ')
                    prefix += parent->second.first[i];
            prefix += "> ";
            // The return in front demands that the quote start a line.
            const auto at = text->find("\r" + prefix);
            ASSERT_NE(at, std::string::npos) << area << " #" << n << " quotes no " << prefix;
            // Skips the return and the prefix, 1 + 5 characters for " DS> ". The rest of that line
            // must stand word for word in the parent's text.
            const auto from = at + 1 + prefix.size();
            const std::string line = text->substr(from, text->find('\r', from) - from);
            EXPECT_NE(parent->second.second.find(line), std::string::npos)
                << area << " #" << n << ": " << line;
            ++quoted;
        }
        // Keeps the test from passing on nothing: with no reply matched to a parent, the checks
        // above would not run at all.
        EXPECT_GT(quoted, 10) << area;
    }
}
