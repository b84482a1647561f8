// The PACKEDUSER lines: each names one user who may change the Packed bit; none by default.
#include "config/config.h"

#include <gtest/gtest.h>

namespace {

TEST(PackedUserKeyword, names_are_collected_and_nobody_is_named_by_default) {
    app::Configuration c;
    ASSERT_EQ(app::parse_configuration("ALIAS Joe Sysop\n", "", c), app::config_ok);
    EXPECT_TRUE(c.settings.packed_users.empty());
    app::Configuration named;
    ASSERT_EQ(app::parse_configuration("PACKEDUSER Joe Sysop\nPACKEDUSER\nPACKEDUSER Ann Point\n",
                                       "", named),
              app::config_ok);
    EXPECT_EQ(named.settings.packed_users, (std::vector<std::string>{"Joe Sysop", "Ann Point"}));
}

} // namespace
