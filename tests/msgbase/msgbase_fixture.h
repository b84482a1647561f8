// Shared fixture of the message-base tests: a fresh directory, a reporter that records
// what the user would have seen, and a one-second sleep that only counts.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "support/temp_dir.h"

namespace msgbase_test {

// A static inside an inline function is one object for the whole program, so the recorders, the
// fixture and the tests all use the same list. It outlives a test, which is why SetUp empties it.
inline std::vector<std::string> &shown() {
    static std::vector<std::string> v;
    return v;
}
inline int &sleeps() {
    static int n = 0;
    return n;
}
// Run on every injected sleep, so a test can release a file "while we wait".
inline void (*&on_sleep())() {
    // This is a plain function pointer, so a hook cannot capture; whatever it needs has to be
    // static or global.
    static void (*f)() = nullptr;
    return f;
}

// The text follows the prefix directly: " Can't open datafile " is listed as "error: Can't open
// datafile ", while a text without a leading space has none after the colon.
inline msgbase::Reporter recording_reporter() {
    return msgbase::Reporter{
        nullptr, [](void *, std::string_view t) { shown().push_back("error:" + std::string(t)); },
        [](void *, std::string_view t) { shown().push_back("note:" + std::string(t)); },
        [](void *) { shown().push_back("close"); }, [](void *) { shown().push_back("wait"); }};
}

// Console text as "console:" entries, error lines (without their line feed) as "errout:".
inline platform::OutputSink recording_sink() {
    return platform::OutputSink{
        nullptr,
        [](void *, platform::OutputStream s, std::string_view t) {
            // ends_with counts as 1 or 0 in the subtraction, so "bad\n" is cut from 4 to 3
            // characters and an empty text stays empty.
            if (s == platform::OutputStream::err)
                shown().push_back("errout:" +
                                  std::string(t.substr(0, t.size() - t.ends_with('\n'))));
            else
                shown().push_back("console:" + std::string(t));
        },
        [](void *, platform::OutputStream) { return platform::ProgressLines::kept; }};
}

class MsgbaseTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = test_support::scratch_dir("msgbase");
        ASSERT_FALSE(dir.empty());
        // Reporter and clock are saved before they are replaced, because TearDown hands them back
        // to the tests that follow.
        saved_reporter = msgbase::reporter();
        saved_clock = platform::clock();
        msgbase::reporter() = recording_reporter();
        platform::output_sink() = recording_sink();
        // The count rises before the hook runs, so a hook that looks at sleeps() finds the current
        // wait included.
        platform::clock().sleep_one_second = [] {
            ++sleeps();
            if (on_sleep())
                on_sleep()();
        };
        shown().clear();
        sleeps() = 0;
        on_sleep() = nullptr;
    }
    void TearDown() override {
        msgbase::reporter() = saved_reporter;
        platform::output_sink() = platform::standard_output_sink();
        platform::clock() = saved_clock;
        // A test may end with a lowered limit; 0 lifts it, or the next test would inherit the
        // shortage.
        platform::set_allocation_limit(0);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void write_file(const std::string &name, const std::string &bytes) {
        // A failed ASSERT leaves only this helper and the test goes on. Names are appended to dir
        // as it stands, so dir has to end in a separator.
        ASSERT_TRUE(platform::write_whole_file(dir + name, bytes));
    }
    std::string file(const std::string &name) {
        return platform::read_whole_file(dir + name).value_or("<missing>");
    }

    // An area whose texts are given; each header points at its text + NUL + one spare byte.
    void make_area(std::uint16_t area, const std::vector<std::string> &texts,
                   std::uint16_t attr2 = 0) {
        std::string data, text;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            msgbase::MessageHeader h;
            h.from = "From " + std::to_string(i + 1);
            h.to = "To " + std::to_string(i + 1);
            h.subj = "Subject " + std::to_string(i + 1);
            h.attr2 = attr2;
            // For {"one\r", "two\r"} the offsets are 0 and 5 and both lengths are 6: four
            // characters, the NUL and one more byte, which for the first text is the "t" of the
            // second.
            h.text_offset = static_cast<std::uint32_t>(text.size());
            h.text_length = static_cast<std::uint16_t>(texts[i].size() + 2);
            text += texts[i];
            text.push_back('\0');
            auto r = msgbase::header_encode(h);
            data.append(reinterpret_cast<const char *>(r.data()), r.size());
        }
        text.push_back('\x7f'); // the spare byte of the last text
        write_file(msgbase::header_file_name("", area), data);
        write_file(msgbase::text_file_name("", area), text);
    }

    // The message count is taken from the files, so the area must be written first. The current
    // header is not loaded here; read_header has to do that before read_text.
    msgbase::MessageBaseState state_for(std::uint16_t area, std::uint16_t message = 1) {
        msgbase::MessageBaseState s;
        s.current_path = dir;
        s.current_area = area;
        s.current_message = message;
        s.message_count = msgbase::count_messages_quietly(dir, area);
        s.current_area_entry = msgbase::default_area_entry(area);
        return s;
    }

    std::string dir;
    msgbase::Reporter saved_reporter{};
    platform::Clock saved_clock{};
};

} // namespace msgbase_test
