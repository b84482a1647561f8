// The one road of console text: start-up lines, the batch passes, pop-ups without a
// terminal, brevora and brevutil alike. Text arrives as the program makes it (ANSI
// sequences, code page 437); a sink shows it on the screen or prints it as plain text.
// A progress line (the text after the last line feed of a write, when it holds a carriage
// return) is rewritten in place: a sink on a terminal gets it at most every 50 ms, a log
// never gets it, only the lines that stay.
#pragma once

#include "platform/terminal.h"

#include <string>
#include <string_view>

namespace platform {

enum class ProgressLines { dropped, throttled, kept };

struct OutputSink {
    // Handed to every hook as its first argument: what the one who set it runs them over.
    void *context = nullptr;
    void (*write)(void *context, OutputStream stream, std::string_view bytes) = nullptr;
    ProgressLines (*progress)(void *context, OutputStream stream) = nullptr;
};

// The sink in use: the standard one until the screen toolkit or a test sets another.
OutputSink &output_sink();
// Plain text on standard output and error; progress lines only where a stream is a terminal.
[[nodiscard]] OutputSink standard_output_sink();
// The same with everything on the error output, for commands whose standard output
// carries data.
[[nodiscard]] OutputSink error_output_sink();
[[nodiscard]] OutputSink silent_output_sink();

void output(OutputStream stream, std::string_view bytes);
inline void output_out(std::string_view bytes) {
    output(OutputStream::out, bytes);
}
inline void output_err(std::string_view bytes) {
    output(OutputStream::err, bytes);
}
// A line on the error output, the line feed added.
void output_error_line(std::string_view line);
// Shows a progress line held back by the 50 ms limit.
void output_flush();

constexpr int progress_interval_ms = 50;

// The plain-text filter: screen sequences removed, other controls but line feed, carriage
// return and tab dropped, code page 437 as UTF-8. Remote bytes (packet fields, message
// texts) pass through here, so nothing they hold reaches a terminal as a control.
struct PlainFilter {
    int state = 0; // inside an escape sequence: 1 after ESC, 2 in "ESC ["
};
void plain_filter(PlainFilter &filter, std::string_view bytes, std::string &out);
[[nodiscard]] std::string plain_text(std::string_view bytes);
// The filter with one state per stream, shared by every sink that prints plain text, so
// that a sequence cut between two writes is still removed.
[[nodiscard]] std::string plain_text_of(OutputStream stream, std::string_view bytes);

} // namespace platform
