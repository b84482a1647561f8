// A reader session on the headless screen over a scratch base of one area, with keys fed
// as the program waits: what the reader's benchmarks share.
#pragma once

#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/terminal_headless.h"
#include "reader/message_view.h"
#include "support/temp_dir.h"
#include "ui/keys.h"
#include "ui/screen.h"

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace bench_reader {

// Keys are handed out only when the program waits (several empty polls in a row), not to
// the viewer's checks for typed-ahead keys, which poll once each. The figures include
// those idle polls, each of which refreshes the screen.
struct Feed {
    int key = 0;
    long given = 0;
    long limit = 0; // then Escape
    int dry = 0;
};
inline Feed feed;

inline void give_key() {
    if (++feed.dry < 8)
        return;
    feed.dry = 0;
    platform::headless::push_key(feed.given++ < feed.limit ? feed.key : ui::key_escape);
}

// A scratch folder for a benchmark's base (ending in "/"), and the headless screen, whose
// waits call idle_hook.
inline std::string start_bench_screen(void (*idle_hook)()) {
    // A fresh folder for each base, all removed when the program ends.
    static std::vector<std::unique_ptr<test_support::TempDir>> scratch;
    scratch.push_back(std::make_unique<test_support::TempDir>("bench"));
    ui::screen_open(platform::headless::start(80, 25, true, false), 80, 25);
    platform::headless::set_idle_hook(idle_hook);
    return scratch.back()->path().empty() ? std::string("./") : scratch.back()->path();
}

struct Base {
    std::string dir;
    msgbase::MessageBaseState state;
    msgbase::LastReadTable lastread;
    msgbase::AreaTable areas;
    msgbase::Identity identity;
    reader::OwnedLineTable lines = reader::make_line_table(10240);
    msgbase::Toggles toggles;
    std::string assoc;
    reader::Session s;

    Base() : dir(start_bench_screen(give_key)) {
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
        s.toggles = &toggles;
        s.pending_assoc_name = &assoc;
    }

    // Writes the area's files directly: building 65,535 messages through the append
    // protocol would take longer than the measurement. Then opens the first message.
    void write_area(int count, const std::string &text_of_each) {
        std::string headers, texts;
        for (int n = 0; n < count; ++n) {
            msgbase::MessageHeader h;
            h.from = "Anna Berg";
            h.to = "All";
            h.subj = "Message " + std::to_string(n + 1);
            h.text_offset = static_cast<std::uint32_t>(texts.size());
            h.text_length = static_cast<std::uint16_t>(text_of_each.size() + 2);
            h.attr2 = msgbase::attr2_treated;
            const msgbase::HeaderRecord r = msgbase::header_encode(h);
            headers.append(reinterpret_cast<const char *>(r.data()), r.size());
            texts += text_of_each;
            texts += '\0';
        }
        texts += '\0';
        (void)platform::write_whole_file(msgbase::header_file_name(dir, 1), headers);
        (void)platform::write_whole_file(msgbase::text_file_name(dir, 1), texts);
        state.message_count = msgbase::count_messages_quietly(dir, 1);
        state.current_message = 1;
        (void)msgbase::read_header(state, false);
    }
};

} // namespace bench_reader
