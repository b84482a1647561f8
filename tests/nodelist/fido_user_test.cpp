// The user-list search: the key, the address of a line, the letter index and the sorted
// stop.
#include "nodelist/fido_user.h"

#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The key has the form of the name column in the user list, last name first, so that it can be
// compared with the lines directly. Leading and repeated blanks do not count as words, and a
// single word is used as it stands, without a comma.
TEST(UserSearchKey, two_words_become_last_comma_first_and_a_third_is_ignored) {
    struct Case {
        const char *name, *want;
    };
    for (auto c : {Case{"Bo Ek", "Ek, Bo"}, Case{"  Bo   Ek  ", "Ek, Bo"}, Case{"Ek", "Ek"},
                   Case{"Bo Ek Junior", "Ek, Bo"}, Case{"   ", ""}})
        EXPECT_EQ(nodelist::user_search_key(c.name), c.want) << c.name;
}

TEST(UserLineAddress, an_address_without_a_zone_takes_the_home_zone) {
    struct Case {
        const char *address;
        std::uint16_t zone, net, node;
    };
    for (auto c :
         {Case{"2:250/3", 2, 250, 3}, Case{"250/3", 7, 250, 3}, Case{"   1:105/42", 1, 105, 42}}) {
        // The address is read from column 41, after the 40-column name and one blank. More blanks
        // before it are passed over, as the third case shows. The 7 in the call is the home zone,
        // used only by the address without a colon.
        std::string line = std::string(41, ' ') + c.address;
        auto a = nodelist::user_line_address(line, 7);
        EXPECT_EQ(a.zone, c.zone) << c.address;
        EXPECT_EQ(a.net, c.net) << c.address;
        EXPECT_EQ(a.node, c.node) << c.address;
    }
}

// Builds a line in the list's layout. The width pads a short name but does not cut a long one, so
// names must stay within 40 characters.
std::string user_line(const char *name, const char *address) {
    char line[96];
    std::snprintf(line, sizeof line, "%-40s %s\r\n", name, address);
    return line;
}

// Fills in only the slot of E, the fifth letter, at bytes 16 to 19 with the low byte first. The
// other letters hold 0, the start of the list.
std::string letter_index(std::uint32_t e_offset) {
    std::string idx(26 * 4, '\0');
    for (int b = 0; b < 4; ++b)
        idx[4 * 4 + static_cast<std::size_t>(b)] = static_cast<char>(e_offset >> (8 * b));
    return idx;
}

TEST(SearchUserList, starts_at_the_letter_and_stops_once_the_list_passed_it) {
    test_support::TempDir dir("fidouser");
    // Out of order on purpose: a search that read past "Zed" would find the last line.
    std::string first = user_line("Ek, Bo", "1:1/1");
    std::string list = first + user_line("Ek, Bo", "2:2/2") + user_line("Zed, Al", "3:3/3") +
                       user_line("Ek, Cy", "4:4/4");
    ASSERT_TRUE(platform::write_whole_file(dir.file("FidoUser.LST"), list));
    auto found = nodelist::search_user_list(dir.path(), "Ek, Bo", 9);
    ASSERT_EQ(found.result, nodelist::UserSearch::found);
    EXPECT_EQ(found.address.zone, 1); // no index: from the start
    // "Ek, Cy" is in the file, but behind "Zed, Al", where a sorted list could no longer have it.
    EXPECT_EQ(nodelist::search_user_list(dir.path(), "Ek, Cy", 9).result,
              nodelist::UserSearch::not_found);
    // The first line is 41 + 5 + 2 = 48 bytes long, so this offset leads to the second "Ek, Bo".
    // The search that follows also shows that case does not matter in the name.
    ASSERT_TRUE(platform::write_whole_file(dir.file("FidoUser.IDX"),
                                           letter_index(static_cast<std::uint32_t>(first.size()))));
    found = nodelist::search_user_list(dir.path(), "EK, BO", 9);
    ASSERT_EQ(found.result, nodelist::UserSearch::found);
    EXPECT_EQ(found.address.zone, 2); // the index's line, not the first
    // An entry of -1 (a letter nobody has) searches from the start.
    ASSERT_TRUE(platform::write_whole_file(dir.file("FidoUser.IDX"), letter_index(0xffffffffu)));
    EXPECT_EQ(nodelist::search_user_list(dir.path(), "Ek, Bo", 9).address.zone, 1);
    // The index file is still there, so a missing list is told apart from a name not found by the
    // list alone.
    ASSERT_TRUE(platform::file_delete(dir.file("FidoUser.LST")));
    EXPECT_EQ(nodelist::search_user_list(dir.path(), "Ek, Bo", 9).result,
              nodelist::UserSearch::no_list);
}

} // namespace
