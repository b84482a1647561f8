// The address book's windows on the headless screen: the editor changes, deletes and adds
// entries in the file, keeps the letters of a name it cannot show, and adding and picking
// say what they found.
#include "tools/address_book_ui.h"

#include "platform/files.h"
#include "support/temp_dir.h"
#include "tools_screen.h"
#include "ui/keys.h"

#include <gtest/gtest.h>

namespace {

using namespace tools_test;

// Each test gets a fresh folder, so the book's file does not exist until the test or the code
// under test writes it. path is built from dir, so dir must stay declared before it.
class AddressBookScreen : public ToolsScreen {
  protected:
    test_support::TempDir dir{"book"};
    std::string path = dir.path() + msgbase::address_book_file;

    // Reads the file again on each call, so the checks see what was stored and not what a window
    // held. A book that fails to load gives the same empty list as one without entries.
    std::vector<msgbase::AddressEntry> entries() {
        auto book = msgbase::load_address_book(path);
        return book ? book->entries : std::vector<msgbase::AddressEntry>{};
    }
};

void typed(std::vector<int> &keys, const std::string &text) {
    // Going through unsigned char keeps bytes above 0x7F from turning into negative key codes.
    for (unsigned char ch : text)
        keys.push_back(ch);
}

TEST_F(AddressBookScreen, the_editor_changes_deletes_and_adds_entries) {
    ASSERT_TRUE(platform::write_whole_file(path, "# friends\n"
                                                 "Иван Петров\t2:5020/1042\tПривет\tCP866\n"
                                                 "Jane Doe\t2:250/1.3\n"));
    // The list opens on "New entry", so one key down reaches Иван and the first Enter opens his
    // form. After F10 the next key down reaches Jane, whom F9 and 'y' delete; one key up is then
    // back on "New entry" for Ann.
    std::vector<int> k = {ui::key_down, ui::key_enter, ui::key_enter, 25};
    typed(k, "2:5020/1043");
    k.insert(k.end(), {ui::key_f10, ui::key_down, ui::key_enter, ui::key_f9, 'y', ui::key_up,
                       ui::key_enter});
    typed(k, "Ann Smith");
    k.push_back(ui::key_enter);
    typed(k, "3:3/3");
    k.insert(k.end(), {ui::key_f10, ui::key_escape});
    // A new Script also drops the screens recorded before, so screens[0] is what showed when the
    // first of these keys was given.
    script() = Script{};
    script().keys.assign(k.begin(), k.end());
    tools::edit_address_book(path);

    const auto &screens = script().screens;
    ASSERT_GE(screens.size(), 2u);
    // The list shows the name in its own letters; the form what code page 437 has of it.
    EXPECT_NE(screens[0].find("Иван Петров"), std::string::npos) << screens[0];
    EXPECT_NE(screens[0].find(" New entry"), std::string::npos) << screens[0];
    // screens[2] was taken before the third key, when the form had just opened.
    EXPECT_NE(screens[2].find("Name:     ????"), std::string::npos) << screens[2];
    const auto now = entries();
    ASSERT_EQ(now.size(), 2u);
    // Only the address was typed over: the name, shown as question marks in the form, must come
    // back unchanged with its subject and charset.
    EXPECT_EQ(now[0].name, "Иван Петров");
    EXPECT_EQ(now[0].address.node, 1043);
    EXPECT_EQ(now[0].subject, "Привет");
    EXPECT_EQ(now[0].charset, "CP866");
    EXPECT_EQ(now[1].name, "Ann Smith");
    EXPECT_EQ(now[1].address.zone, 3);
    auto text = platform::read_whole_file(path);
    ASSERT_TRUE(text.has_value());
    // rfind from position 0 matches only at the very start, so the comment line must still lead
    // the rewritten file.
    EXPECT_EQ(text->rfind("# friends\n", 0), 0u) << *text;
}

TEST_F(AddressBookScreen, a_wrong_address_or_set_keeps_the_form_open) {
    std::vector<int> k = {ui::key_enter};
    typed(k, "Ann");
    k.push_back(ui::key_enter);
    // "3:3" has a zone and a net but no node, so Enter brings up the message instead of storing
    // the entry.
    typed(k, "3:3");
    k.insert(k.end(), {ui::key_enter, ' ', ui::key_escape, ui::key_escape});
    script() = Script{};
    script().keys.assign(k.begin(), k.end());
    tools::edit_address_book(path);
    const auto &screens = script().screens;
    ASSERT_GE(screens.size(), 2u);
    // The last three keys are the space and two Escapes, so the third screen from the end is the
    // one the space answered.
    EXPECT_NE(screens[screens.size() - 3].find("Address as zone:net/node.point@domain"),
              std::string::npos)
        << screens[screens.size() - 3];
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(platform::file_exists(path));
}

TEST_F(AddressBookScreen, adding_and_picking_say_what_they_found) {
    keys({' '});
    EXPECT_FALSE(tools::pick_address_entry(path).has_value());
    ASSERT_EQ(script().screens.size(), 1u);
    EXPECT_NE(script().screens[0].find("The address book is empty"), std::string::npos);

    const msgbase::AddressEntry jane{"Jane Doe", {2, 250, 1, 3, ""}, "", ""};
    // One key for the message of each of the two calls; the second finds Jane already there and
    // must not store her twice.
    keys({' ', ' '});
    tools::add_to_address_book(path, jane);
    tools::add_to_address_book(path, jane);
    ASSERT_EQ(script().screens.size(), 2u);
    EXPECT_NE(script().screens[0].find("Sender added to the address book"), std::string::npos);
    EXPECT_NE(script().screens[1].find("Already in the address book"), std::string::npos);
    EXPECT_EQ(entries().size(), 1u);

    // Enter at once picks Jane: unlike the editor's list, this one opens on the first entry.
    keys({ui::key_enter});
    auto picked = tools::pick_address_entry(path);
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, jane);
}

} // namespace
