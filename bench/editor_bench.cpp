// What one key costs the mini editor on a 65,000-byte text, drawing on the headless
// screen included: typing a character, typing with the paragraph rewrapped (Scroll
// Lock on), reformatting the whole text as one paragraph, and typing and paging in accented
// words stored in code page 437 and in UTF-8. Each benchmark runs one
// editor session; every iteration is one key given when the editor waits for it.
#include "platform/charset.h"
#include "platform/files.h"
#include "platform/terminal_headless.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "writer/editor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::size_t text_bytes = 65000;

// One paragraph of words of 1 to 9 letters in lines of about 70 characters.
std::string paragraph_text() {
    std::string text;
    std::string line;
    for (int n = 0; text.size() < text_bytes; n = (n + 7) % 9) {
        line += std::string(static_cast<std::size_t>(n + 1), static_cast<char>('a' + n)) + " ";
        if (line.size() > 68) {
            line.pop_back();
            text += line + "\r\n";
            line.clear();
        }
    }
    text.resize(text_bytes);
    return text;
}

struct Run {
    benchmark::State *state = nullptr;
    std::vector<int> keys; // given in turn, one per iteration
    std::size_t next = 0;
    bool started = false;
    bool done = false;
    std::chrono::steady_clock::time_point last;
    std::vector<double> key_ms;
};
Run run;

// The editor waits for a key: the key before this one is finished.
void give_key() {
    if (run.done)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (run.started)
        run.key_ms.push_back(std::chrono::duration<double, std::milli>(now - run.last).count());
    run.started = true;
    if (run.state->KeepRunning()) {
        platform::headless::push_key(run.keys[run.next++ % run.keys.size()]);
        run.last = std::chrono::steady_clock::now();
        return;
    }
    run.done = true;
    platform::headless::push_keys({ui::key_ctrl_a, 'y'}); // leave without saving
}

// The same words with letters beyond ASCII, as UTF-8: " Grüße café naïve ..." in lines of
// about 70 characters, 65,000 bytes.
std::string accented_utf8_text() {
    const char *words[] = {"Grüße", "café", "naïve", "Überfluß", "señor", "déjà", "vu"};
    std::string text;
    std::string line;
    for (int n = 0; text.size() < text_bytes; ++n) {
        line += std::string(words[n % 7]) + " ";
        if (line.size() > 68) {
            line.pop_back();
            text += line + "\r\n";
            line.clear();
        }
    }
    text.resize(text_bytes - 8);
    return text + "\r\nend\r\n";
}

void edit_text(benchmark::State &state, std::vector<int> keys, std::vector<int> first_keys,
               bool scroll_lock, const std::string &text = paragraph_text(),
               const platform::Charset &set = platform::cp437_charset()) {
    char dir[] = "/tmp/brevora-editor-bench-XXXXXX";
    if (!mkdtemp(dir)) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string file = std::string(dir) + "/text.txt";
    if (!platform::write_whole_file(file, text)) {
        state.SkipWithError("no text file");
        return;
    }
    ui::screen_open(platform::headless::start(80, 25));
    ui::set_scroll_lock(scroll_lock);
    writer::EditorSession s;
    s.file_name = file;
    s.text_set = set;
    // The grid the program uses: room for the longest message, so a key pays for its size.
    run = Run{};
    run.state = &state;
    run.keys = std::move(keys);
    for (int k : first_keys)
        platform::headless::push_key(k);
    platform::headless::set_idle_hook(give_key);
    writer::run_editor(s);
    platform::headless::set_idle_hook(nullptr);
    ui::close_pending_popup();
    // The machine is shared: the 99th percentile shows the cost of a key better than the
    // single slowest one, which a scheduler tick (about 4 ms) can make.
    std::sort(run.key_ms.begin(), run.key_ms.end());
    if (!run.key_ms.empty()) {
        state.counters["p99_key_ms"] = run.key_ms[run.key_ms.size() * 99 / 100];
        state.counters["slowest_key_ms"] = run.key_ms.back();
    }
    (void)platform::file_delete(file);
    rmdir(dir);
}

// Insert mode in the middle of the text; the line wraps now and then.
void BM_EditorTypeCharacter(benchmark::State &state) {
    std::vector<int> start(450, ui::key_down);
    edit_text(state, {'x'}, start, false);
}
BENCHMARK(BM_EditorTypeCharacter);

// Typing and paging in the same accented words stored in code page 437 and in UTF-8: a
// text in its own set should cost little more than one in the screen's.
const platform::Charset utf8 = *platform::charset_named("UTF-8");

std::string in_cp437(const std::string &utf8_text) {
    return platform::charset_convert(utf8, platform::cp437_charset(), utf8_text);
}

void BM_EditorTypeAccentedCp437(benchmark::State &state) {
    std::vector<int> start(450, ui::key_down);
    edit_text(state, {ui::character_key(0xFC)}, start, false, in_cp437(accented_utf8_text()));
}
BENCHMARK(BM_EditorTypeAccentedCp437);

void BM_EditorTypeAccentedUtf8(benchmark::State &state) {
    std::vector<int> start(450, ui::key_down);
    edit_text(state, {ui::character_key(0xFC)}, start, false, accented_utf8_text(), utf8);
}
BENCHMARK(BM_EditorTypeAccentedUtf8);

// Page Down through the text's 930 lines, then back to the top.
std::vector<int> paging_keys() {
    std::vector<int> keys(52, ui::key_page_down);
    keys.push_back(ui::key_ctrl_home);
    return keys;
}

void BM_EditorPageAccentedCp437(benchmark::State &state) {
    edit_text(state, paging_keys(), {}, false, in_cp437(accented_utf8_text()));
}
BENCHMARK(BM_EditorPageAccentedCp437);

void BM_EditorPageAccentedUtf8(benchmark::State &state) {
    edit_text(state, paging_keys(), {}, false, accented_utf8_text(), utf8);
}
BENCHMARK(BM_EditorPageAccentedUtf8);

// Scroll Lock on at the start of the one paragraph: every wrap rewraps all that follows.
void BM_EditorTypeWithParagraphRewrap(benchmark::State &state) {
    edit_text(state, {'x', 'y', 'z', ' '}, {}, true);
}
BENCHMARK(BM_EditorTypeWithParagraphRewrap);

// Reformatting the whole text from its first line (Ctrl-Home, then Alt-B).
void BM_EditorReformatParagraph(benchmark::State &state) {
    edit_text(state, {ui::key_ctrl_home, ui::key_f4}, {}, false);
}
BENCHMARK(BM_EditorReformatParagraph);

} // namespace

BENCHMARK_MAIN();
