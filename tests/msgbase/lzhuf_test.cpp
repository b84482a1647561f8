// The coder against streams of the 1988 coder, and round trips over texts of every kind.
#include "msgbase/lzhuf.h"

#include "lzhuf_reference.h"
#include "msgbase/compression.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <bit>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace {

using msgbase::lzhuf_compress;
using msgbase::lzhuf_decompress;

// A missing file is reported by name, but an empty string comes back, because a function that
// returns a value cannot use the ASSERT macros to stop the test.
std::string vector_file(const std::string &name) {
    auto data = platform::read_whole_file(std::string(BREVORA_TEST_DATA) + "/lzhuf/" + name);
    EXPECT_TRUE(data) << name;
    return data.value_or("");
}

// The size is passed along because a stream may contain NUL bytes, at which a plain C string would
// end.
std::string as_string(const msgbase::TextBuffer &b) {
    return std::string(b.data.get(), b.size);
}

// Each name stands for a pair of files: the text in .txt and its stream in .lzh.
const char *const vector_names[] = {"msg_1024",    "msg_4097",     "repeat_2049",
                                    "blanks_4096", "random_65000", "tail_2049"};

TEST(Lzhuf, compresses_each_vector_to_the_published_stream) {
    for (const char *name : vector_names) {
        std::string text = vector_file(std::string(name) + ".txt");
        auto stream = lzhuf_compress(text);
        ASSERT_TRUE(stream) << name;
        // Comparing inside EXPECT_TRUE prints only the vector's name on a mismatch, not two long
        // strings of binary data.
        EXPECT_TRUE(as_string(*stream) == vector_file(std::string(name) + ".lzh")) << name;
    }
}

// The stream sits in a buffer of exactly its size, so a read past it is caught.
TEST(Lzhuf, decodes_each_vector_without_reading_past_the_stream) {
    for (const char *name : vector_names) {
        std::string text = vector_file(std::string(name) + ".txt");
        std::string stream = vector_file(std::string(name) + ".lzh");
        std::vector<char> exact(stream.begin(), stream.end());
        // The length of the text has to come from the caller, since the decoder is told how much
        // to produce as an argument.
        auto decoded = lzhuf_decompress(std::string_view(exact.data(), exact.size()), text.size());
        ASSERT_TRUE(decoded) << name;
        EXPECT_TRUE(as_string(*decoded) == text) << name;
    }
}

// The last match may run past the length; the decoder stays within the room it asks for.
TEST(Lzhuf, decodes_into_the_least_room_it_asks_for) {
    // One decoder serves all the vectors, so each lzhuf_decode call must start afresh and not
    // depend on what the call before left in it.
    auto decoder = msgbase::lzhuf_decoder_alloc();
    ASSERT_TRUE(decoder);
    for (const char *name : vector_names) {
        std::string text = vector_file(std::string(name) + ".txt");
        std::string stream = vector_file(std::string(name) + ".lzh");
        auto in = std::span(reinterpret_cast<const std::uint8_t *>(stream.data()), stream.size());
        std::vector<std::uint8_t> out(text.size() + msgbase::lzhuf_decode_overrun);
        ASSERT_TRUE(msgbase::lzhuf_decode(*decoder, in, out, text.size(), nullptr)) << name;
        // Only the first text.size() bytes are the text. What lands in the extra room is not
        // compared.
        EXPECT_TRUE(std::string(out.begin(), out.begin() + static_cast<long>(text.size())) == text)
            << name;
        // One byte less than the least room must be refused before anything can be written past
        // the end.
        out.pop_back();
        EXPECT_FALSE(msgbase::lzhuf_decode(*decoder, in, out, text.size(), nullptr)) << name;
    }
}

TEST(Lzhuf, bytes_after_the_stream_do_not_change_the_text) {
    std::string text = vector_file("msg_4097.txt");
    std::string stream = vector_file("msg_4097.lzh");
    // A stream stored with other bytes behind it must still decode, whether those bytes are all
    // ones or a mixed pattern.
    for (std::string tail : {std::string(1, '\xff'), std::string(9, '\x5a')}) {
        auto decoded = lzhuf_decompress(stream + tail, text.size());
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(as_string(*decoded) == text);
    }
}

// A cut stream decodes as if zero bits followed: never a read outside the buffer.
TEST(Lzhuf, cut_stream_reads_as_zero_bits) {
    std::string text = vector_file("msg_1024.txt");
    std::string stream = vector_file("msg_1024.lzh");
    // Keeping 0 bytes covers an empty stream with a text length that is not zero: the decoder
    // still delivers the full length.
    for (std::size_t keep : {std::size_t{0}, std::size_t{1}, std::size_t{7}, stream.size() / 2}) {
        std::vector<char> cut(stream.begin(), stream.begin() + static_cast<long>(keep));
        auto from_cut = lzhuf_decompress(std::string_view(cut.data(), cut.size()), text.size());
        // Restores the cut part as zeros and adds eight more, so that a decoder that reads on past
        // the old end still finds zero bits. With 0 bytes kept this gives stream.size() + 8 zeros.
        auto padded = stream.substr(0, keep) + std::string(stream.size() - keep + 8, '\0');
        auto from_padded = lzhuf_decompress(padded, text.size());
        ASSERT_TRUE(from_cut && from_padded) << keep;
        EXPECT_TRUE(as_string(*from_cut) == as_string(*from_padded)) << keep;
        EXPECT_EQ(from_cut->size, text.size());
    }
}

// Texts that exercise literals, long matches, wrap-around, tree rebuilds and skewed counts.
std::string make_text(int kind, std::size_t size, unsigned seed) {
    // A fixed seed gives the same text in every run, so a failing case can be repeated.
    std::mt19937 rng(seed);
    std::string s;
    s.reserve(size);
    const std::string words[] = {"the ", "message ", "area ",    "echo ",     "node ",      "\r",
                                 "> ",   "Hello ",   "FidoNet ", "1:234/56 ", "\x01MSGID: "};
    while (s.size() < size) {
        switch (kind) {
        case 0: // message-like prose
            s += words[rng() % std::size(words)];
            break;
        case 1: // noise over all byte values
            s += static_cast<char>(rng() % 256);
            break;
        case 2: // a few symbols, very unequal counts: deep Huffman trees
            // The count of trailing zero bits is 0 about half the time, 1 a quarter, 2 an eighth,
            // so 'a' is about half of the text and 'b' a quarter. Setting bit 15 limits the count
            // to 15, which keeps the letters within 'a' to 'p'.
            s += static_cast<char>('a' + std::countr_zero(rng() | 0x8000u));
            break;
        default: // runs of blanks broken by single bytes
            // The run may be empty, but the single byte after it makes the text grow in each
            // round, so the loop ends.
            s += std::string(rng() % 200, ' ') + static_cast<char>(rng() % 256);
            break;
        }
    }
    // Whole words and runs overshoot the wanted size, so the text is cut to it, if need be in the
    // middle of a word.
    s.resize(size);
    return s;
}

TEST(Lzhuf, round_trips_texts_of_many_sizes_and_kinds) {
    // Neighbouring sizes such as 59, 60, 61 and 4096, 4097 show an error of one at a limit, and 1
    // to 3 cover texts with hardly anything to match.
    const std::size_t sizes[] = {1, 2, 3, 59, 60, 61, 119, 120, 1023, 4096, 4097, 9000, 65000};
    for (int kind = 0; kind < 4; ++kind) {
        for (std::size_t size : sizes) {
            // Size and kind both enter the seed: size 60 of kind 1 uses 421.
            std::string text = make_text(kind, size, static_cast<unsigned>(size * 7 + kind));
            auto stream = lzhuf_compress(text);
            ASSERT_TRUE(stream);
            auto back = lzhuf_decompress(std::string_view(stream->data.get(), stream->size), size);
            ASSERT_TRUE(back);
            EXPECT_TRUE(as_string(*back) == text) << "kind " << kind << " size " << size;
        }
    }
}

// The fast paths (table decoding, word-wide bits, the quicker searches) against the coder
// done the plain way, on texts of every kind and of sizes around the ring's and the
// look-ahead's edges: the same stream, and the same text back from it.
TEST(Lzhuf, matches_the_plain_coder_on_random_texts) {
    std::mt19937 rng(1988);
    for (int round = 0; round < 240; ++round) {
        std::size_t size = round < 40 ? static_cast<std::size_t>(round) * 3 : rng() % 20000;
        if (round % 60 == 59)
            size = 65000;
        int kind = static_cast<int>(rng() % 4);
        std::string text = make_text(kind, size, rng());
        auto in = reinterpret_cast<const std::uint8_t *>(text.data());
        std::vector<std::uint8_t> want;
        lzhuf_reference::encode(in, text.size(), want);
        auto stream = lzhuf_compress(text);
        ASSERT_TRUE(stream);
        ASSERT_TRUE(std::string(want.begin(), want.end()) == as_string(*stream))
            << "kind " << kind << " size " << size;
        auto back = lzhuf_decompress(std::string_view(stream->data.get(), stream->size), size);
        ASSERT_TRUE(back);
        EXPECT_TRUE(as_string(*back) == text) << "kind " << kind << " size " << size;
    }
}

// Texts full of blanks after a first byte below, above or equal to a blank: strings of
// blanks meet the blank strings the ring starts with, in short texts where those stay in
// the window and in long ones past the point where the window drops them; a run of 60
// blanks matches one of them whole.
TEST(Lzhuf, matches_the_plain_coder_on_texts_of_blanks) {
    struct Case {
        char first;
        std::size_t size;
        int longest_run;
    };
    const Case cases[] = {{'\x01', 900, 5}, {'\r', 3000, 70},   {'H', 900, 5},
                          {'H', 3000, 70},  {'~', 5000, 61},    {'\x01', 9000, 61},
                          {' ', 2000, 70},  {'\0', 300, 3},     {'\x1f', 4200, 64},
                          {'!', 4100, 20},  {'\xff', 1500, 60}, {'\r', 50, 2}};
    std::mt19937 rng(60);
    for (const Case &c : cases) {
        std::string text(1, c.first);
        const char others[] = {'\r', 'a', '\x01', '!', '\x1f', 'z'};
        while (text.size() < c.size) {
            text.append(1 + rng() % static_cast<unsigned>(c.longest_run), ' ');
            text += others[rng() % std::size(others)];
        }
        text.resize(c.size);
        auto in = reinterpret_cast<const std::uint8_t *>(text.data());
        std::vector<std::uint8_t> want;
        lzhuf_reference::encode(in, text.size(), want);
        auto stream = lzhuf_compress(text);
        ASSERT_TRUE(stream);
        EXPECT_TRUE(std::string(want.begin(), want.end()) == as_string(*stream))
            << "first " << int(static_cast<unsigned char>(c.first)) << " size " << c.size;
    }
}

// Arbitrary bytes read as a stream: both decoders make the same text of them.
TEST(Lzhuf, decodes_noise_as_the_plain_decoder_does) {
    std::mt19937 rng(4036);
    for (int round = 0; round < 60; ++round) {
        std::string noise = make_text(round % 4, 1 + rng() % 3000, rng());
        std::size_t length = 1 + rng() % 9000;
        std::vector<std::uint8_t> want;
        lzhuf_reference::decode(reinterpret_cast<const std::uint8_t *>(noise.data()), noise.size(),
                                length, want);
        auto got = lzhuf_decompress(noise, length);
        ASSERT_TRUE(got);
        EXPECT_TRUE(std::string(want.begin(), want.end()) == as_string(*got)) << round;
    }
}

TEST(Lzhuf, empty_text_gives_empty_stream) {
    auto stream = lzhuf_compress("");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->size, 0u);
    // A length of 0 needs no stream at all, and the result is an empty buffer, not a failure.
    auto back = lzhuf_decompress("", 0);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->size, 0u);
}

// One encoder for several texts: what an earlier text left in the ring (past a short
// text's end, and in the copy of the ring's first bytes) must not reach the next stream.
// Texts of two letters make the stale bytes match often.
TEST(Lzhuf, an_encoder_used_again_gives_the_stream_of_a_fresh_one) {
    auto encoder = msgbase::lzhuf_encoder_alloc();
    ASSERT_TRUE(encoder);
    std::mt19937 rng(2);
    auto two_letters = [&rng](std::size_t size) {
        std::string t(size, 'a');
        for (char &c : t)
            c = static_cast<char>('a' + rng() % 2);
        return t;
    };
    std::vector<std::uint8_t> out(20000);
    for (int round = 0; round < 40; ++round) {
        std::string before = two_letters(5000);
        ASSERT_TRUE(msgbase::lzhuf_encode(
            *encoder,
            std::span(reinterpret_cast<const std::uint8_t *>(before.data()), before.size()), out,
            nullptr));
        std::string text = two_letters(20 + rng() % 60);
        auto in = reinterpret_cast<const std::uint8_t *>(text.data());
        std::vector<std::uint8_t> want;
        lzhuf_reference::encode(in, text.size(), want);
        auto got = msgbase::lzhuf_encode(*encoder, std::span(in, text.size()), out, nullptr);
        ASSERT_TRUE(got);
        EXPECT_TRUE(std::vector<std::uint8_t>(out.begin(), out.begin() + *got) == want)
            << "round " << round << " size " << text.size();
    }
}

TEST(Lzhuf, encode_refuses_an_output_buffer_too_small) {
    std::string text = vector_file("random_65000.txt");
    auto encoder = msgbase::lzhuf_encoder_alloc();
    ASSERT_TRUE(encoder);
    // Random bytes do not shrink, and their stream needs more room than the text itself. A buffer
    // of the text's size is thus too small, and the encoder must say so instead of writing past
    // it.
    std::vector<std::uint8_t> out(text.size());
    auto in = std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size());
    EXPECT_FALSE(msgbase::lzhuf_encode(*encoder, in, out, nullptr));
}

} // namespace
