// A regular-expression search of the texts of an area of 65,535 plain messages of about
// 1 KB each, beside `grep -E -c` with the same expression over MTEXT, measured in the same
// run. Only the last message matches, so both read everything.
#include "msgbase/base_search.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Builds one large message area on disk and times two ways to find an expression in its texts: the
// msgbase search, called in this process, and grep, started through a shell. Both benchmarks take
// the area from base(), which writes its files on first use, before the timed loop. Each pass
// checks that the match was found, so an area that was not written shows as an error instead of a
// fast figure.
constexpr int messages = 65535;
constexpr const char *expression = "zebra(finch|dove)e?s? sings";

// The words start at n % 31 and count on, so neighbouring messages differ. The expression can
// match only in the line added when n equals messages.
std::string text_of(int n) {
    std::string t = "\x01MSGID: 2:250/1 " + std::to_string(n) + "\r";
    int word = n % 31;
    while (t.size() < 1050) {
        t += "word" + std::to_string(word++ % 97);
        t += word % 13 == 0 ? "\r" : " ";
    }
    return n == messages ? t + "\rthe zebrafinch sings\r" : t + "\r";
}

struct Base {
    test_support::TempDir dir{"base_search_bench"};
    msgbase::AreaEntry area;

    // Written directly: 65,535 appends under the locking protocol would take minutes.
    Base() {
        area.number = 1;
        std::string headers, texts;
        for (int n = 1; n <= messages; ++n) {
            const std::string one = text_of(n) + '\0';
            msgbase::MessageHeader h;
            h.from = "Anna Berg";
            h.to = "All";
            h.subj = "Message " + std::to_string(n);
            // Taken before the text is appended, so it is the position where this text starts. The
            // length counts the closing NUL.
            h.text_offset = static_cast<std::uint32_t>(texts.size());
            h.text_length = static_cast<std::uint16_t>(one.size());
            const msgbase::HeaderRecord r = msgbase::header_encode(h);
            headers.append(reinterpret_cast<const char *>(r.data()), r.size());
            texts += one;
        }
        (void)platform::write_whole_file(msgbase::header_file_name(dir.path(), 1), headers);
        (void)platform::write_whole_file(msgbase::text_file_name(dir.path(), 1), texts);
    }
};

Base &base() {
    static Base b;
    return b;
}

void regex_search_texts(benchmark::State &st) {
    Base &b = base();
    msgbase::SearchRequest r;
    // The pattern is compiled once, outside the loop, so its cost stays out of the figure.
    r.tests.push_back({msgbase::SearchField::body,
                       *msgbase::compile_pattern(expression, msgbase::PatternKind::regex)});
    for (auto _ : st) {
        std::vector<msgbase::SearchHit> hits;
        (void)msgbase::search_area(b.dir.path(), b.area, r, hits);
        if (hits.size() != 1 || hits[0].number != messages)
            st.SkipWithError("the search did not find the one message");
    }
    st.SetItemsProcessed(st.iterations() * messages);
}

void regex_search_floor_grep(benchmark::State &st) {
    Base &b = base();
    // The shell is there for the redirection, and quoting keeps it from acting on the bar and
    // parentheses of the expression. Starting the programs is part of the time.
    const std::string command =
        std::string("grep -E -c ") + platform::shell_quote(expression) + " " +
        platform::shell_quote(msgbase::text_file_name(b.dir.path(), 1)) + " >/dev/null";
    for (auto _ : st)
        if (platform::run_program("/bin/sh", {"-c", command}) != 0)
            st.SkipWithError("grep did not find the expression");
    st.SetItemsProcessed(st.iterations() * messages);
}

BENCHMARK(regex_search_texts)->Unit(benchmark::kMillisecond);
BENCHMARK(regex_search_floor_grep)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
