// The stored Packed framing around the LZHUF coder: the length, MSGID and REPLY lines, the
// bit stream and one final byte; and the messages for every way it can fail.
#include "msgbase/compression.h"

#include "msgbase/lzhuf.h"
#include "msgbase/reporter.h"
#include "platform/memory.h"
#include "platform/output.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace msgbase {
namespace {

// A text_length is 16 bits: neither a text nor its stored form can be longer.
constexpr std::size_t stored_max_length = 0xffff;
// The output buffers of a run have this much room beyond the text.
constexpr std::size_t buffer_spare = 256;
constexpr std::size_t control_value_max = 79;

// The value of a control line ("\x01MSGID:"): at most 79 bytes of what follows its first
// occurrence, cut at a carriage return, without leading and trailing blanks.
std::string_view control_value(std::string_view text, std::string_view tag) {
    std::size_t at = text.find(tag);
    if (at == std::string_view::npos)
        return {};
    std::string_view value = text.substr(at + tag.size(), control_value_max);
    value = value.substr(0, value.find('\r'));
    std::size_t first = value.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    std::size_t last = value.find_last_not_of(' ');
    return value.substr(first, last - first + 1);
}

void console_line(const char *format, std::size_t a, std::size_t b = 0) {
    char line[64];
    int n = std::snprintf(line, sizeof line, format, static_cast<unsigned>(a),
                          static_cast<unsigned>(b));
    if (n > 0)
        platform::output_out(std::string_view(line, static_cast<std::size_t>(n)));
}

void show_compress_progress(std::size_t count) {
    console_line("\r\x1b[1C%u", count);
}
// Each count carries its own place on the screen: a progress line may be held back or
// dropped, and a log gets none of it.
void show_decompress_progress(std::size_t count) {
    console_line("\r\x1b[13;2H%u  ", count);
}

void show_error_and_wait(std::string_view text) {
    report_error(text);
    report_wait();
}

std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}
std::span<std::uint8_t> bytes_of(char *p, std::size_t n) {
    return {reinterpret_cast<std::uint8_t *>(p), n};
}

// Pieces 1 to 3, the stream and the final byte, then a NUL beyond the stored size.
std::optional<TextBuffer> frame_packed(std::string_view text, std::string_view stream, bool loud) {
    char length_line[16];
    int n = std::snprintf(length_line, sizeof length_line, "%01u\r",
                          static_cast<unsigned>(text.size()));
    std::string_view msgid = control_value(text, "\x01MSGID:");
    std::string_view reply = control_value(text, "\x01REPLY:");
    std::size_t prefix = static_cast<std::size_t>(n) + msgid.size() + reply.size() + 2;
    std::size_t size = prefix + stream.size() + 1;
    auto data = platform::try_allocate(size + 1);
    if (!data) {
        if (loud)
            show_error_and_wait(" Can't allocate memory to compress ");
        return std::nullopt;
    }
    char *p = data.get();
    p = std::copy_n(length_line, n, p);
    for (std::string_view piece : {msgid, reply}) {
        p = std::copy(piece.begin(), piece.end(), p);
        *p++ = '\r';
    }
    p = std::copy(stream.begin(), stream.end(), p);
    p[0] = 0; // the final byte
    p[1] = 0;
    return TextBuffer{std::move(data), size};
}

// The uncompressed length at the start of a stored form; 0 when there are no digits, and
// above stored_max_length when it is too long for a text.
std::size_t stored_length(std::string_view stored) {
    std::size_t value = 0;
    for (char c : stored) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<std::size_t>(c - '0');
        if (value > stored_max_length)
            return stored_max_length + 1;
    }
    return value;
}

// Where the bit stream starts, after the third carriage return; none when a NUL or the end
// of the buffer comes first.
std::optional<std::size_t> stream_start(std::string_view stored) {
    std::size_t at = 0;
    for (int line = 0; line < 3; ++line) {
        std::size_t cr = stored.find('\r', at);
        std::size_t nul = stored.find('\0', at);
        if (cr == std::string_view::npos || nul < cr)
            return std::nullopt;
        at = cr + 1;
    }
    return at;
}

} // namespace

namespace {

// Both ways of compressing: the loud one shows its progress and tells the user when memory
// runs out, the quiet one only fails.
std::optional<TextBuffer> pack_text(std::string_view text, bool loud) {
    if (text.size() < packed_min_length || text.size() > stored_max_length)
        return std::nullopt;
    std::size_t capacity = text.size() + buffer_spare;
    auto out = platform::try_allocate(capacity);
    if (!out) {
        if (loud)
            show_error_and_wait(" Can't allocate memory to compress ");
        return std::nullopt;
    }
    auto encoder = lzhuf_encoder_alloc();
    if (!encoder) {
        if (loud)
            platform::output_out("\n\x1b[1CCouldn't allocate encode buffers!\n");
        return std::nullopt;
    }
    if (loud)
        platform::output_out("\x1b[1CCompressing...\n");
    auto stream_size = lzhuf_encode(*encoder, bytes_of(text), bytes_of(out.get(), capacity),
                                    loud ? show_compress_progress : nullptr);
    encoder.reset();
    if (!stream_size)
        return std::nullopt; // larger than the text: kept plain
    if (loud)
        console_line("\r\x1b[1C%u bytes -> %u bytes", text.size(), *stream_size);
    auto packed = frame_packed(text, std::string_view(out.get(), *stream_size), loud);
    if (packed && packed->size > stored_max_length)
        return std::nullopt;
    return packed;
}

} // namespace

std::optional<TextBuffer> compress_text(std::string_view text) {
    return pack_text(text, true);
}

std::optional<TextBuffer> compress_text_quietly(std::string_view text) {
    return pack_text(text, false);
}

namespace {

// Both ways of decompressing: the loud one tells the user each failure and shows its
// progress, the quiet one only fails.
std::optional<TextBuffer> unpack_stored(std::string_view stored, bool loud) {
    std::size_t length = stored_length(stored);
    if (length < packed_min_length || length > stored_max_length) {
        if (loud)
            platform::output_out("\n\x1b[1CError in textsize\n");
        return std::nullopt;
    }
    auto start = stream_start(stored);
    if (!start) {
        if (loud)
            show_error_and_wait(" Grunged msg ");
        return std::nullopt;
    }
    std::size_t capacity = length + buffer_spare;
    auto out = platform::try_allocate(capacity);
    if (!out) {
        if (loud)
            show_error_and_wait(" Can't allocate memory to uncompress ");
        return std::nullopt;
    }
    auto decoder = lzhuf_decoder_alloc();
    if (!decoder) {
        if (loud)
            platform::output_out("\n\x1b[1CCouldn't allocate decode buffers!\n");
        return std::nullopt;
    }
    bool ok = lzhuf_decode(*decoder, bytes_of(stored.substr(*start)), bytes_of(out.get(), capacity),
                           length, loud ? show_decompress_progress : nullptr);
    decoder.reset();
    if (loud)
        platform::output_out("\r\x1b[13;2H                            ");
    if (!ok)
        return std::nullopt;
    out[length] = 0;
    return TextBuffer{std::move(out), length};
}

} // namespace

std::optional<TextBuffer> decompress_text(std::string_view stored) {
    return unpack_stored(stored, true);
}

std::optional<TextBuffer> decompress_text_quietly(std::string_view stored) {
    return unpack_stored(stored, false);
}

std::optional<TextBuffer> lzhuf_compress(std::string_view text) {
    // Room for the worst case: no symbol costs more than three bytes per byte of text.
    std::size_t capacity = text.size() * 3 + buffer_spare;
    auto out = platform::try_allocate(capacity);
    auto encoder = lzhuf_encoder_alloc();
    if (!out || !encoder)
        return std::nullopt;
    auto size = lzhuf_encode(*encoder, bytes_of(text), bytes_of(out.get(), capacity - 1), nullptr);
    if (!size)
        return std::nullopt;
    out[*size] = 0;
    return TextBuffer{std::move(out), *size};
}

std::optional<TextBuffer> lzhuf_decompress(std::string_view stream, std::size_t length) {
    std::size_t capacity = length + buffer_spare;
    auto out = platform::try_allocate(capacity);
    auto decoder = lzhuf_decoder_alloc();
    if (!out || !decoder)
        return std::nullopt;
    if (!lzhuf_decode(*decoder, bytes_of(stream), bytes_of(out.get(), capacity), length, nullptr))
        return std::nullopt;
    out[length] = 0;
    return TextBuffer{std::move(out), length};
}

} // namespace msgbase
