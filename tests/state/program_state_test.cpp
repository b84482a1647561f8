// Filling the program record from a configuration: the lists and texts move in, and the
// toggles start from their settings.
#include "config/config.h"
#include "state/program_state.h"

#include <gtest/gtest.h>

namespace {

// Each case's text is added after the same base settings. The first adds a second ALIAS, which
// must not displace "Joe Sysop" from the front of the names, and shows the toggles when nothing
// sets them. BELL works in reverse, turning quiet off, and SKIPDELETED 0 gives the same result as
// leaving the line out.
TEST(ApplyConfiguration, moves_the_lists_in_and_starts_the_toggles_from_the_settings) {
    struct Case {
        const char *text;
        bool always_default_origin, skip_deleted, quiet;
    };
    const Case cases[] = {
        {"ALIAS Joe\n", false, false, true},
        {"USEDEFAULT\nSKIPDELETED 1\nBELL\n", true, true, false},
        {"SKIPDELETED 0\n", false, false, true},
    };
    for (const Case &c : cases) {
        app::Configuration config;
        ASSERT_EQ(app::parse_configuration(std::string("ALIAS Joe Sysop\nADDRESS 2:250/1\n"
                                                       "PATH /bbs/msg/\nORIGIN Home board\n") +
                                               c.text,
                                           "", config),
                  app::config_ok)
            << c.text;
        // A new state and configuration for each case, so that no toggle carries over from the one
        // before.
        app::ProgramState state;
        // The configuration is moved from here on, so every check reads the state.
        app::apply_configuration(state, std::move(config));
        EXPECT_EQ(state.user_names.front(), "Joe Sysop") << c.text;
        // Stops the test before an empty list is indexed on the next line.
        ASSERT_EQ(state.own_addresses.size(), 1u) << c.text;
        EXPECT_EQ(state.own_addresses[0].net, 250) << c.text;
        EXPECT_EQ(state.message_paths, std::vector<std::string>{"/bbs/msg/"}) << c.text;
        EXPECT_EQ(state.default_origin, "Home board") << c.text;
        EXPECT_EQ(state.toggles.always_default_origin, c.always_default_origin) << c.text;
        EXPECT_EQ(state.toggles.skip_deleted, c.skip_deleted) << c.text;
        EXPECT_EQ(state.quiet, c.quiet) << c.text;
    }
}

// The settings are built from the state, not from the configuration, so this follows each value
// through both steps: parsed, moved into the state, then handed on to the area table.
TEST(ApplyConfiguration, the_area_table_gets_the_file_name_tracking_and_identities) {
    app::Configuration config;
    ASSERT_EQ(app::parse_configuration("ALIAS Ann\nADDRESS 2:250/7\nMSGAREAS AREAS.MRB\nNOTRACK\n",
                                       "", config),
              app::config_ok);
    app::ProgramState state;
    app::apply_configuration(state, std::move(config));
    const msgbase::AreaSettings s = app::area_settings(state);
    EXPECT_EQ(s.areas_file, "AREAS.MRB");
    // NOTRACK has no value; the line being there is enough to set the flag.
    EXPECT_TRUE(s.no_track);
    EXPECT_EQ(s.user_names, std::vector<std::string>{"Ann"});
    ASSERT_EQ(s.own_addresses.size(), 1u);
    EXPECT_EQ(s.own_addresses[0].node, 7);
}

} // namespace
