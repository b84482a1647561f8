// brevutil init, areas add and config --check: a new base that the reader and the mail
// passes take as it is, area lines nobody has to work out, and the slips a sysop makes.
#include "config/config.h"
#include "config/config_check.h"
#include "demo/new_base.h"
#include "msgbase/area_table.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::shell_quote;
using test_support::TempDir;

struct Outcome {
    int code = -1;
    std::string out;
    std::string err;
};

// brevutil in `dir` with a HOME of its own, so no user configuration is found.
Outcome brevutil(const TempDir &dir, const std::string &args) {
    const std::string cmd =
        "cd " + shell_quote(dir.path()) + " && HOME=" + shell_quote(dir.path()) + " " +
        shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") + " " + args + " >" +
        shell_quote(dir.file("out.txt")) + " 2>" + shell_quote(dir.file("err.txt")) + " </dev/null";
    Outcome o;
    o.code = platform::run_command(cmd);
    o.out = platform::read_whole_file(dir.file("out.txt")).value_or("");
    o.err = platform::read_whole_file(dir.file("err.txt")).value_or("");
    return o;
}

std::string read(const std::string &path) {
    return platform::read_whole_file(path).value_or("");
}

// What init writes is read by the configuration and area loaders as a working base.
TEST(NewBase, init_writes_a_base_the_loaders_take) {
    TempDir dir("init");
    const Outcome o = brevutil(dir, "init bbs --address 2:250/1.3@fidonet --name 'Jane Doe'");
    ASSERT_EQ(o.code, 0) << o.err;
    const std::string base = dir.file("bbs/");
    for (const char *sub : {"inbound/", "outbound/", "nodelist/"})
        EXPECT_TRUE(platform::dir_exists(base + sub)) << sub;
    EXPECT_EQ(platform::file_size(base + "LASTREAD.BBS").value_or(0), 400u);

    app::Configuration c;
    ASSERT_EQ(app::parse_configuration(read(base + "Brevora.CFG"), "", c), app::config_ok);
    ASSERT_EQ(c.user_names.size(), 1u);
    EXPECT_EQ(c.user_names[0], "Jane Doe");
    EXPECT_EQ(c.settings.user_number, 1);
    ASSERT_EQ(c.own_addresses.size(), 1u);
    EXPECT_EQ(c.own_addresses[0].point, 3);
    EXPECT_EQ(c.own_addresses[0].domain, "fidonet");
    ASSERT_EQ(c.message_paths.size(), 1u);
    EXPECT_EQ(c.message_paths[0], base);
    EXPECT_EQ(c.settings.inbound, base + "inbound/");
    EXPECT_EQ(c.settings.outbound, base + "outbound/");
    EXPECT_EQ(c.settings.log_file, base + "brevora.log");
    EXPECT_EQ(c.settings.netboard, 1);
    EXPECT_EQ(c.settings.badarea, 2);
    EXPECT_TRUE(app::check_configuration_text(read(base + "Brevora.CFG")).empty());

    msgbase::AreaSettings s;
    s.own_addresses = c.own_addresses;
    s.user_names = c.user_names;
    const auto table = msgbase::parse_areas(read(base + "MSGAREAS.MRB"), s);
    ASSERT_EQ(table.entries.size(), 2u);
    EXPECT_EQ(table.entries[0].name, "NETMAIL");
    EXPECT_EQ(table.entries[0].attr, app::area_bits_netmail);
    EXPECT_EQ(table.entries[0].address_index, 1);
    EXPECT_EQ(table.entries[1].name, "LOCAL");
    EXPECT_EQ(table.entries[1].attr, app::area_bits_local);
}

// The mail passes fail without their batch files: the new base has both, and they work.
TEST(NewBase, init_writes_batch_files_the_passes_can_run) {
    TempDir dir("init-batch");
    ASSERT_EQ(brevutil(dir, "init bbs --address 2:250/1.3").code, 0);
    const std::string base = dir.file("bbs/");
    EXPECT_EQ(platform::run_command("sh " + shell_quote(base + "ROUTE.BAT") + " " +
                                    shell_quote(base + "outbound")),
              0);
    if (platform::run_command("command -v zip >/dev/null && command -v unzip >/dev/null") != 0)
        GTEST_SKIP() << "zip or unzip is not installed";
    ASSERT_TRUE(platform::write_whole_file(dir.file("0badcafe.pkt"), "packet bytes"));
    ASSERT_EQ(platform::run_command("cd " + shell_quote(dir.path()) + " && zip -q " +
                                    shell_quote(base + "inbound/0000FFFE.MO0") + " 0badcafe.pkt"),
              0);
    EXPECT_EQ(platform::run_command("sh " + shell_quote(base + "UNARC.BAT") + " 0000FFFE.MO0 " +
                                    shell_quote(base + "inbound")),
              0);
    EXPECT_EQ(read(base + "inbound/0badcafe.pkt"), "packet bytes");
    EXPECT_FALSE(platform::file_exists(base + "inbound/0000FFFE.MO0"));
}

// A write that fails part way (here the configuration, past the file-size limit) takes
// back what the run made, so the next init is not refused.
TEST(NewBase, a_failed_init_leaves_nothing_to_refuse_the_next) {
    TempDir dir("init-limit");
    const std::string cmd = "cd " + shell_quote(dir.path()) +
                            " && trap '' XFSZ && ulimit -f 1 && HOME=" + shell_quote(dir.path()) +
                            " " + shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") +
                            " init bbs >/dev/null 2>&1";
    EXPECT_EQ(platform::run_command("bash -c " + shell_quote(cmd)), 1);
    for (const char *f : {"Brevora.CFG", "MSGAREAS.MRB", "LASTREAD.BBS", "ROUTE.BAT", "UNARC.BAT"})
        EXPECT_FALSE(platform::file_exists(dir.file("bbs/") + f)) << f;
    EXPECT_EQ(brevutil(dir, "init bbs").code, 0);
    EXPECT_TRUE(platform::file_exists(dir.file("bbs/Brevora.CFG")));
}

TEST(NewBase, init_refuses_what_it_cannot_do_and_changes_nothing) {
    TempDir dir("init-bad");
    struct Case {
        const char *args;
        int code;
    };
    const Case cases[] = {
        {"init", 2},
        {"init bbs --address 2:250", 2},
        {"init bbs --name ''", 2},
        {"init bbs --bogus", 2},
    };
    for (const Case &c : cases) {
        const Outcome o = brevutil(dir, c.args);
        EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
        EXPECT_FALSE(platform::file_exists(dir.file("bbs/Brevora.CFG"))) << c.args;
    }
    // A folder name too long for the configuration's folder lines.
    const Outcome long_name = brevutil(dir, "init " + std::string(80, 'x'));
    EXPECT_EQ(long_name.code, 2) << long_name.err;

    // A second init leaves the first base as it was.
    ASSERT_EQ(brevutil(dir, "init bbs --name First").code, 0);
    const std::string before = read(dir.file("bbs/Brevora.CFG"));
    const Outcome again = brevutil(dir, "init bbs --name Second");
    EXPECT_EQ(again.code, 1);
    EXPECT_NE(again.err.find("already holds"), std::string::npos) << again.err;
    EXPECT_EQ(read(dir.file("bbs/Brevora.CFG")), before);
}

// A base in bbs/ with a configured address, areas added through brevutil.
class AreasAdd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(brevutil(dir_, "init bbs --address 2:250/1.3 --name Jane").code, 0);
    }
    Outcome add(const std::string &args) {
        return brevutil(dir_, "--config bbs/Brevora.CFG areas add " + args);
    }
    std::string table_file() const {
        return dir_.file("bbs/MSGAREAS.MRB");
    }
    msgbase::AreaTable table() const {
        msgbase::AreaSettings s;
        s.own_addresses = {{2, 250, 1, 3, ""}};
        return msgbase::parse_areas(read(table_file()), s);
    }
    TempDir dir_{"areas-add"};
};

TEST_F(AreasAdd, works_out_the_bits_number_and_address) {
    struct Case {
        const char *args;
        const char *line;
    };
    const Case cases[] = {
        {"FIDOTEST", "FIDOTEST,32792 0 3 0 0 x,x,x,x,2:250/1.3,\n"},
        {"R50.SYSOP --max 500", "R50.SYSOP,32792 500 4 0 0 x,x,x,x,2:250/1.3,\n"},
        {"'My notes' --local --number 40", "My notes,32780 0 40 0 0 x,x,x,x,,\n"},
        {"NET2 --net --address 2:250/1.3", "NET2,32804 0 5 0 0 x,x,x,x,2:250/1.3,\n"},
    };
    for (const Case &c : cases) {
        const Outcome o = add(c.args);
        EXPECT_EQ(o.code, 0) << c.args << "\n" << o.err;
        EXPECT_EQ(o.out, c.line) << c.args;
        EXPECT_TRUE(read(table_file()).ends_with(c.line)) << c.args;
    }
    const auto t = table();
    ASSERT_EQ(t.entries.size(), 6u);
    EXPECT_EQ(t.entries[2].address_index, 1);
    EXPECT_EQ(t.entries[2].attr, msgbase::area_echo | msgbase::area_public | msgbase::area_comp_ok);
}

TEST_F(AreasAdd, refuses_clashes_and_names_that_break_the_line) {
    ASSERT_EQ(add("FIDOTEST").code, 0);
    const std::string before = read(table_file());
    struct Case {
        const char *args;
        int code;
    };
    const Case cases[] = {
        {"fidotest", 1},                // the same tag in another case
        {"OTHER --number 3", 1},        // a number taken
        {"OTHER --number 4096", 2},     // no such area number
        {"OTHER --address 2:250/9", 1}, // not one of ours
        {"'TWO WORDS'", 2},             // a blank ends a tag in AREA lines
        {"'A,B' --local", 2},           // a comma ends the name
        {"';HIDDEN' --local", 2},       // would read as a comment
        {"", 2},
    };
    for (const Case &c : cases) {
        const Outcome o = add(c.args);
        EXPECT_EQ(o.code, c.code) << c.args << "\n" << o.err;
    }
    EXPECT_EQ(read(table_file()), before);
}

// The line goes after what the BBS wrote: after a last line without its line feed, and
// before nothing past an end-of-file byte, where the reader would never see it.
TEST_F(AreasAdd, appends_after_any_ending_the_table_has) {
    const std::string head = "NETMAIL,32804 0 1 0 0 x,x,x,x,2:250/1.3,\nLOCAL,32780 0 2 0 0";
    for (const char *tail : {"", "\x1a", "\n\x1a"}) {
        ASSERT_TRUE(platform::write_whole_file(table_file(), head + tail));
        ASSERT_EQ(add("FIDOTEST").code, 0) << tail;
        const auto t = table();
        ASSERT_EQ(t.entries.size(), 3u) << tail;
        EXPECT_EQ(t.entries[1].number, 2) << tail;
        EXPECT_EQ(t.entries[2].name, "FIDOTEST") << tail;
        EXPECT_EQ(read(table_file()).find('\x1a'), std::string::npos) << tail;
    }
}

// A write that stops part way (here at the file-size limit) leaves no half line for the BBS.
TEST_F(AreasAdd, a_table_that_cannot_be_written_stays_as_it_was) {
    std::string before = read(table_file());
    before += std::string(1000 - before.size() - 1, ';') + "\n";
    // With the signal ignored, as the programs do, the write fails as on a full disk.
    ASSERT_TRUE(platform::write_whole_file(table_file(), before));
    const std::string cmd = "cd " + shell_quote(dir_.path()) +
                            " && trap '' XFSZ && ulimit -f 1 && HOME=" + shell_quote(dir_.path()) +
                            " " + shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") +
                            " --config bbs/Brevora.CFG areas add FIDOTEST_WITH_A_LONG_TAG" +
                            " >/dev/null 2>" + shell_quote(dir_.file("limit.err"));
    EXPECT_EQ(platform::run_command("bash -c " + shell_quote(cmd)), 1)
        << read(dir_.file("limit.err"));
    EXPECT_NE(read(dir_.file("limit.err")).find("it is as it was"), std::string::npos);
    EXPECT_EQ(read(table_file()), before);
    // Without the limit the same line fits.
    EXPECT_EQ(add("FIDOTEST_WITH_A_LONG_TAG").code, 0);
}

TEST(ConfigCheck, command_exits_1_on_any_problem) {
    TempDir dir("check");
    ASSERT_TRUE(platform::write_whole_file(dir.file("Brevora.CFG"),
                                           "ALIAS Jane\nUSERNUMBER 1\nINBOUND ./in/\n"));
    Outcome o = brevutil(dir, "config --check");
    EXPECT_EQ(o.code, 1);
    EXPECT_NE(o.out.find("Brevora.CFG:3: INBOUND: the folder \"./in/\" does not exist\n"),
              std::string::npos)
        << o.out;
    ASSERT_TRUE(platform::make_directory(dir.file("in/")));
    o = brevutil(dir, "config --check");
    EXPECT_EQ(o.code, 0) << o.out;
    EXPECT_NE(o.out.find("no problems found"), std::string::npos) << o.out;
    EXPECT_EQ(brevutil(dir, "--config missing.cfg config --check").code, 3);
    EXPECT_EQ(brevutil(dir, "config --bogus").code, 2);
}

} // namespace
