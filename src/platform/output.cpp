// The output road: splitting progress lines from the lines that stay, the 50 ms limit on
// terminals, and the plain-text filter behind every sink that prints to a stream.
#include "platform/output.h"

#include "platform/clock.h"
#include "platform/cp437.h"

#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {

// Gives the slot, 0 for out and 1 for err, in the two-element arrays that keep terminal answers,
// progress lines and filter states apart by stream.
int index_of(OutputStream stream) {
    return stream == OutputStream::err ? 1 : 0;
}

std::FILE *file_of(OutputStream stream) {
    return stream == OutputStream::err ? stderr : stdout;
}

// Flushes after each write: a progress line has no line feed to push it out of a line-buffered
// stream, and text on the two streams keeps its order.
void put(OutputStream stream, std::string_view text) {
    std::FILE *f = file_of(stream);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fflush(f);
}

// Asks isatty once per stream and keeps the answer, so a descriptor redirected later still counts
// as what it was at the first call. -1 marks a stream not asked yet.
bool is_terminal(OutputStream stream) {
    static int known[2] = {-1, -1};
    int &k = known[index_of(stream)];
    if (k < 0)
        k = isatty(stream == OutputStream::err ? 2 : 1) == 1 ? 1 : 0;
    return k == 1;
}

// A progress line printed to a terminal erases what a longer one before it left.
void put_plain(void *, OutputStream stream, std::string_view bytes) {
    std::string text = plain_text_of(stream, bytes);
    // A write that held only escape sequences or dropped controls leaves nothing to print.
    if (text.empty())
        return;
    // The erase sequence goes in after filtering, which would have removed it, and before the
    // carriage return, while the cursor still stands at the end of the new text: "10%\r" is sent
    // as "10%", ESC [ K, "\r".
    if (text.back() == '\r' && is_terminal(stream))
        text.insert(text.size() - 1, "\x1b[K");
    put(stream, text);
}

ProgressLines progress_on_terminals(void *, OutputStream stream) {
    return is_terminal(stream) ? ProgressLines::throttled : ProgressLines::dropped;
}

// Passing err on, not the caller's stream, also selects err's filter state and terminal test.
void put_plain_on_err(void *context, OutputStream, std::string_view bytes) {
    put_plain(context, OutputStream::err, bytes);
}

ProgressLines progress_on_err(void *context, OutputStream) {
    return progress_on_terminals(context, OutputStream::err);
}

void put_nothing(void *, OutputStream, std::string_view) {}

ProgressLines no_progress(void *, OutputStream) {
    return ProgressLines::dropped;
}

// The progress line last shown, and one held back because it came too soon after it.
struct Progress {
    // False until the first progress line, which is therefore shown whatever the clock reads.
    bool shown = false;
    std::uint64_t shown_at = 0;
    std::string held;
};

Progress &progress_of(OutputStream stream) {
    static Progress p[2];
    return p[index_of(stream)];
}

// Shows the line at once or holds it, a newer held line replacing the older. With one shown at
// 1000 ms, lines at 1030 and 1045 are held in turn, and one at 1050 is shown and clears the held
// text.
void show_progress(OutputStream stream, std::string_view line) {
    Progress &p = progress_of(stream);
    std::uint64_t now = clock().milliseconds();
    // The difference is unsigned: a clock reading below shown_at wraps to a huge value, so the
    // line is shown, not held.
    if (p.shown && now - p.shown_at < progress_interval_ms) {
        p.held.assign(line);
        return;
    }
    p.held.clear();
    p.shown = true;
    p.shown_at = now;
    const OutputSink &sink = output_sink();
    sink.write(sink.context, stream, line);
}

// Writes the held line without regard to the interval and leaves shown_at alone, so the next
// progress line is still timed from the last one show_progress let through.
void show_held(OutputStream stream) {
    Progress &p = progress_of(stream);
    if (p.held.empty())
        return;
    std::string line = std::move(p.held);
    p.held.clear();
    const OutputSink &sink = output_sink();
    sink.write(sink.context, stream, line);
}

} // namespace

// Returns a reference to the one sink, so assigning to it replaces the sink for later writes, held
// progress lines included.
OutputSink &output_sink() {
    static OutputSink sink = standard_output_sink();
    return sink;
}

OutputSink standard_output_sink() {
    return OutputSink{nullptr, put_plain, progress_on_terminals};
}

OutputSink error_output_sink() {
    return OutputSink{nullptr, put_plain_on_err, progress_on_err};
}

OutputSink silent_output_sink() {
    return OutputSink{nullptr, put_nothing, no_progress};
}

// Cuts the write after its last line feed. "done\n10%\r" gives "done\n" to stay and "10%\r" as
// progress; "a\r\n" has no carriage return after the line feed and stays whole, as does text with
// neither.
void output(OutputStream stream, std::string_view bytes) {
    std::size_t line_feed = bytes.rfind('\n');
    std::size_t tail_at = line_feed == std::string_view::npos ? 0 : line_feed + 1;
    bool has_progress = bytes.find('\r', tail_at) != std::string_view::npos;
    std::string_view stays = has_progress ? bytes.substr(0, tail_at) : bytes;
    OutputSink &sink = output_sink();
    if (!stays.empty()) {
        // The last count before a line that stays is the one the reader should see.
        show_held(stream);
        sink.write(sink.context, stream, stays);
    }
    if (!has_progress)
        return;
    std::string_view line = bytes.substr(tail_at);
    // The sink decides per stream what becomes of the progress part; a dropped line is not held
    // either, so output_flush will not bring it back.
    switch (sink.progress(sink.context, stream)) {
    case ProgressLines::dropped:
        return;
    case ProgressLines::kept:
        sink.write(sink.context, stream, line);
        return;
    case ProgressLines::throttled:
        show_progress(stream, line);
        return;
    }
}

void output_error_line(std::string_view line) {
    std::string text(line);
    text += '\n';
    output(OutputStream::err, text);
}

void output_flush() {
    show_held(OutputStream::out);
    show_held(OutputStream::err);
}

void plain_filter(PlainFilter &filter, std::string_view bytes, std::string &out) {
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (filter.state == 1) { // ESC and one byte: what the console interpreter swallows
            // The '[' is used up here; in state 2 it would itself be taken for the byte that ends
            // the sequence.
            filter.state = byte == '[' ? 2 : 0;
            continue;
        }
        if (filter.state == 2) {
            // Bytes 0x40 to 0x7E end the sequence and are swallowed with it: in ESC "[1;31mHi" the
            // 'm' returns the state to 0 and only "Hi" is kept.
            if (byte >= 0x40 && byte <= 0x7E)
                filter.state = 0;
            if (byte >= 0x20 && byte <= 0x7E)
                continue;
            // The byte goes on to the tests below, so a line feed that cuts a sequence short is
            // kept and an ESC starts a new one.
            filter.state = 0; // a broken sequence: the byte counts as text
        }
        if (byte == 0x1B)
            filter.state = 1;
        else if (c == '\n' || c == '\r' || c == '\t')
            out.push_back(c);
        else if (byte >= 0x80)
            append_utf8(out, cp437_to_unicode(byte));
        else if (byte >= 0x20 && byte != 0x7F)
            out.push_back(c);
    }
}

std::string plain_text(std::string_view bytes) {
    PlainFilter filter;
    std::string out;
    plain_filter(filter, bytes, out);
    return out;
}

std::string plain_text_of(OutputStream stream, std::string_view bytes) {
    // Kept between calls, one per stream, so a sequence left open on one stream cannot swallow
    // text of the other.
    static PlainFilter filters[2];
    std::string out;
    out.reserve(bytes.size());
    plain_filter(filters[index_of(stream)], bytes, out);
    return out;
}

} // namespace platform
