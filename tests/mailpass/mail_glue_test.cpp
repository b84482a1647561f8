// The mail passes' settings taken from the program record, and what a pass hands back.
#include "mailpass/mail_glue.h"

#include <gtest/gtest.h>

namespace {

// Fills a program state, has the mail settings made from it, and checks the exchange in both
// directions. The first test follows values out of the state; the second alters the settings as a
// pass could and hands them back, to show which changes return. The states live in memory alone,
// so no folder or message base is read.
TEST(MailSettingsFrom, takes_the_folders_base_addresses_and_limits_of_the_program) {
    app::ProgramState state;
    state.settings.inbound = "in/";
    state.settings.outbound = "out/";
    state.settings.netboard = 2;
    state.settings.badarea = 9;
    state.settings.compress = 4096;
    state.settings.dupes = 500;
    state.settings.domail = 4;
    state.base.current_path = "msg/";
    state.own_addresses = {{2, 250, 1, 0, "fidonet"}, {2, 250, 1, 7, "fidonet"}};
    // Point 7 tells the current address from the first own address, whose point is 0.
    state.identity.current_address = state.own_addresses[1];
    state.area_table.entries.push_back(msgbase::default_area_entry(3));
    state.area_table.problem = "no table";
    const mail::MailSettings s = app::mail_settings_from(state);
    EXPECT_EQ(s.inbound, "in/");
    EXPECT_EQ(s.outbound, "out/");
    EXPECT_EQ(s.message_path, "msg/");
    EXPECT_EQ(s.own_addresses.size(), 2u);
    EXPECT_EQ(s.current_address.point, 7);
    EXPECT_EQ(s.netboard, 2);
    EXPECT_EQ(s.badarea, 9);
    EXPECT_EQ(s.compress, 4096);
    EXPECT_EQ(s.dupes, 500u);
    EXPECT_EQ(s.domail, 4);
    ASSERT_EQ(s.areas.size(), 1u);
    EXPECT_EQ(s.areas_problem, "no table");
}

TEST(MailSettingsBack, keeps_the_address_and_the_raised_netboard_and_nothing_else) {
    app::ProgramState state;
    state.settings.netboard = 0;
    state.settings.inbound = "in/";
    mail::MailSettings s = app::mail_settings_from(state);
    // Raised from 0 to 1, this value returns to the state; the altered inbound folder does not.
    s.netboard = 1;
    s.current_address = {2, 251, 5, 0, "fidonet"};
    s.inbound = "elsewhere/";
    app::mail_settings_back(state, s);
    EXPECT_EQ(state.settings.netboard, 1);
    EXPECT_EQ(state.identity.current_address.net, 251);
    EXPECT_EQ(state.settings.inbound, "in/");
}

} // namespace
