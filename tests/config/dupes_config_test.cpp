// DUPES: how many echo MSGIDs the import remembers.
#include "config/config.h"
#include "platform/files.h"
#include "platform/output.h"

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

} // namespace
