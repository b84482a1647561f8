// Start-up over the demo base: configuration, last-read table, area table, nodelist index
// and the first header, up to the main menu (which returns at once).
#include <benchmark/benchmark.h>

#include <string>

#include "app/startup.h"
#include "demo/demo_base.h"
#include "msgbase/reporter.h"
#include "platform/output.h"
#include "support/temp_dir.h"

namespace {

// The base is written on the first call and kept, as the library may call the benchmark several
// times while it settles the iteration count. A failed write is kept too, as an empty string, and
// not tried again.
const std::string &demo_dir() {
    static std::string dir = [] {
        // Static, so the folder outlives this lambda and is still there when the start-ups read
        // it.
        static const test_support::TempDir scratch("startup-bench");
        std::string out = scratch.path();
        platform::output_sink() = platform::silent_output_sink();
        if (app::write_demo_base(out, {}) < 0)
            out.clear();
        return out;
    }();
    return dir;
}

app::StartupHooks quiet_hooks() {
    app::StartupHooks h{};
    h.open_screen = [](void *) { return false; };
    h.install_break = [](void *) {};
    h.load_help = [](void *) {};
    h.detect_mouse = [](void *) { return false; };
    h.screen_size = [](void *) { return app::ScreenSize{80, 25}; };
    h.set_screen_size = [](void *, app::ScreenSize) {};
    h.wait_key = [](void *) {};
    h.close_pending_popup = [](void *) {};
    h.main_menu = [](void *, app::ProgramState &) {};
    h.import_mail = [](void *, app::ProgramState &, bool) {};
    h.export_mail = [](void *, app::ProgramState &, bool) {};
    h.close_screen = [](void *) {};
    return h;
}

void start_up_on_the_demo_base(benchmark::State &state) {
    // Fetched before the loop, so writing the demo base is not timed.
    const std::string &dir = demo_dir();
    if (dir.empty()) {
        state.SkipWithError("no demo base");
        return;
    }
    platform::output_sink() = platform::silent_output_sink();
    msgbase::reporter().note = [](void *, std::string_view) {};
    msgbase::reporter().error = [](void *, std::string_view) {};
    const app::StartupHooks hooks = quiet_hooks();
    for (auto _ : state) {
        // A new state each round, so none starts with what the round before loaded; building and
        // destroying it is timed too.
        app::ProgramState program;
        // The name is appended without a separator, so dir has to end in a slash.
        if (app::run_brevora({dir + "Brevora.CFG"}, program, hooks) != app::exit_normal) {
            state.SkipWithError("start-up failed");
            return;
        }
    }
}

} // namespace

BENCHMARK(start_up_on_the_demo_base)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
