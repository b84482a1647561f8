// Another program that rewrites one header record under its record lock while a pass of
// ours runs. Armed, it waits for the pass's first header change: then a second process
// takes the record's lock, writes the first half of its new record, tells us, pauses,
// writes the rest and unlocks, so the pass meets a record that is half written and held.
#pragma once

#include "msgbase/header_change.h"
#include "msgbase/message_base.h"
#include "platform/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

struct OtherWriter {
    std::string file;
    std::uint16_t number = 0;
    msgbase::HeaderRecord record{};
    pid_t child = -1;
    bool half_written = false;
};

inline OtherWriter *&armed_other_writer() {
    static OtherWriter *w = nullptr;
    return w;
}

[[noreturn]] inline void other_writer_child(const OtherWriter &w, int tell) {
    auto opened =
        platform::file_open(w.file, platform::Access::read_write, platform::Share::deny_none);
    const std::uint64_t at = std::uint64_t{w.number - 1u} * msgbase::header_record_size;
    constexpr std::size_t half = msgbase::header_record_size / 2;
    bool ok = opened.ok() && platform::file_lock(opened.file, at, msgbase::header_record_size) &&
              platform::file_pwrite(opened.file, w.record.data(), half, at) == long{half};
    const char said = ok ? 'h' : 'x';
    (void)!::write(tell, &said, 1);
    ::usleep(300 * 1000);
    ok = ok && platform::file_pwrite(opened.file, w.record.data() + half,
                                     msgbase::header_record_size - half,
                                     at + half) == long{msgbase::header_record_size - half};
    platform::file_unlock(opened.file, at, msgbase::header_record_size);
    ::_exit(ok ? 0 : 1);
}

inline void other_writer_start() {
    OtherWriter *w = armed_other_writer();
    if (!w || w->child >= 0)
        return;
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return;
    w->child = ::fork();
    if (w->child == 0) {
        ::close(pipe_ends[0]);
        other_writer_child(*w, pipe_ends[1]);
    }
    ::close(pipe_ends[1]);
    char said = 0;
    w->half_written = ::read(pipe_ends[0], &said, 1) == 1 && said == 'h';
    ::close(pipe_ends[0]);
}

// Arms the other program on message `number` of the area with `record` as its new record;
// disarms when it goes out of scope, collecting the process.
struct ArmedOtherWriter {
    OtherWriter w;
    ArmedOtherWriter(const std::string &dir, std::uint16_t area, std::uint16_t number,
                     const msgbase::HeaderRecord &record) {
        w.file = msgbase::header_file_name(dir, area);
        w.number = number;
        w.record = record;
        armed_other_writer() = &w;
        msgbase::header_before_change = other_writer_start;
    }
    ~ArmedOtherWriter() {
        finish();
    }
    // Waits for the other process; whether it met a pass and wrote its whole record.
    bool finish() {
        msgbase::header_before_change = nullptr;
        armed_other_writer() = nullptr;
        if (w.child < 0)
            return false;
        int status = 0;
        const bool ended = ::waitpid(w.child, &status, 0) == w.child;
        w.child = -2;
        return ended && w.half_written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
};

// The record the other program writes: the stored one with another subject and sender,
// bits of its own in attr2, and a byte after the subject's NUL that a whole-record
// rewrite from a decoded copy would lose.
inline msgbase::HeaderRecord other_record(const msgbase::MessageHeader &stored,
                                          std::uint16_t attr2_set) {
    msgbase::MessageHeader h = stored;
    h.subj = "Changed elsewhere";
    h.from = "Other Program";
    h.attr2 |= attr2_set;
    msgbase::HeaderRecord r = msgbase::header_encode(h);
    r[msgbase::field_offset::subj + msgbase::subj_field_size - 2] = 0x7f;
    return r;
}

// What the record must hold afterwards: the other program's whole record plus the change.
inline msgbase::HeaderRecord expected_record(msgbase::HeaderRecord other,
                                             const msgbase::HeaderChange &change) {
    msgbase::header_change_apply(change, other.data());
    return other;
}

// The stored bytes of message `number`.
inline msgbase::HeaderRecord stored_record(const std::string &dir, std::uint16_t area,
                                           std::uint16_t number) {
    msgbase::HeaderRecord r{};
    auto bytes = platform::read_whole_file(msgbase::header_file_name(dir, area));
    const std::size_t at = std::size_t{number - 1u} * msgbase::header_record_size;
    if (bytes && bytes->size() >= at + r.size())
        std::memcpy(r.data(), bytes->data() + at, r.size());
    return r;
}

} // namespace test_support
