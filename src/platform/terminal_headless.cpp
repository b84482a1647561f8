// The headless terminal: cells in memory, input from a script. Tests read back what the
// renderer drew and feed keys and presses.
#include "platform/terminal_headless.h"

#include "platform/charset.h"
#include "platform/cp437.h"
#include "platform/key_codes.h"
#include "platform/terminal_input.h"

#include <deque>

namespace platform::headless {
namespace {

// Polls in a row with an empty script before a test is taken to have forgotten a key.
constexpr int dry_poll_limit = 10000;

// Both grids are row-major and hold width * height cells. start and a delivered resize change the
// size and refill both together, which keeps every index computed from width and height in range.
struct State {
    int width = 80;
    int height = 25;
    bool colours = true;
    bool mouse = true;
    std::vector<Cell> pending; // put but not flushed
    std::vector<Cell> shown;
    int cursor_col = 0;
    int cursor_row = 0;
    int visibility = 1;
    int bells = 0;
    bool suspended = false;
    long cells_sent = 0;
    std::deque<InputEvent> input;
    void (*idle_hook)() = nullptr;
    int dry_polls = 0;
    bool ran_dry = false;
    std::string plain[2];
};

// Terminal holds plain function pointers with no context argument, so its functions and the test
// helpers all meet in this one object, built on first use.
State &state() {
    static State s;
    return s;
}

int width() {
    return state().width;
}
int height() {
    return state().height;
}
bool has_colours() {
    return state().colours;
}
bool has_mouse() {
    return state().mouse;
}
void enable_mouse(bool) {}

// A row off the grid drops the whole call, while columns are checked cell by cell: four cells put
// at column 78 of an 80-column screen keep the first two. Only kept cells add to cells_sent, and
// rewriting a cell counts again.
void put_cells(int column, int row, const Cell *cells, int count) {
    State &s = state();
    if (row < 0 || row >= s.height)
        return;
    for (int i = 0; i < count; ++i) {
        int c = column + i;
        if (c < 0 || c >= s.width)
            continue;
        s.pending[static_cast<std::size_t>(row * s.width + c)] = cells[i];
        ++s.cells_sent;
    }
}

// Stored as given, with no clipping and without waiting for flush.
void set_cursor(int column, int row) {
    state().cursor_col = column;
    state().cursor_row = row;
}
void set_cursor_visibility(int v) {
    state().visibility = v;
}
void flush() {
    // A copy rather than a swap: pending must keep the whole picture, since the next frame may put
    // only a few cells.
    state().shown = state().pending;
}

// The timeout is ignored, so an empty script never makes a test wait in real time.
InputEvent poll(int) {
    State &s = state();
    // The hook runs before the second emptiness check, so an event it pushes is returned by this
    // same poll and the poll does not count as dry.
    if (s.input.empty() && s.idle_hook)
        s.idle_hook();
    if (s.input.empty()) {
        // Polls 1 to 9999 in a row return nothing and the 10000th returns Escape. The count then
        // restarts, but ran_dry stays set until the next start.
        if (++s.dry_polls < dry_poll_limit)
            return {};
        s.ran_dry = true;
        s.dry_polls = 0;
        InputEvent e;
        e.kind = InputKind::key;
        e.key = keys::key_escape; // a test that ran out of keys leaves its screen
        return e;
    }
    s.dry_polls = 0;
    InputEvent e = s.input.front();
    s.input.pop_front();
    // The new size takes effect when the event is delivered, not when it is pushed, so events
    // queued ahead of it are still handled at the old size. Both grids come back blank.
    if (e.kind == InputKind::resize) {
        s.width = e.column;
        s.height = e.row;
        s.pending.assign(static_cast<std::size_t>(s.width * s.height), Cell{});
        s.shown = s.pending;
    }
    return e;
}

void bell() {
    ++state().bells;
}
void write_plain(OutputStream stream, std::string_view text) {
    state().plain[stream == OutputStream::err ? 1 : 0].append(text);
}
void suspend() {
    state().suspended = true;
}
void resume() {
    state().suspended = false;
}
void shutdown() {}

Terminal record(bool interactive) {
    // The function pointers have no defaults and start out null here, so a function added to
    // Terminal must also be assigned below.
    Terminal t{};
    t.interactive = interactive;
    t.width = width;
    t.height = height;
    t.has_colours = has_colours;
    t.has_mouse = has_mouse;
    t.enable_mouse = enable_mouse;
    t.put_cells = put_cells;
    t.set_cursor = set_cursor;
    t.set_cursor_visibility = set_cursor_visibility;
    t.flush = flush;
    t.poll = poll;
    t.bell = bell;
    t.write_plain = write_plain;
    t.suspend = suspend;
    t.resume = resume;
    t.shutdown = shutdown;
    return t;
}

void push(InputEvent e) {
    state().input.push_back(e);
}

} // namespace

Terminal start(int w, int h, bool colours, bool mouse) {
    State &s = state();
    // This also drops the idle hook, queued input and recorded output, so a test sets its hook and
    // pushes its keys after start.
    s = State{};
    s.width = w;
    s.height = h;
    s.colours = colours;
    s.mouse = mouse;
    s.pending.assign(static_cast<std::size_t>(w * h), Cell{});
    s.shown = s.pending;
    return record(true);
}

Terminal start_batch() {
    // Called for its reset alone; the interactive record it returns is discarded.
    static_cast<void>(start(80, 25, false, false));
    return record(false);
}

void push_key(int code) {
    InputEvent e;
    e.kind = InputKind::key;
    e.key = code;
    push(e);
}

void push_keys(std::initializer_list<int> codes) {
    for (int c : codes)
        push_key(c);
}

void push_text(std::string_view text) {
    for (char c : text) {
        // Where char is signed, a byte such as 0xE4 would be negative and pass the test for being
        // below 0x80.
        const auto b = static_cast<unsigned char>(c);
        push_key(b < 0x80 ? b : keys::character_key(cp437_to_unicode(b)));
    }
}

void push_terminal_bytes(std::string_view bytes) {
    while (!bytes.empty()) {
        // With false, nothing waits for more bytes: a lone ESC at the end becomes the Escape key,
        // so an escape sequence must arrive whole in one call.
        DecodedInput d = decode_input(bytes, false);
        if (d.consumed <= 0)
            break;
        // Input that decodes to no event, such as a mouse release, is consumed but not queued.
        if (d.event.kind != InputKind::none)
            push(d.event);
        bytes.remove_prefix(static_cast<std::size_t>(d.consumed));
    }
}

void push_press(int button, int column, int row) {
    InputEvent e;
    e.kind = InputKind::mouse_press;
    e.button = button;
    e.column = column;
    e.row = row;
    push(e);
}

void push_move(int column, int row) {
    InputEvent e;
    e.kind = InputKind::mouse_move;
    e.column = column;
    e.row = row;
    push(e);
}

void push_resize(int w, int h) {
    InputEvent e;
    e.kind = InputKind::resize;
    e.column = w;
    e.row = h;
    push(e);
}

void push_break() {
    InputEvent e;
    e.kind = InputKind::ctrl_break;
    push(e);
}

std::size_t pending_input() {
    return state().input.size();
}
void set_idle_hook(void (*hook)()) {
    state().idle_hook = hook;
}
bool script_ran_dry() {
    return state().ran_dry;
}

Cell cell(int column, int row) {
    const State &s = state();
    // Off the grid the answer is a default cell, a space with attribute 0x07, so row_bytes of a
    // row that does not exist is all spaces.
    if (column < 0 || row < 0 || column >= s.width || row >= s.height)
        return Cell{};
    return s.shown[static_cast<std::size_t>(row * s.width + column)];
}

std::string row_bytes(int row) {
    std::string out;
    for (int c = 0; c < state().width; ++c)
        out += static_cast<char>(cell(c, row).ch);
    return out;
}

// A glyph outside ASCII takes several bytes, so an offset in this string is not a column; in
// row_bytes it is.
std::string row_text(int row) {
    std::string out;
    for (int c = 0; c < state().width; ++c)
        append_cell_utf8(out, cell(c, row));
    return out;
}

std::uint8_t attr_at(int column, int row) {
    return cell(column, row).attr;
}
int cursor_column() {
    return state().cursor_col;
}
int cursor_row() {
    return state().cursor_row;
}
int cursor_visibility() {
    return state().visibility;
}
int bells() {
    return state().bells;
}
std::string plain_output(OutputStream stream) {
    return state().plain[stream == OutputStream::err ? 1 : 0];
}
bool suspended() {
    return state().suspended;
}
long cells_sent() {
    return state().cells_sent;
}

} // namespace platform::headless
