// Other programs append and rewrite while we read: these tests run them as real processes.
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>

#include "msgbase/new_message.h"
#include "msgbase_fixture.h"
#include "support/stored_message.h"

using namespace msgbase;
using msgbase_test::MsgbaseTest;

namespace {

// The file extension is the area number in three hex digits, so this one gives MDATA.01a and also
// covers a letter in the name.
constexpr std::uint16_t area = 0x1a;
// Fixed so that is_whole can compare the stored date as an exact string.
const platform::LocalTime when{2026, 12, 22, 9, 30, 0};

// Every field of message `id` depends on it, so a torn record cannot pass as whole.
MessageHeader header_for(int writer, int id) {
    MessageHeader h;
    h.from = "Writer " + std::to_string(writer);
    h.to = "Reader " + std::to_string(id);
    h.subj = "Message " + std::to_string(id);
    h.orig_node = static_cast<std::uint16_t>(id);
    // Flipping every other bit gives a second field that is tied to the id but differs from it: id
    // 1 becomes 0x5554.
    h.dest_node = static_cast<std::uint16_t>(id ^ 0x5555);
    h.orig_net = static_cast<std::uint16_t>(writer);
    return h;
}

// Lengths vary with the id: id 39 has 40 lines and id 40 has one, each followed by an End line.
// Every line carries the id, so a piece of another message's text cannot pass unnoticed.
std::string text_for(int id) {
    std::string t;
    for (int i = 0; i <= id % 40; ++i)
        t += "Line " + std::to_string(i) + " of message " + std::to_string(id) + "\r";
    return t + "End " + std::to_string(id) + "\r";
}

int id_of(const MessageHeader &h) {
    return h.orig_node;
}

bool is_whole(const MessageHeader &h) {
    int id = id_of(h);
    // The record is its own key: writer and id are read from it, and the other fields must be what
    // those two give. attr and timesread are left out because readers change them while the test
    // runs. attr2_treated is not set by header_for, so it must come from the append.
    MessageHeader want = header_for(h.orig_net, id);
    return h.from == want.from && h.to == want.to && h.subj == want.subj &&
           h.dest_node == want.dest_node && (h.attr2 & attr2_treated) &&
           h.date == "22 Dec 26  09:30:00";
}

// Appends messages first to first + count - 1 from a child process, while the parent gets the pid
// back at once and has to collect the child later.
pid_t spawn_writer(const std::string &dir, int writer, int first, int count) {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    for (int id = first; id < first + count; ++id) {
        MessageHeader h = header_for(writer, id);
        if (test_support::append_message(dir, area, h, text_for(id), when) < 0)
            _exit(1);
    }
    // Leaves by _exit so that the child does not run the exit handlers or flush the output buffers
    // it copied from the parent.
    _exit(0);
}

bool writer_succeeded(pid_t pid) {
    int status = 0;
    // A child that was killed by a signal counts as failed, not only one that left with a nonzero
    // status.
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Adds to the file fixture a reader's state for the shared area and a read that checks header and
// text against each other. The writers run as separate processes on the same directory, so the two
// sides meet only through the files.
class SharedBaseTest : public MsgbaseTest {
  protected:
    // A fresh state with no count in it. The caller sets message_count before reading, since the
    // number asked for is held against it.
    MessageBaseState base() {
        MessageBaseState s;
        s.current_path = dir;
        s.current_area = area;
        s.current_area_entry = default_area_entry(area);
        return s;
    }
    // Reads message n as the viewer does: header, then text; checks both belong together.
    bool read_whole(MessageBaseState &s, std::uint16_t n) {
        s.current_message = n;
        // The header must be read first, because read_text works on the current header and the
        // expected text is worked out from the id in it.
        if (!read_header(s, false) || !is_whole(s.current_header))
            return false;
        auto text = read_text(s);
        return text && *text == text_for(id_of(s.current_header));
    }
};

TEST_F(SharedBaseTest, reading_and_marking_while_another_process_appends_loses_nothing) {
    const int total = 2000;
    pid_t writer = spawn_writer(dir, 1, 1, total);
    std::mt19937 rng(7);
    std::set<std::uint16_t> marked;
    int failures = 0;
    for (bool running = true; running;) {
        // waitpid with WNOHANG gives 0 while the child still runs. It is asked before the reads,
        // so one more pass is made after the writer has ended and its last messages are tried as
        // well.
        running = waitpid(writer, nullptr, WNOHANG) == 0;
        auto s = base();
        s.message_count = count_messages_quietly(dir, area);
        // Nothing may be stored yet at the start, and the random pick below would then divide by
        // zero.
        if (s.message_count == 0)
            continue;
        std::uint16_t newest = s.message_count;
        auto any = static_cast<std::uint16_t>(rng() % s.message_count + 1);
        failures += read_whole(s, newest) ? 0 : 1;
        // This read has to come after the one of the newest message: it leaves the picked message
        // in current_header, which is the one marked below.
        failures += read_whole(s, any) ? 0 : 1;
        MessageHeader read_marked = s.current_header;
        read_marked.attr |= attr_read;
        read_marked.timesread++;
        (void)change_current_header(s, header_change_between(s.current_header, read_marked));
        marked.insert(any);
    }
    EXPECT_EQ(failures, 0);
    ASSERT_TRUE(platform::file_exists(dir + "MDATA.01a"));
    // The writer has gone; its exit status was collected by the loop above.
    auto s = base();
    s.message_count = count_messages(dir, area);
    ASSERT_EQ(s.message_count, total);
    // An exact size shows that marking and appending left no partial record and no extra one.
    EXPECT_EQ(platform::file_size(dir + "MDATA.01a"), total * header_record_size);
    for (std::uint16_t n = 1; n <= total; ++n) {
        ASSERT_TRUE(read_whole(s, n)) << n;
        // With a single writer that starts at id 1, message number and id must be equal, so a lost
        // or doubled message would shift the rest.
        EXPECT_EQ(id_of(s.current_header), n);
        bool read_mark = (s.current_header.attr & attr_read) != 0;
        EXPECT_EQ(read_mark, marked.count(n) == 1) << n;
    }
}

TEST_F(SharedBaseTest, two_processes_appending_at_once_keep_every_message) {
    pid_t a = spawn_writer(dir, 1, 1, 400);
    // The id ranges, 1 to 400 and 1001 to 1400, do not overlap. How the two writers interleave is
    // left open, so the test asks for 800 different ids and not for an order.
    pid_t b = spawn_writer(dir, 2, 1001, 400);
    ASSERT_TRUE(writer_succeeded(a));
    ASSERT_TRUE(writer_succeeded(b));
    auto s = base();
    s.message_count = count_messages(dir, area);
    ASSERT_EQ(s.message_count, 800);
    std::set<int> ids;
    for (std::uint16_t n = 1; n <= 800; ++n) {
        ASSERT_TRUE(read_whole(s, n)) << n;
        ids.insert(id_of(s.current_header));
    }
    EXPECT_EQ(ids.size(), 800u);
}

namespace {

// Another program rewrites `bytes` at `offset` under a record lock, pausing half way.
pid_t slow_locked_writer(const std::string &name, std::uint64_t offset, const std::string &bytes,
                         int ready_fd) {
    pid_t pid = fork();
    if (pid != 0)
        return pid;
    auto r = platform::file_open(name, platform::Access::read_write, platform::Share::deny_none);
    // The lock covers the whole span before the first byte is written. A reader that respects it
    // has to wait for both halves.
    if (!r.ok() || !platform::file_lock(r.file, offset, bytes.size()))
        _exit(1);
    std::size_t half = bytes.size() / 2;
    bool ok = platform::file_pwrite(r.file, bytes.data(), half, offset) == long(half);
    (void)!write(ready_fd, "r", 1);
    // Holds the lock with one half new and the other half old. The parent was told just before, so
    // its read falls into this gap.
    usleep(100 * 1000);
    ok = ok && platform::file_pwrite(r.file, bytes.data() + half, bytes.size() - half,
                                     offset + half) == long(bytes.size() - half);
    platform::file_unlock(r.file, offset, bytes.size());
    _exit(ok ? 0 : 1);
}

} // namespace

TEST_F(SharedBaseTest, a_record_being_rewritten_elsewhere_is_never_read_half_done) {
    MessageHeader first = header_for(1, 1);
    ASSERT_EQ(test_support::append_message(dir, area, first, text_for(1), when), 1);
    MessageHeader changed = first;
    changed.from = "Someone else entirely";
    changed.attr = 0xffff;
    auto record = header_encode(changed);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t w = slow_locked_writer(header_file_name(dir, area), 0,
                                 std::string(record.begin(), record.end()), ready[1]);
    char c = 0;
    // Blocks until the child has written its first half, so the read below starts on a
    // half-changed record without guessing at timing.
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto s = base();
    s.message_count = 1;
    s.current_message = 1;
    ASSERT_TRUE(read_header(s, false));
    EXPECT_EQ(s.current_header, changed);
    // Collects the child and also confirms that it got its lock and that both writes were
    // complete.
    EXPECT_TRUE(writer_succeeded(w));
}

TEST_F(SharedBaseTest, a_text_being_rewritten_in_place_elsewhere_is_read_whole) {
    MessageHeader first = header_for(1, 1);
    std::string old_text(400, 'o');
    ASSERT_EQ(test_support::append_message(dir, area, first, old_text + "\r", when), 1);
    // Exactly as long as the old text, 401 bytes, so the stored offset and length stay right. The
    // pause comes after 200 bytes, and a torn read would show 200 new letters followed by old
    // ones.
    std::string new_text = std::string(400, 'n') + "\r";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t w = slow_locked_writer(text_file_name(dir, area), 0, new_text, ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    auto s = base();
    s.message_count = 1;
    s.current_message = 1;
    ASSERT_TRUE(read_header(s, false));
    EXPECT_EQ(read_text(s), new_text);
    EXPECT_TRUE(writer_succeeded(w));
}
