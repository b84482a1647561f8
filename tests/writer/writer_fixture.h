// A message base in a scratch folder, a writer context over it, a reporter that records
// what the user would have seen, and a clock that stands still.
#pragma once

#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "writer/writer_context.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace writer_test {

// The vector is a function-local static in an inline function, so all translation units share one
// list, and the captureless lambdas below can reach it without a context pointer. It outlives a
// single test, which is why SetUp clears it.
inline std::vector<std::string> &shown() {
    static std::vector<std::string> v;
    return v;
}
// Returned by reference so a test can move time by assigning to it; the clock's now callback reads
// it afresh on each call.
inline std::int64_t &fake_now() {
    static std::int64_t t = 0;
    return t;
}

// Entries keep call order and carry a prefix for their kind: an error with text "disk full" is
// stored as "error:disk full". The fourth callback leaves no trace in the list.
inline msgbase::Reporter recording_reporter() {
    return msgbase::Reporter{
        nullptr, [](void *, std::string_view t) { shown().push_back("error:" + std::string(t)); },
        [](void *, std::string_view t) { shown().push_back("note:" + std::string(t)); },
        [](void *) {}, [](void *) { shown().push_back("wait"); }};
}

struct Stored {
    msgbase::MessageHeader header;
    std::string text; // the bytes before the NUL
};

class WriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The reporter and clock are process-wide, so both are copied before being replaced and
        // TearDown puts them back for later tests.
        saved_reporter = msgbase::reporter();
        saved_clock = platform::clock();
        msgbase::reporter() = recording_reporter();
        shown().clear();
        fake_now() = 1'800'000'000;
        platform::clock().now = [] { return fake_now(); };
        // Local time is fixed separately from fake_now(), so changing fake_now() does not move it.
        platform::clock().local_time = [] { return platform::LocalTime{2026, 12, 24, 9, 5, 7}; };
        platform::clock().sleep_one_second = [] {};
        platform::clock().sleep_ms = [](int) {};
        dir = tmp.path();
        base.current_path = dir;
        // Needs dir to be set already, because it counts the messages stored there.
        use_area(5, 0);
        identity.current_user_name = "Sysop Name";
        identity.current_address = {2, 200, 300, 0, "fidonet"};
        destination_domain = "fidonet";
        default_origin = "Default board";
        c.base = &base;
        c.identity = &identity;
        c.default_origin = &default_origin;
        c.destination_domain = &destination_domain;
        c.pending_reply_id = &pending_reply_id;
        c.pending_assoc_name = &pending_assoc_name;
        c.toggles = &toggles;
        c.work_dir = c.work_home = dir;
    }
    void TearDown() override {
        msgbase::reporter() = saved_reporter;
        platform::clock() = saved_clock;
    }

    // Replaces the whole area entry, so earlier edits to it are lost, and takes message_count from
    // disk. Call it again after writing message files directly to refresh that count.
    void use_area(std::uint16_t number, std::uint16_t attr, std::uint16_t max_msgs = 0) {
        base.current_area = number;
        base.current_area_entry = msgbase::default_area_entry(number);
        base.current_area_entry.name = "TEST.AREA";
        base.current_area_entry.attr = attr;
        base.current_area_entry.max_msgs = max_msgs;
        base.message_count = msgbase::count_messages_quietly(dir, number);
    }
    void write_file(const std::string &name, const std::string &bytes) {
        // The name is appended to dir with no separator. A failed assertion leaves only this
        // helper; the calling test runs on.
        ASSERT_TRUE(platform::write_whole_file(dir + name, bytes));
    }
    [[nodiscard]] std::string file(const std::string &name) const {
        // The marker lets a test tell an unreadable file from an empty one.
        return platform::read_whole_file(dir + name).value_or("<missing>");
    }
    [[nodiscard]] bool exists(const std::string &name) const {
        return platform::file_exists(dir + name);
    }
    // A header as composing leaves it: from us to someone.
    void header_from_to(msgbase::NetAddress from, msgbase::NetAddress to) {
        msgbase::MessageHeader &h = base.current_header;
        h = msgbase::MessageHeader{};
        h.from = "Sysop Name";
        h.to = "Someone Else";
        h.subj = "Hello";
        h.orig_zone = from.zone, h.orig_net = from.net, h.orig_node = from.node;
        h.orig_point = from.point;
        h.dest_zone = to.zone, h.dest_net = to.net, h.dest_node = to.node;
        h.dest_point = to.point;
        h.attr = msgbase::attr_local;
    }
    // Counts on disk rather than returning base.message_count, so a test can compare the two.
    [[nodiscard]] std::uint16_t count() const {
        return msgbase::count_messages_quietly(dir, base.current_area);
    }
    [[nodiscard]] Stored stored(std::uint16_t n) const {
        Stored s;
        const std::string data = file(msgbase::header_file_name("", base.current_area));
        const std::string texts = file(msgbase::text_file_name("", base.current_area));
        // Message numbers start at 1: message 3 begins two records into the header file.
        const std::size_t at = (n - 1u) * msgbase::header_record_size;
        if (data.size() < at + msgbase::header_record_size)
            return s;
        s.header =
            msgbase::header_decode(reinterpret_cast<const unsigned char *>(data.data() + at));
        // substr throws if the offset lies past the end, hence the check; a length that runs too
        // far is merely cut short.
        if (s.header.text_offset < texts.size()) {
            std::string t = texts.substr(s.header.text_offset, s.header.text_length);
            s.text = t.substr(0, t.find('\0'));
        }
        return s;
    }

    test_support::TempDir tmp{"writer"};
    std::string dir;
    msgbase::MessageBaseState base;
    msgbase::Identity identity;
    std::string destination_domain, default_origin, pending_reply_id, pending_assoc_name;
    msgbase::Toggles toggles;
    // These are aliases into toggles, which c also points at, so setting wrap_on in a test changes
    // what the writer context sees.
    bool &wrap_on = toggles.wrap_on, &always_default_origin = toggles.always_default_origin,
         &show_control_lines = toggles.show_control_lines;
    writer::WriterContext c;
    msgbase::Reporter saved_reporter{};
    platform::Clock saved_clock{};
};

} // namespace writer_test
