// Long message texts are stored compressed ("Packed"): a length line, the MSGID and REPLY
// values, the LZHUF bit stream and one final byte. Other systems and older copies of the
// program read and write these texts, so the stream is the published coder's, bit for bit.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace msgbase {

// Texts shorter than this are never compressed.
inline constexpr std::size_t packed_min_length = 1024;

// size bytes, then a NUL at data[size] (the buffer may hold spare bytes beyond it).
struct TextBuffer {
    std::unique_ptr<char[]> data;
    std::size_t size = 0;
};

// The stored Packed form of text (the text up to its NUL). Its size is the header's new
// text_length: the caller writes exactly that many bytes at text_offset. None, with nothing
// reported, when the text is shorter than packed_min_length, longer than 65535 bytes, or
// would not shrink enough to be stored in a 16-bit text_length or in the text + 256 bytes
// of output room; none after reporting when memory runs out. The caller keeps the text.
[[nodiscard]] std::optional<TextBuffer> compress_text(std::string_view text);
// The same without progress lines or a word to the user, safe on any thread: for texts
// packed many at a time (the caller tells of a failure, if it must).
[[nodiscard]] std::optional<TextBuffer> compress_text_quietly(std::string_view text);

// The plain text of a stored Packed form, as read_text read it (the text_length bytes from
// text_offset; a NUL in place of the final byte is fine). Skips the length, MSGID and REPLY
// lines; bits past the end of stored read as zero. None after the failure was reported
// through reporter(); the stored text is never changed.
[[nodiscard]] std::optional<TextBuffer> decompress_text(std::string_view stored);
// The same without a word to the user or the console, safe on any thread: for texts
// unpacked many at a time, whose failures are then told by decompress_text.
[[nodiscard]] std::optional<TextBuffer> decompress_text_quietly(std::string_view stored);

// The raw bit stream alone (no framing, no final byte), silently: no progress lines and no
// messages. None only when memory runs out.
[[nodiscard]] std::optional<TextBuffer> lzhuf_compress(std::string_view text);
// length bytes decoded from a raw bit stream; bits past its end read as zero.
[[nodiscard]] std::optional<TextBuffer> lzhuf_decompress(std::string_view stream,
                                                         std::size_t length);

} // namespace msgbase
