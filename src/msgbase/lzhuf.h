// The LZHUF coder (LZSS over a 4096-byte ring with adaptive Huffman coding of the symbols),
// bit for bit as the 1988 coder that other message readers use. Working memory is taken per
// run and released after it; nothing survives between runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace msgbase {

inline constexpr int lzhuf_ring_size = 4096;
inline constexpr int lzhuf_lookahead = 60;
inline constexpr int lzhuf_threshold = 2;

// Called with the byte count each time it passes the coder's print mark.
using LzhufProgress = void (*)(std::size_t count);

struct LzhufEncoder;
struct LzhufDecoder;
struct LzhufEncoderDeleter {
    void operator()(LzhufEncoder *e) const;
};
struct LzhufDecoderDeleter {
    void operator()(LzhufDecoder *d) const;
};
using LzhufEncoderPtr = std::unique_ptr<LzhufEncoder, LzhufEncoderDeleter>;
using LzhufDecoderPtr = std::unique_ptr<LzhufDecoder, LzhufDecoderDeleter>;

// Working memory for one run; null when the allocation limit or the system refuses.
[[nodiscard]] LzhufEncoderPtr lzhuf_encoder_alloc();
[[nodiscard]] LzhufDecoderPtr lzhuf_decoder_alloc();

// Encodes input into out; the stream's length, or none when it does not fit out.
// progress (may be null) gets the input count every 1024 bytes.
[[nodiscard]] std::optional<std::size_t> lzhuf_encode(LzhufEncoder &encoder,
                                                      std::span<const std::uint8_t> input,
                                                      std::span<std::uint8_t> out,
                                                      LzhufProgress progress);

// Room the decoder needs beyond the length it produces: a last match may run over, and
// matches are copied in 8-byte words.
inline constexpr std::size_t lzhuf_decode_overrun = lzhuf_lookahead + 4;

// Decodes exactly length bytes into out (at least length + lzhuf_decode_overrun bytes; the
// bytes past length are scratch). Bits past the end of stream read as zero. progress (may be
// null) gets the output count every 1023 bytes. False when out is too small.
[[nodiscard]] bool lzhuf_decode(LzhufDecoder &decoder, std::span<const std::uint8_t> stream,
                                std::span<std::uint8_t> out, std::size_t length,
                                LzhufProgress progress);

} // namespace msgbase
