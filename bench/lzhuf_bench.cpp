// Coder speed in both directions (bytes of text per second), on message texts and on the
// samples timed side by side with the published coder.
#include "lzhuf_reference.h"
#include "msgbase/compression.h"
#include "msgbase/lzhuf.h"
#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/output.h"

#include <benchmark/benchmark.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace {

// A message like those in echo areas: control lines, a greeting, paragraphs of prose
// from a vocabulary of common and BBS words with numbers, and quoted paragraphs.
const char *const words[] = {
    "the",     "of",        "and",      "a",      "to",       "in",     "is",     "you",
    "that",    "it",        "he",       "was",    "for",      "on",     "are",    "as",
    "with",    "his",       "they",     "at",     "be",       "this",   "have",   "from",
    "or",      "one",       "had",      "by",     "word",     "but",    "not",    "what",
    "all",     "were",      "we",       "when",   "your",     "can",    "said",   "there",
    "use",     "an",        "each",     "which",  "she",      "do",     "how",    "their",
    "if",      "will",      "up",       "other",  "about",    "out",    "many",   "then",
    "them",    "these",     "so",       "some",   "her",      "would",  "make",   "like",
    "him",     "into",      "time",     "has",    "look",     "two",    "more",   "write",
    "go",      "see",       "number",   "no",     "way",      "could",  "people", "my",
    "than",    "first",     "water",    "been",   "call",     "who",    "oil",    "its",
    "now",     "find",      "long",     "down",   "day",      "did",    "get",    "come",
    "made",    "may",       "part",     "over",   "new",      "sound",  "take",   "only",
    "little",  "work",      "know",     "place",  "year",     "live",   "me",     "back",
    "give",    "most",      "very",     "after",  "thing",    "our",    "just",   "name",
    "good",    "man",       "think",    "say",    "great",    "where",  "help",   "through",
    "much",    "before",    "line",     "right",  "too",      "mean",   "old",    "any",
    "same",    "tell",      "boy",      "follow", "came",     "want",   "show",   "also",
    "around",  "form",      "three",    "small",  "set",      "put",    "end",    "does",
    "another", "well",      "large",    "must",   "big",      "even",   "such",   "because",
    "turn",    "here",      "why",      "ask",    "went",     "men",    "read",   "need",
    "land",    "different", "home",     "us",     "move",     "try",    "kind",   "hand",
    "picture", "again",     "change",   "off",    "play",     "spell",  "air",    "away",
    "animal",  "house",     "point",    "page",   "letter",   "mother", "answer", "found",
    "study",   "still",     "learn",    "should", "world",    "high",   "every",  "near",
    "sysop",   "node",      "net",      "zone",   "echo",     "mail",   "mailer", "tosser",
    "packet",  "nodelist",  "message",  "area",   "reply",    "quote",  "modem",  "baud",
    "file",    "upload",    "download", "door",   "bulletin", "tear",   "origin", "point"};
// Repeats act as weights: four of the seven entries are full stops, so a sentence ends in one
// about four times in seven.
const char *const endings[] = {".", ".", ".", ",", "!", "?", "."};

// Gives 6 to 17 words. The text depends on the order and number of draws from rng, so an added
// draw or a changed word list alters the samples built from it, and their figures no longer
// compare with earlier ones.
std::string sentence(std::mt19937 &rng) {
    std::string s;
    int n = 6 + static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) {
        // About one word in 25 is a number from 0 to 65535. Upper-casing the first character
        // leaves such a number as it is.
        std::string w =
            rng() % 25 == 0 ? std::to_string(rng() % 65536) : words[rng() % std::size(words)];
        if (i == 0)
            w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        s += (i ? " " : "") + w;
    }
    return s + endings[rng() % std::size(endings)];
}

// Words filled into lines of at most 74 columns, each line with prefix.
std::string paragraph(std::mt19937 &rng, const std::string &prefix) {
    std::string out;
    std::string line = prefix;
    // One to five sentences run on in the same lines; only the end of the paragraph forces a
    // break.
    int sentences = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < sentences; ++i) {
        std::string s = sentence(rng);
        for (std::size_t at = 0; at < s.size();) {
            std::size_t sp = s.find(' ', at);
            // Without a further space, npos is passed on as the length and takes the rest of the
            // sentence, its end mark included.
            std::string w = s.substr(at, sp == std::string::npos ? sp : sp - at);
            at = sp == std::string::npos ? s.size() : sp + 1;
            // The 1 is the space before the word. A line of 69 characters takes a word of 4 (69 +
            // 4 + 1 = 74), while a word of 5 makes 75 and starts a new line.
            if (line.size() + w.size() + 1 > 74) {
                out += line + "\r";
                line = prefix;
            }
            // A line no longer than the prefix holds no word yet, so its first word gets no space
            // before it.
            line += (line.size() > prefix.size() ? " " : "") + w;
        }
    }
    // The last line is still unwritten when the loop ends. The second carriage return makes an
    // empty line, without the prefix even in quoted text.
    return out + line + "\r\r";
}

std::string message_text(std::size_t size) {
    // The fixed seed gives the same text in every run. As the size only decides where the text
    // stops, a shorter message is the beginning of a longer one.
    std::mt19937 rng(2026);
    std::string s = "\x01MSGID: 1:667/730.2 2eb749c1\r\x01REPLY: 2:399/633.1 90f5eb6c\r"
                    "\x01PID: Brevora 0.1\r\x01TZUTC: 0100\rHello Frank,\r\r";
    // About one paragraph in three is quoted.
    while (s.size() < size)
        s += paragraph(rng, rng() % 3 == 0 ? " FG> " : "");
    // The last paragraph usually runs past the size, so the text is cut to the exact length, even
    // inside a word.
    s.resize(size);
    return s;
}

const std::string &generated_text() {
    // Made on the first call and kept, as are the other samples. The benchmarks fetch their sample
    // before the timed loop, so making it is not measured.
    static const std::string text = message_text(65000);
    return text;
}

// The vectors' longest message repeated: its copies lie further apart than the ring, so the
// coder sees the statistics of that one message throughout.
const std::string &vector_text() {
    static const std::string text = [] {
        // If the file cannot be read, the fallback words are repeated instead; the benchmark still
        // runs, but on a far more repetitive text.
        std::string one =
            platform::read_whole_file(std::string(BREVORA_TEST_DATA) + "/lzhuf/msg_4097.txt")
                .value_or("missing vector ");
        std::string t;
        while (t.size() < 65000)
            t += one;
        t.resize(65000);
        return t;
    }();
    return text;
}

// A typical echo message: control lines, prose with some quoting, tear line, origin,
// SEEN-BY and PATH lines.
const std::string &echo_text() {
    static const std::string text = [] {
        // These are the first 3100 bytes of generated_text(), since both come from the same seed.
        std::string t = message_text(3100);
        t += "\r--- Brevora 0.1\r * Origin: The Fido Tavern, Somewhere (2:5020/1042)\r"
             "SEEN-BY: 5020/52 1042 1100 1200 1300 1400 1500 2600 2700 2800 5030/115\r"
             "SEEN-BY: 5030/1111 1234 5040/120 5045/12 5050/17 5051/24 5053/50 5054/1\r"
             "\x01PATH: 5020/1042 52 1100 5030/115\r";
        // The closing lines take about 250 bytes, so this lengthens the text, filling it up to
        // 3500 with carriage returns. Closing lines of more than 400 bytes would be cut here.
        t.resize(3500, '\r');
        return t;
    }();
    return text;
}

// Prose alone: no control lines, no quotes.
const std::string &prose_text() {
    static const std::string text = [] {
        // A seed of its own keeps this text independent of the other samples.
        std::mt19937 rng(61);
        std::string t;
        while (t.size() < 61000)
            t += paragraph(rng, "");
        t.resize(61000);
        return t;
    }();
    return text;
}

// Every paragraph quoted, as in a reply that quotes a long message whole.
const std::string &quoted_text() {
    static const std::string text = [] {
        std::mt19937 rng(65);
        std::string t;
        while (t.size() < 65000)
            t += paragraph(rng, rng() % 2 ? " FG> " : " FG>> ");
        t.resize(65000);
        return t;
    }();
    return text;
}

// Evenly spread bytes offer the coder hardly any repeats or frequent values, so this sample shows
// its speed where nothing can be saved.
const std::string &random_text() {
    static const std::string text = [] {
        std::mt19937 rng(7);
        std::string t(65000, '\0');
        for (char &c : t)
            c = static_cast<char>(rng());
        return t;
    }();
    return text;
}

// Something like a program file: machine words and small integers in records, zero
// padding, addresses that grow, and a table of names.
const std::string &binary_text() {
    static const std::string text = [] {
        std::mt19937 rng(9);
        std::string t;
        // Writes the lowest byte first whatever the machine's own order: 0x08048000 becomes 00 80
        // 04 08. The sample is therefore the same on every platform.
        auto put32 = [&t](std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                t += static_cast<char>(v >> (8 * i));
        };
        std::uint32_t address = 0x08048000;
        while (t.size() < 65000) {
            // Padding, records and names each come up once in six draws; the values 3 to 5 all
            // fall to the default, so half of the pieces are code.
            switch (rng() % 6) {
            case 0:
                t.append(4 + rng() % 60, '\0');
                break;
            case 1: // a record
                // The address grows by 4 to 256 in steps of four, so its upper bytes mostly repeat
                // from one record to the next.
                put32(address += 4 * (1 + rng() % 64));
                put32(rng() % 256);
                // One time in three all bits are set; otherwise the value fits in 16 bits and its
                // upper two bytes are zero.
                put32(rng() % 3 == 0 ? 0xffffffffu : rng() % 65536);
                break;
            case 2: // a name
                t += words[rng() % std::size(words)];
                t += '\0';
                break;
            default: { // code: a few common opcodes with operands
                static const std::uint8_t ops[] = {0x55, 0x89, 0xe5, 0x8b, 0x45, 0x08, 0xc3,
                                                   0x83, 0xec, 0x10, 0xe8, 0x5d, 0x31, 0xc0};
                int n = 4 + static_cast<int>(rng() % 24);
                // Three bytes in four come from the short table and the fourth is random, so the
                // runs look alike without being copies.
                for (int i = 0; i < n; ++i)
                    t += rng() % 4 ? static_cast<char>(ops[rng() % std::size(ops)])
                                   : static_cast<char>(rng());
                break;
            }
            }
        }
        t.resize(65000);
        return t;
    }();
    return text;
}

using Sample = const std::string &(*)();

// A view, not a copy: the string must outlive it and stay unchanged. The size is carried along
// because the binary and random samples can hold NUL bytes.
std::span<const std::uint8_t> bytes_of(const std::string &s) {
    return {reinterpret_cast<const std::uint8_t *>(s.data()), s.size()};
}

void compress(benchmark::State &state, Sample sample) {
    const std::string &text = sample();
    // Encoder and output buffer are made once and reused, so the loop times the coding and not
    // their allocation. For 65,000 bytes of text the buffer has 195,256.
    auto encoder = msgbase::lzhuf_encoder_alloc();
    std::vector<std::uint8_t> out(text.size() * 3 + 256);
    for (auto _ : state) {
        auto size = msgbase::lzhuf_encode(*encoder, bytes_of(text), out, nullptr);
        benchmark::DoNotOptimize(size);
    }
    // Text bytes are counted, not coded ones, in both directions, so the rates of compress and
    // decompress can be compared directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void decompress(benchmark::State &state, Sample sample) {
    const std::string &text = sample();
    // The input is coded once before the loop. It must stay alive until the loop ends, because the
    // span below only points into it.
    auto stream = msgbase::lzhuf_compress(text);
    auto decoder = msgbase::lzhuf_decoder_alloc();
    std::vector<std::uint8_t> out(text.size() + 256);
    auto in = std::span(reinterpret_cast<const std::uint8_t *>(stream->data.get()), stream->size);
    for (auto _ : state) {
        // The decoder is given the length of the text as an argument, so it must be that of the
        // same text the stream was made from.
        bool ok = msgbase::lzhuf_decode(*decoder, in, out, text.size(), nullptr);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The published coder as written, for the side-by-side figures.
void reference_compress(benchmark::State &state, Sample sample) {
    const std::string &text = sample();
    std::vector<std::uint8_t> out;
    // Reserved here, as the reference coder is handed the vector itself; the room equals that of
    // the buffer in compress.
    out.reserve(text.size() * 3 + 256);
    auto in = bytes_of(text);
    for (auto _ : state) {
        lzhuf_reference::encode(in.data(), in.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void reference_decompress(benchmark::State &state, Sample sample) {
    const std::string &text = sample();
    std::vector<std::uint8_t> stream;
    // The reference decoder reads a stream from its own encoder, just as decompress reads one from
    // msgbase, so each pair is timed on what it wrote itself.
    lzhuf_reference::encode(bytes_of(text).data(), text.size(), stream);
    std::vector<std::uint8_t> out;
    out.reserve(text.size() + 256);
    for (auto _ : state) {
        lzhuf_reference::decode(stream.data(), stream.size(), text.size(), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The whole stored-form path as the message base uses it, allocations and framing included.
void pack_and_unpack(benchmark::State &state) {
    const std::string &text = generated_text();
    for (auto _ : state) {
        // A new packed block and a new text are made and freed in every pass, and that is part of
        // the time. The block must live until decompress_text returns, since it reads through a
        // view of it.
        auto packed = msgbase::compress_text(text);
        auto back = msgbase::decompress_text(std::string_view(packed->data.get(), packed->size));
        benchmark::DoNotOptimize(back);
    }
    // The text is counted once although it goes both ways, so this is the rate of whole round
    // trips.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

} // namespace

// The function is passed, not its text, so a sample is only made when a benchmark that uses it
// runs.
BENCHMARK_CAPTURE(compress, generated_message, generated_text);
BENCHMARK_CAPTURE(compress, vector_message, vector_text);
BENCHMARK_CAPTURE(decompress, generated_message, generated_text);
BENCHMARK_CAPTURE(decompress, vector_message, vector_text);
// Setup runs outside the timed loop. The sink is shared by the whole program and is not put back,
// so it stays silent for the benchmarks that follow.
BENCHMARK(pack_and_unpack)->Setup([](const benchmark::State &) {
    platform::output_sink() = platform::silent_output_sink();
});

// Side by side with the published coder: each sample through both, in both directions.
#define LZHUF_SIDE_BY_SIDE(name)                                                                   \
    BENCHMARK_CAPTURE(compress, name, name##_text);                                                \
    BENCHMARK_CAPTURE(reference_compress, name, name##_text);                                      \
    BENCHMARK_CAPTURE(decompress, name, name##_text);                                              \
    BENCHMARK_CAPTURE(reference_decompress, name, name##_text)
// Registers four benchmarks from echo_text, such as compress/echo and reference_compress/echo,
// with the two coders next to each other. At 3500 bytes, any fixed cost per call weighs about 19
// times as much per byte as at 65,000.
LZHUF_SIDE_BY_SIDE(echo);
LZHUF_SIDE_BY_SIDE(prose);
LZHUF_SIDE_BY_SIDE(random);
LZHUF_SIDE_BY_SIDE(binary);
// A new sample needs a function called name_text, as the macro joins that ending to the name it is
// given.
LZHUF_SIDE_BY_SIDE(quoted);

BENCHMARK_MAIN();
