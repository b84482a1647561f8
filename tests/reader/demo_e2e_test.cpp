// The real programs in a terminal: brevutil writes the demo, brevora runs on it inside
// tmux; reading, paging and leaving must leave the new pointer in LASTREAD.BBS.
#include "msgbase/lastread.h"
#include "platform/clock.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Tmux {
    std::string socket = "brevora-e2e-" + std::to_string(platform::process_id());
    std::string dir;

    int run(std::vector<std::string> args) const {
        args.insert(args.begin(), {"-L", socket});
        return platform::run_program("tmux", args);
    }
    std::string screen() const {
        const std::string file = dir + "pane.txt";
        if (run({"capture-pane", "-t", "brv", "-b", "shot"}) != 0 ||
            run({"save-buffer", "-b", "shot", file}) != 0)
            return {};
        return platform::read_whole_file(file).value_or("");
    }
    // Waits up to five seconds for text to appear.
    bool wait_for(const std::string &text) const {
        for (int i = 0; i < 100; ++i) {
            if (screen().find(text) != std::string::npos)
                return true;
            platform::clock().sleep_ms(50);
        }
        return false;
    }
    void keys(const std::string &key) const {
        (void)run({"send-keys", "-t", "brv", key});
    }
    ~Tmux() {
        (void)run({"kill-server"});
    }
};

} // namespace

TEST(DemoInTerminal, reads_pages_moves_on_and_saves_the_pointer) {
    if (!platform::find_on_path("tmux"))
        GTEST_SKIP() << "tmux is not installed";
    char tmpl[] = "/tmp/brevora-e2e-XXXXXX";
    const char *d = mkdtemp(tmpl);
    ASSERT_NE(d, nullptr);
    Tmux t;
    t.dir = std::string(d) + "/";
    const std::string bin = BREVORA_BIN_DIR;
    const std::string demo = t.dir + "demo";
    ASSERT_EQ(platform::run_program(bin + "/brevutil", {"demo", demo}), 0);
    ASSERT_EQ(t.run({"new-session", "-d", "-s", "brv", "-x", "80", "-y", "25", "-c", demo,
                     bin + "/brevora"}),
              0);
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys("r"); // area 1, pointer 5: message 6 first
    ASSERT_TRUE(t.wait_for("#6 of 40 in Area #1")) << t.screen();
    t.keys("PageDown"); // a one-page message: on to the next
    ASSERT_TRUE(t.wait_for("#7 of 40 in Area #1")) << t.screen();
    t.keys("Right");
    ASSERT_TRUE(t.wait_for("#8 of 40 in Area #1")) << t.screen();
    t.keys("q");
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys("q");
    for (int i = 0; i < 100 && t.run({"has-session", "-t", "brv"}) == 0; ++i)
        platform::clock().sleep_ms(50);
    msgbase::LastReadTable table;
    ASSERT_TRUE(msgbase::lastread_create(table, 50));
    msgbase::load_lastread(table, demo + "/", 1);
    EXPECT_EQ(msgbase::lastread_get(table, 1), 8);
    EXPECT_EQ(msgbase::lastread_get(table, 3), 180); // untouched
}
