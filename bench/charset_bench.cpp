// Showing a 64 KB message page by page on the headless screen, the same words in code page
// 437, in UTF-8 and (Cyrillic) in CP866 and UTF-8: a text in its own set should cost little
// more than one in the screen's.
#include "platform/charset.h"
#include "reader_session.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using bench_reader::feed;
using bench_reader::Feed;

// Words with letters outside ASCII, lines of about 75 characters, 64,000 bytes in UTF-8.
std::string utf8_text(bool cyrillic) {
    const char *latin[] = {"Grüße", "café", "naïve", "Überfluß", "señor", "déjà", "vu"};
    const char *russian[] = {"Привет", "мир", "сообщение", "эхо", "узел", "почта", "Фидо"};
    std::string t = "\x01"
                    "CHRS: UTF-8 4\r";
    int word = 0;
    while (t.size() < 64000) {
        t += (cyrillic ? russian : latin)[word % 7];
        t += ++word % 11 == 0 ? "\r" : " ";
    }
    return t.substr(0, 64000 - 40) + "\rend\r";
}

std::string in_set(const std::string &utf8, const char *set, const char *chrs) {
    const auto from = platform::charset_named("UTF-8").value();
    const auto to = platform::charset_named(set).value();
    const std::string body = utf8.substr(utf8.find('\r') + 1);
    return std::string(chrs) + platform::charset_convert(from, to, body);
}

void display(benchmark::State &state, const std::string &text) {
    bench_reader::Base b;
    b.write_area(1, text);
    for (auto _ : state) {
        feed = Feed{ui::key_page_down, 0, 1 << 20, 0}; // Page Down, then Escape
        std::uint16_t highest = 0;
        benchmark::DoNotOptimize(reader::view_message(b.s, highest, false));
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}

void BM_display_64k_latin_cp437(benchmark::State &state) {
    display(state, in_set(utf8_text(false), "CP437", ""));
}
void BM_display_64k_latin_utf8(benchmark::State &state) {
    display(state, utf8_text(false));
}
void BM_display_64k_cyrillic_cp866(benchmark::State &state) {
    display(state, in_set(utf8_text(true), "CP866",
                          "\x01"
                          "CHRS: CP866 2\r"));
}
void BM_display_64k_cyrillic_utf8(benchmark::State &state) {
    display(state, utf8_text(true));
}
BENCHMARK(BM_display_64k_latin_cp437)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_display_64k_latin_utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_display_64k_cyrillic_cp866)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_display_64k_cyrillic_utf8)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
