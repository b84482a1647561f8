// Alt-K on the message shown: the sender's name goes into the book in UTF-8, turned from
// the set the message is shown in, with the message's address and, when the message names
// a set of its own, that set.
#include "reader/address_book_keys.h"

#include "msgbase/address_book.h"
#include "msgbase/charset.h"
#include "platform/charset.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace reader_test;

TEST(AddressBookKeys, alt_k_stores_the_sender_in_utf8_with_its_address) {
    Fixture f;
    f.add_area(1, "Local", msgbase::area_public);
    f.add_messages(1, 1);
    f.select(1, 1);
    struct Case {
        const char *set;
        std::string from, name, charset;
    };
    const Case cases[] = {
        {"CP437", "Gus Holm", "Gus Holm", ""},
        {"CP866", "\x88\xa2\xa0\xad \x8f\xa5\xe2\xe0\xae\xa2", "Иван Петров", "CP866"},
    };
    std::uint16_t node = 1;
    for (const Case &c : cases) {
        msgbase::MessageHeader &h = f.base.current_header;
        h.from = c.from;
        h.orig_zone = 2, h.orig_net = 5020, h.orig_node = node++, h.orig_point = 0;
        f.s.shown_charset = *platform::charset_named(c.set);
        std::uint16_t highest = 1;
        reader::Viewer v{f.s, highest, false, {}, false, 0, false, 0, std::nullopt};
        keys({' '});
        EXPECT_EQ(reader::add_sender_to_book(v, 0), reader::Outcome::stay);
        ASSERT_EQ(script().screens.size(), 1u);
        EXPECT_NE(script().screens[0].find("Sender added"), std::string::npos);
    }
    auto book = msgbase::load_address_book(f.dir + msgbase::address_book_file);
    ASSERT_TRUE(book.has_value());
    ASSERT_EQ(book->entries.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(book->entries[i].name, cases[i].name);
        EXPECT_EQ(book->entries[i].charset, cases[i].charset);
        EXPECT_EQ(book->entries[i].address.node, i + 1);
        EXPECT_EQ(book->entries[i].address.net, 5020);
    }
}

// An echomail header holds the node that passed the message on (here our own); the book
// gets the writer's address from the MSGID line, else from the origin line.
TEST(AddressBookKeys, alt_k_on_echomail_takes_the_writers_address_from_the_text) {
    Fixture f;
    f.add_area(3, "Echo", msgbase::area_public | msgbase::area_echo);
    struct Case {
        std::string text;
        msgbase::NetAddress want;
    };
    const std::string origin = "--- x\r * Origin: A (1:2/3) node (2:250/20.4)\r";
    const Case cases[] = {
        {"\x01MSGID: 2:250/21 5a003001\rHi\r" + origin, {2, 250, 21, 0, ""}},
        {"\x01MSGID: fidonet#2:250/22.1 1\rHi\r" + origin, {2, 250, 22, 1, ""}},
        {"\x01MSGID: <1@example.org> 1\rHi\r" + origin, {2, 250, 20, 4, ""}},
        {"Hi\r" + origin, {2, 250, 20, 4, ""}},
        {"Hi, no control lines\r", {2, 250, 1, 0, ""}}, // the header's, nothing better
    };
    for (const Case &c : cases) {
        f.add_message(3, c.text);
        f.select(3, msgbase::count_messages_quietly(f.dir, 3));
        f.base.current_header.orig_zone = 2, f.base.current_header.orig_net = 250;
        f.base.current_header.orig_node = 1, f.base.current_header.orig_point = 0;
        f.base.current_header.from = "Writer " + std::to_string(f.base.current_message);
        std::uint16_t highest = f.base.current_message;
        reader::Viewer v{f.s, highest, false, {}, false, 0, false, 0, std::nullopt};
        keys({' '});
        EXPECT_EQ(reader::add_sender_to_book(v, 0), reader::Outcome::stay);
    }
    auto book = msgbase::load_address_book(f.dir + msgbase::address_book_file);
    ASSERT_TRUE(book.has_value());
    ASSERT_EQ(book->entries.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const msgbase::NetAddress &got = book->entries[i].address, &want = cases[i].want;
        EXPECT_TRUE(msgbase::same_node_and_point(got, want))
            << i << ": " << msgbase::net_address_text(got);
        EXPECT_EQ(got.zone, want.zone) << i;
    }
}

} // namespace
