// DUPES: how many echo MSGIDs the import remembers, and the demo that turns it on.
#include "app/config.h"
#include "app/demo_base.h"
#include "platform/files.h"
#include "platform/output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigDupes, counts_clamp_and_refuse_a_sign) {
    platform::output_sink() = platform::silent_output_sink();
    struct Case {
        const char *text;
        std::uint32_t want;
    };
    const Case cases[] = {
        {"ALIAS Sysop\n", 0},
        {"DUPES 100000\n", 100000}, // past 16 bits
        {"dupes 0\n", 0},
        {"DUPES -5\n", 0},             // not a huge number by wrapping
        {"DUPES 99999999\n", 1000000}, // held in memory: a ceiling
        {"DUPES\n", 0},
    };
    for (const auto &c : cases) {
        app::Configuration conf;
        ASSERT_EQ(app::parse_configuration(c.text, "", conf), app::config_ok) << c.text;
        EXPECT_EQ(conf.settings.dupes, c.want) << c.text;
    }
    platform::output_sink() = platform::standard_output_sink();
}

TEST(ConfigDupes, the_demo_turns_the_check_on) {
    platform::output_sink() = platform::silent_output_sink();
    test_support::TempDir dir("dupes-demo");
    ASSERT_EQ(app::write_demo_base(dir.path(), {}), 0);
    app::Configuration conf;
    ASSERT_EQ(app::load_configuration(dir.path() + "Brevora.CFG", "", conf), app::config_ok);
    EXPECT_GT(conf.settings.dupes, 0u);
    platform::output_sink() = platform::standard_output_sink();
}

} // namespace
