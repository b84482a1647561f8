// What a keypress that changes one pop-up costs the terminal: the renderer sends only
// the changed cells, so an update is a few dozen bytes, not a screen. Bytes written and
// cells sent per update are reported as counters, against a full redraw.
#include "platform/terminal_headless.h"
#include "terminal/terminal_ncurses.h"
#include "ui/screen.h"
#include "ui/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Counting {
    platform::Terminal inner;
    long cells = 0;
};
Counting counting;

void counted_put(int column, int row, const platform::Cell *cells, int count) {
    counting.cells += count;
    counting.inner.put_cells(column, row, cells, count);
}

// The backend with its cells counted on the way.
platform::Terminal count_cells(platform::Terminal t) {
    counting.inner = t;
    counting.cells = 0;
    t.put_cells = counted_put;
    return t;
}

int output_fd() {
    static int fd = [] {
        char name[] = "/tmp/brevora-bench-XXXXXX";
        int f = mkstemp(name);
        unlink(name);
        return f;
    }();
    return fd;
}

long bytes_written() {
    struct stat st {};
    fstat(output_fd(), &st);
    return static_cast<long>(st.st_size);
}

platform::Terminal ncurses_backend() {
    static platform::Terminal t = [] {
        int in = open("/dev/null", O_RDONLY);
        return platform::ncurses_terminal_on(in, output_fd(), "xterm-256color", 80, 25);
    }();
    return t;
}

// A full screen of text under a list pop-up, as the reader's selection lists look.
ui::PopupWindow *draw_scene() {
    ui::screen().text_attribute = 0x17;
    for (int r = 1; r <= 25; ++r)
        static_cast<void>(ui::put_string_at(1, r, std::string(80, static_cast<char>('A' + r))));
    ui::PopupWindow *w = ui::create_window(20, 4, 14, 40);
    ui::set_frame_style(w, 1);
    ui::show_window(w);
    for (int i = 1; i <= 12; ++i)
        ui::window_printf(w, "\n Area %2d  Some echo name here", i);
    w->selected_line = 1;
    ui::highlight_line(w, w->highlight_attr);
    ui::screen_refresh();
    return w;
}

// One Down key in the list: the bar moves one line.
void press_down(ui::PopupWindow *w) {
    ui::highlight_line(w, w->text_attr);
    w->selected_line = w->selected_line % 12 + 1;
    ui::highlight_line(w, w->highlight_attr);
}

void run_updates(benchmark::State &state, platform::Terminal backend, bool full_redraw,
                 bool measure_bytes) {
    ui::screen_open(count_cells(backend), 80, 25);
    ui::PopupWindow *w = draw_scene();
    long bytes_before = measure_bytes ? bytes_written() : 0;
    long cells_before = counting.cells;
    for (auto _ : state) {
        press_down(w);
        if (full_redraw)
            ui::screen_invalidate();
        ui::screen_refresh();
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["cells_per_update"] = static_cast<double>(counting.cells - cells_before) / n;
    if (measure_bytes)
        state.counters["bytes_per_update"] =
            static_cast<double>(bytes_written() - bytes_before) / n;
    ui::close_window(w);
}

void popup_keypress_ncurses(benchmark::State &state) {
    run_updates(state, ncurses_backend(), false, true);
}
// The renderer sends every cell; ncurses compares them again, so mostly the cells differ.
void full_redraw_ncurses(benchmark::State &state) {
    run_updates(state, ncurses_backend(), true, true);
}
void popup_keypress_headless(benchmark::State &state) {
    run_updates(state, platform::headless::start(80, 25), false, false);
}

BENCHMARK(popup_keypress_ncurses);
BENCHMARK(full_redraw_ncurses);
BENCHMARK(popup_keypress_headless);

} // namespace

BENCHMARK_MAIN();
