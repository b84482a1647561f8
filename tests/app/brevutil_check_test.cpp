// brevutil check on the demo base: quiet and 0 on a sound base, the damage in plain lines
// and 1 on a damaged one, and --repair mends it, keeping copies.
#include "platform/files.h"
#include "platform/process.h"
#include "support/demo_base.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(BrevutilCheck, finds_damage_and_repair_mends_it_keeping_copies) {
    test_support::TempDir dir("check");
    const std::string base = dir.file("base");
    ASSERT_EQ(test_support::make_demo_base(dir.path()), 0);
    auto check = [&](const std::string &args) {
        return platform::run_command(test_support::in_demo_base(base) + "check " + args +
                                     " >out 2>/dev/null </dev/null");
    };
    auto printed = [&] { return platform::read_whole_file(base + "/out").value_or(""); };
    ASSERT_EQ(check(""), 0);
    EXPECT_EQ(printed(), "");

    const std::string headers = base + "/MDATA.003";
    const std::string torn = platform::read_whole_file(headers).value_or("") + "abc";
    ASSERT_TRUE(platform::write_whole_file(headers, torn));
    EXPECT_EQ(check(""), 1);
    EXPECT_NE(printed().find("area #3: ./MDATA.003 ends inside a record"), std::string::npos)
        << printed();
    EXPECT_EQ(check("3"), 1);
    EXPECT_EQ(check("2"), 0);
    EXPECT_EQ(check("--repair"), 0);
    EXPECT_NE(printed().find("Cut the torn last record"), std::string::npos) << printed();
    EXPECT_EQ(platform::read_whole_file(headers + ".BAK"), torn);
    EXPECT_EQ(check(""), 0);
    EXPECT_EQ(check("4096"), 2);
}

} // namespace
