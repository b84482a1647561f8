// A temporary directory with a configuration and message files, captured console
// streams and pop-ups, and start-up hooks that record what they were asked to do.
#pragma once

#include "app/startup.h"
#include "config/console.h"
#include "msgbase/reporter.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace startup_test {

// Everything written, in order: console text as is, pop-ups and hook calls in brackets.
inline std::string &events() {
    static std::string e;
    return e;
}

inline std::string make_temp_dir() {
    return test_support::scratch_dir("app");
}

inline app::StartupHooks recording_hooks() {
    app::StartupHooks h{};
    h.open_screen = [](void *) { return false; };
    h.install_break = [](void *) {};
    h.load_help = [](void *) {};
    h.detect_mouse = [](void *) { return false; };
    h.screen_size = [](void *) { return app::ScreenSize{132, 43}; };
    h.set_screen_size = [](void *, app::ScreenSize) {};
    h.wait_key = [](void *) { events() += "[wait]"; };
    h.close_pending_popup = [](void *) {};
    h.main_menu = [](void *, app::ProgramState &) { events() += "[menu]"; };
    h.import_mail = [](void *, app::ProgramState &, bool pause) {
        events() += pause ? "[import]" : "[import unattended]";
    };
    h.export_mail = [](void *, app::ProgramState &, bool pause) {
        events() += pause ? "[export]" : "[export unattended]";
    };
    h.close_screen = [](void *) {};
    return h;
}

// Console text as is, progress lines included.
inline platform::OutputSink recording_sink() {
    return platform::OutputSink{
        nullptr, [](void *, platform::OutputStream, std::string_view t) { events() += t; },
        [](void *, platform::OutputStream) { return platform::ProgressLines::kept; }};
}

struct StartupFixture : ::testing::Test {
    std::string dir = make_temp_dir();
    app::ProgramState state;
    app::StartupHooks hooks = recording_hooks();

    void SetUp() override {
        events().clear();
        platform::output_sink() = recording_sink();
        auto &r = msgbase::reporter();
        r.error = [](void *, std::string_view t) { events() += "[error" + std::string(t) + "]"; };
        r.note = [](void *, std::string_view t) { events() += "[note" + std::string(t) + "]"; };
        platform::clock().sleep_one_second = [] { events() += "[sleep]"; };
    }
    void TearDown() override {
        platform::output_sink() = platform::standard_output_sink();
        msgbase::reporter() = msgbase::console_reporter();
        platform::clock() = platform::real_clock();
        platform::set_allocation_limit(0);
        std::filesystem::remove_all(dir);
    }

    // The configuration file, with the message path set to the temporary directory.
    std::string write_config(const std::string &lines) {
        std::string path = dir + "test.cfg";
        EXPECT_TRUE(platform::write_whole_file(path, "PATH " + dir + "\n" + lines));
        return path;
    }
    // An area with `count` empty headers and an empty text file.
    void make_area(unsigned area, unsigned count) {
        char name[16];
        std::snprintf(name, sizeof name, "MDATA.%03x", area);
        ASSERT_TRUE(platform::write_whole_file(dir + name, std::string(count * 190, '\0')));
        std::snprintf(name, sizeof name, "MTEXT.%03x", area);
        ASSERT_TRUE(platform::write_whole_file(dir + name, ""));
    }
    int run(const std::string &config_lines) {
        return app::run_brevora({write_config(config_lines)}, state, hooks);
    }
};

} // namespace startup_test
