// The form side of the user-list search: the destination fields filled and the node
// checked.
#include "nodelist/fido_user.h"

#include "nodelist_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace nodelist_test;

// Fields are five characters padded with blanks, plus the closing zero. Point and cost start at 9
// and 7, so a 0 written by the code under test can be told from a field left alone.
struct DestinationForm {
    char zone[6] = "     ", net[6] = "     ", node[6] = "     ", point[6] = "9    ",
         cost[6] = "7    ";
    // The result refers to the form's own buffers, so the form must outlive it.
    nodelist::AddressFields fields() {
        return {zone, net, node, point, cost, nullptr};
    }
};

using FindFidoUser = NodelistFixture;

TEST_F(FindFidoUser, a_found_name_fills_the_fields_and_looks_the_node_up_even_with_nocheck) {
    session.check = false;
    DestinationForm form;
    auto fields = form.fields();
    // The key answers the wait on the node window. screen_at(0) is the screen at that wait, since
    // the window is gone once the call returns.
    drive({' '});
    nodelist::find_fido_user(session, "Bo Ek", fields);
    EXPECT_STREQ(form.zone, "2    ");
    EXPECT_STREQ(form.net, "201  ");
    EXPECT_STREQ(form.node, "1    ");
    EXPECT_STREQ(form.point, "0    ");
    EXPECT_STREQ(form.cost, "0    ");
    EXPECT_NE(screen_at(0).find("2:201/1 (Brevora Board, Gavle)"), std::string::npos)
        << screen_at(0);
    EXPECT_EQ(ui::top_window(), nullptr);
}

TEST_F(FindFidoUser, an_unknown_name_or_a_missing_list_leaves_the_fields) {
    DestinationForm form;
    auto fields = form.fields();
    nodelist::find_fido_user(session, "Nobody Here", fields);
    EXPECT_NE(screen_text().find(" Unsuccessful search "), std::string::npos) << screen_text();
    // The unsuccessful search above needed no key, whereas the missing list waits for one. The
    // fields are compared after both, so neither may have touched them.
    ASSERT_TRUE(platform::file_delete(dir.file("FidoUser.LST")));
    drive({' '});
    nodelist::find_fido_user(session, "Bo Ek", fields);
    EXPECT_NE(screen_at(0).find(" No FidoUser.Lst available "), std::string::npos);
    EXPECT_STREQ(form.zone, "     ");
    EXPECT_STREQ(form.point, "9    ");
}

using CheckDestination = NodelistFixture;

TEST_F(CheckDestination, sets_the_cost_in_net_areas_and_respects_nocheck) {
    DestinationForm form;
    // Six bytes copy the closing zero along with the five columns.
    std::memcpy(form.zone, "2    ", 6);
    std::memcpy(form.net, "202  ", 6);
    std::memcpy(form.node, "7    ", 6);
    auto fields = form.fields();
    // Not a net area: nothing.
    area.attr = msgbase::area_echo;
    nodelist::check_destination(session, "7    ", fields);
    EXPECT_STREQ(form.cost, "7    ");
    // An alternate area counts as a net area, so the same call now looks the node up and replaces
    // the 7 with its cost of 0.
    area.attr = msgbase::area_alternate;
    drive({' '});
    nodelist::check_destination(session, "7    ", fields);
    EXPECT_STREQ(form.cost, "0    ");
    EXPECT_NE(screen_at(0).find("2:202/7 (Harbour Line"), std::string::npos) << screen_at(0);
    // An unlisted node costs 0 too; with NOCHECK a typed field is not looked up.
    std::memcpy(form.cost, "5    ", 6);
    session.check = false;
    nodelist::check_destination(session, "7    ", fields);
    EXPECT_STREQ(form.cost, "5    ");
    drive({' '});
    std::memcpy(form.node, "99   ", 6);
    nodelist::check_destination(session, "", fields);
    EXPECT_STREQ(form.cost, "0    ");
    EXPECT_NE(screen_at(0).find("Requested Node not found."), std::string::npos);
}

} // namespace
