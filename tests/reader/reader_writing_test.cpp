// The reader's writing keys: each starts its command and the reader shows the message it
// showed before, even when the command stored a new one and made it current.
#include "reader/read_area.h"

#include "reader_fixture.h"

#include <gtest/gtest.h>

using namespace reader;
using namespace reader_test;
using namespace ui; // key codes

namespace {

std::vector<std::string> &started() {
    static std::vector<std::string> v;
    return v;
}
msgbase::MessageBaseState *writing_base = nullptr;

// A command that stores nothing but moves to the last message, as a store does.
void lands_on_last(const char *name) {
    started().push_back(name);
    writing_base->current_message = writing_base->message_count;
}

struct WritingArea : Fixture {
    WritingArea() {
        add_area(1, "Echo", msgbase::area_echo);
        add_messages(1, 5);
        started().clear();
        writing_base = &base;
        s.hooks.reply = [](void *) { lands_on_last("reply"); };
        s.hooks.new_message = [](void *) { lands_on_last("new"); };
        s.hooks.net_reply_to_echo = [](void *) { lands_on_last("net reply"); };
        s.hooks.edit_message_text = [](void *) { lands_on_last("edit text"); };
        s.hooks.edit_default_origin = [](void *) { started().push_back("origin"); };
    }
};

} // namespace

TEST(ReaderWriting, each_key_starts_its_command_and_the_message_stays) {
    WritingArea f;
    f.select(1, 2);
    msgbase::lastread_set(f.lastread, 1, 1);
    f.assoc = "FILE.ZIP";
    keys({'R', key_f5, 'W', key_f4, key_ctrl_r, key_f3, key_alt_o, key_escape});
    read_area(f.s, false, false);
    EXPECT_EQ(started(), (std::vector<std::string>{"reply", "reply", "new", "new", "net reply",
                                                   "edit text", "origin"}));
    for (const std::string &screen : script().screens)
        EXPECT_EQ(shown_number(screen), "2");
    EXPECT_TRUE(f.assoc.empty()); // a new message names no associated file
}

TEST(ReaderWriting, a_net_reply_outside_an_echo_area_starts_nothing) {
    WritingArea f;
    f.areas.entries[0].attr = msgbase::area_public;
    f.select(1, 2);
    keys({key_ctrl_r, ' ', key_escape});
    read_area(f.s, false, false);
    EXPECT_TRUE(started().empty());
    EXPECT_NE(script().screens[1].find(" Not an echo message "), std::string::npos);
}
