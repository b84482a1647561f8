// brevutil lzh: the message text coder on standard input and output, as a raw bit stream
// (compress, decompress N) or in the stored Packed framing (pack, unpack).
#include "brevutil/command.h"
#include "msgbase/compression.h"
#include "platform/output.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

namespace app::brevutil {
namespace {

std::string read_stdin() {
    std::string data;
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
        data.append(chunk, n);
    return data;
}

int write_stdout(const msgbase::TextBuffer &b) {
    if (std::fwrite(b.data.get(), 1, b.size, stdout) != b.size || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "brevutil lzh: write error\n");
        return 1;
    }
    return 0;
}

int fail(const char *what) {
    std::fprintf(stderr, "brevutil lzh: %s\n", what);
    return 1;
}

int run_compress(std::string_view input) {
    auto stream = msgbase::lzhuf_compress(input);
    return stream ? write_stdout(*stream) : fail("out of memory");
}

int run_decompress(std::string_view input, const std::string &count) {
    std::size_t length = 0;
    auto [end, ec] = std::from_chars(count.data(), count.data() + count.size(), length);
    if (ec != std::errc() || end != count.data() + count.size() || length > 0xffffff)
        return fail("decompress needs a byte count");
    auto text = msgbase::lzhuf_decompress(input, length);
    return text ? write_stdout(*text) : fail("out of memory");
}

int run_pack(std::string_view input) {
    // A stored text ends at its NUL.
    input = input.substr(0, input.find('\0'));
    if (input.size() < msgbase::packed_min_length)
        return fail("texts under 1024 bytes are never packed");
    auto packed = msgbase::compress_text(input);
    return packed ? write_stdout(*packed) : fail("compression failed");
}

int run_unpack(std::string_view input) {
    auto text = msgbase::decompress_text(input);
    return text ? write_stdout(*text) : 1;
}

// Only the coder's failure lines, which start a new line; progress lines and cursor moves
// would litter a script's error output.
void failures_to_stderr(void *, platform::OutputStream, std::string_view text) {
    if (!text.starts_with('\n'))
        return;
    std::string line = platform::plain_text(text.substr(1));
    std::fwrite(line.data(), 1, line.size(), stderr);
}

platform::ProgressLines no_progress(void *, platform::OutputStream) {
    return platform::ProgressLines::dropped;
}

int run(const Options &, const std::vector<std::string> &args) {
    if (args.empty() || (args[0] == "decompress") != (args.size() == 2) || args.size() > 2) {
        std::fprintf(stderr, "usage: brevutil lzh compress|decompress N|pack|unpack\n");
        return 2;
    }
    // Standard output carries the data: progress lines would corrupt it.
    platform::output_sink() = platform::OutputSink{nullptr, failures_to_stderr, no_progress};
    const std::string &mode = args[0];
    std::string input = read_stdin();
    if (mode == "compress")
        return run_compress(input);
    if (mode == "decompress")
        return run_decompress(input, args[1]);
    if (mode == "pack")
        return run_pack(input);
    if (mode == "unpack")
        return run_unpack(input);
    std::fprintf(stderr, "brevutil lzh: unknown mode '%s'\n", mode.c_str());
    return 2;
}

const Registration reg{
    {"lzh", "compress|decompress N|pack|unpack: message text coder (stdin to stdout)", run}};

} // namespace
} // namespace app::brevutil
