// Showing a 64 KB message page by page on the headless screen, the same words in code page
// 437, in UTF-8 and (Cyrillic) in CP866 and UTF-8: a text in its own set should cost little
// more than one in the screen's.
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/terminal_headless.h"
#include "reader/message_view.h"
#include "ui/keys.h"
#include "ui/screen.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// Page Down is handed out only when the viewer waits for a key, then Escape.
struct Feed {
    long given = 0;
    int dry = 0;
};
Feed feed;
constexpr long page_keys = 1 << 20;

void give_key() {
    if (++feed.dry < 8)
        return;
    feed.dry = 0;
    platform::headless::push_key(feed.given++ < page_keys ? ui::key_page_down : ui::key_escape);
}

struct Base {
    std::string dir;
    msgbase::MessageBaseState state;
    msgbase::LastReadTable lastread;
    msgbase::AreaTable areas;
    msgbase::Identity identity;
    reader::OwnedLineTable lines = reader::make_line_table(10240);
    bool flags[4] = {false, false, false, true};
    std::string assoc;
    reader::Session s;

    explicit Base(const std::string &text) {
        char tmpl[] = "/tmp/brevora-bench-XXXXXX";
        const char *d = mkdtemp(tmpl);
        dir = std::string(d ? d : ".") + "/";
        ui::screen_open(platform::headless::start(80, 25, true, false), 80, 25);
        platform::headless::set_idle_hook(give_key);
        platform::output_sink() = platform::silent_output_sink();
        (void)msgbase::lastread_create(lastread, 10);
        state.current_path = dir;
        state.current_area = 1;
        state.current_area_entry.number = 1;
        state.current_area_entry.name = "Bench";
        s.base = &state;
        s.lastread = &lastread;
        s.areas = &areas;
        s.identity = &identity;
        s.line_table = lines.table;
        s.skip_deleted = &flags[0];
        s.show_control_lines = &flags[1];
        s.always_default_origin = &flags[2];
        s.wrap_on = &flags[3];
        s.pending_assoc_name = &assoc;
        msgbase::MessageHeader h;
        h.from = "Anna Berg";
        h.to = "All";
        h.subj = "Bench";
        h.text_length = static_cast<std::uint16_t>(text.size() + 2);
        h.attr2 = msgbase::attr2_treated;
        const msgbase::HeaderRecord r = msgbase::header_encode(h);
        (void)platform::write_whole_file(
            msgbase::header_file_name(dir, 1),
            std::string(reinterpret_cast<const char *>(r.data()), r.size()));
        (void)platform::write_whole_file(msgbase::text_file_name(dir, 1), text + '\0' + '\0');
        state.message_count = msgbase::count_messages_quietly(dir, 1);
        state.current_message = 1;
        (void)msgbase::read_header(state, false);
    }
};

// Words with letters outside ASCII, lines of about 75 characters, 64,000 bytes in UTF-8.
std::string utf8_text(bool cyrillic) {
    const char *latin[] = {"Grüße", "café", "naïve", "Überfluß", "señor", "déjà", "vu"};
    const char *russian[] = {"Привет", "мир", "сообщение", "эхо", "узел", "почта", "Фидо"};
    std::string t = cyrillic ? "\x01"
                               "CHRS: UTF-8 4\r"
                             : "\x01"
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
    Base b(text);
    for (auto _ : state) {
        feed = Feed{};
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
