// Files the user may not read or write are failures, not another program holding them:
// they are reported at once instead of being waited for (an append would wait forever).
#include "msgbase/new_message.h"

#include "msgbase_fixture.h"

#include "support/stored_message.h"
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace msgbase;
using msgbase_test::MsgbaseTest;
using msgbase_test::shown;

namespace {

// The child's end of the pipe is global because the sleep hook, which cannot capture, also sends
// through it.
int result_fd = -1;

void send(const std::string &s) {
    (void)!write(result_fd, s.data(), s.size());
}

// Every entry is closed with "|", so the expected strings end in one too, and a run that reported
// nothing gives an empty string.
std::string shown_joined() {
    std::string out;
    for (const auto &line : shown())
        out += line + "|";
    return out;
}

struct Case {
    const char *what;
    const char *file; // made unreadable or read-only
    mode_t file_mode; // its permissions
    mode_t dir_mode;  // the message directory's
    int (*run)(const std::string &dir);
    const char *want;
};

int read_one_header(const std::string &dir) {
    MessageBaseState s;
    s.current_path = dir;
    s.current_area = 1;
    s.current_message = 1;
    // The count is set by hand, so nothing has to read the header file before the call under test
    // does.
    s.message_count = 1;
    return read_header(s, false) ? 0 : -1;
}

int rewrite_one_header(const std::string &dir) {
    MessageBaseState s;
    s.current_path = dir;
    s.current_area = 1;
    s.current_message = 1;
    s.message_count = 1;
    (void)change_current_header(s, header_bits_change(attr_read, 0, 0, 0));
    return 0;
}

int read_one_text(const std::string &dir) {
    MessageBaseState s;
    s.current_path = dir;
    s.current_area = 1;
    // Only the length is filled in, 5 characters and the NUL, so this case does not depend on the
    // header file.
    s.current_header.text_length = 6;
    return read_text(s) ? 0 : -1;
}

int append_one(const std::string &dir) {
    MessageHeader h;
    h.to = "All";
    return test_support::append_message(dir, 1, h, "new\r",
                                        platform::LocalTime{2026, 12, 22, 12, 0, 0});
}

// Area 2 has no files yet, so storing must create them, which a directory of mode 0555 forbids.
// The file mode in that case is an ordinary one.
int append_to_new_area(const std::string &dir) {
    MessageHeader h;
    return test_support::append_message(dir, 2, h, "new\r",
                                        platform::LocalTime{2026, 12, 22, 12, 0, 0});
}

} // namespace

TEST_F(MsgbaseTest, files_the_user_may_not_use_are_reported_at_once) {
    const Case cases[] = {
        {"unreadable headers", "MDATA.001", 0, 0755, read_one_header,
         "error:Can't open msg datafile|"},
        {"read-only headers, rewrite", "MDATA.001", 0444, 0755, rewrite_one_header,
         "error: Cannot open message file... |wait|"},
        {"unreadable texts", "MTEXT.001", 0, 0755, read_one_text, "error: Can't open datafile |"},
        {"read-only headers, append", "MDATA.001", 0444, 0755, append_one,
         "error: Can't open message base |wait|"},
        {"directory without write access, new area", "MDATA.001", 0644, 0555, append_to_new_area,
         "error: Can't open message base |wait|"},
    };
    for (const auto &c : cases) {
        make_area(1, {"text\r"});
        ASSERT_EQ(chmod((dir + c.file).c_str(), c.file_mode), 0);
        ASSERT_EQ(chmod(dir.c_str(), c.dir_mode), 0);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // Each case runs in a child because giving up root cannot be undone, and because a child
        // stuck in a wait can simply be ended.
        pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            result_fd = fds[1];
            // Permissions do not bind the superuser; run the case as nobody.
            if (geteuid() == 0 && setuid(65534) != 0) {
                send("cannot drop privileges");
                // _exit keeps the child from returning into the test runner and running the
                // remaining tests a second time.
                _exit(0);
            }
            shown().clear();
            // The sixth sleep ends the child with a text that matches no expected result, so
            // endless waiting becomes a failed comparison instead of a hang.
            msgbase_test::on_sleep() = [] {
                if (msgbase_test::sleeps() > 5) {
                    send(shown_joined() + "kept waiting");
                    _exit(0);
                }
            };
            (void)c.run(dir);
            send(shown_joined());
            _exit(0);
        }
        // The parent must give up its own write end, or the read loop would never see the end of
        // the data.
        close(fds[1]);
        std::string got;
        char buf[512];
        // The pipe is drained before waitpid, so a child with much to say cannot block on a full
        // pipe while the parent waits for it.
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            got.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        // Back to usable, so the next case (run as any user) can write the files again.
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        ASSERT_EQ(chmod((dir + c.file).c_str(), 0644), 0);
        // Skipping leaves the test at once, so it comes after the permissions are restored and
        // TearDown can delete the directory.
        if (got == "cannot drop privileges")
            GTEST_SKIP() << got;
        EXPECT_EQ(got, c.want) << c.what;
    }
}
