/*
 * Checks the table of last-read numbers, one 16-bit word per area, both in memory and against
 * LASTREAD.BBS. The file holds one record per user, back to back: with 50 areas a record takes 100
 * bytes, and user 3's starts at byte 200. The tests create a table, set pointers, save or load it
 * in the fixture's folder, and then compare bytes or pointers. The last test runs each failing
 * save in a forked child, which reports through its exit status and a pipe.
 */
#include "msgbase/lastread.h"

#include "msgbase_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace msgbase;
using msgbase_test::MsgbaseTest;

namespace {

// The low byte comes first, so bytes 0x34 0x12 give 0x1234. Going through unsigned char keeps a
// byte of 0x80 or more from being sign-extended into the high half. The byte at + 1 must exist.
std::uint16_t word_at(const std::string &s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s[at]) |
                                      static_cast<unsigned char>(s[at + 1]) << 8);
}

} // namespace

TEST(LastRead, untracked_areas_read_zero_and_ignore_setting) {
    LastReadTable t;
    ASSERT_TRUE(lastread_create(t, 5));
    for (std::uint16_t a : {1, 5})
        lastread_set(t, a, 40);
    // These lie just outside 1 to 5 on both sides, and far beyond; setting them must neither store
    // anything nor grow the table.
    for (std::uint16_t a : {0, 6, 4095})
        lastread_set(t, a, 99);
    struct Case {
        std::uint16_t area, want;
    };
    for (auto c : {Case{1, 40}, Case{5, 40}, Case{2, 0}, Case{0, 0}, Case{6, 0}})
        EXPECT_EQ(lastread_get(t, c.area), c.want) << c.area;
    EXPECT_EQ(t.pointers.size(), 5u);
}

TEST(LastRead, no_table_for_zero_areas_or_short_memory) {
    LastReadTable t;
    ASSERT_TRUE(lastread_create(t, 0));
    EXPECT_FALSE(is_tracked(t, 1));
    // Fifty areas need 100 bytes, so a limit of 99 is one byte short.
    platform::set_allocation_limit(99);
    EXPECT_FALSE(lastread_create(t, 50));
    platform::set_allocation_limit(0);
}

TEST_F(MsgbaseTest, saving_writes_only_the_users_record_and_grows_the_file) {
    LastReadTable t;
    ASSERT_TRUE(lastread_create(t, 50));
    lastread_set(t, 7, 0x1234);
    EXPECT_TRUE(save_lastread(t, dir, 3));
    std::string f = file("LASTREAD.BBS");
    ASSERT_EQ(f.size(), 300u);
    EXPECT_EQ(f.substr(0, 200), std::string(200, '\0'));
    // Area 7 of user 3 sits at 200 + (7 - 1) * 2 = 212.
    EXPECT_EQ(word_at(f, 212), 0x1234);

    // Another user's record is left as it is.
    std::string others(400, '\x55');
    // Four records of 100 bytes; saving user 2 may replace bytes 100 to 199 only, and must not
    // shorten the file.
    write_file("LASTREAD.BBS", others);
    EXPECT_TRUE(save_lastread(t, dir, 2));
    f = file("LASTREAD.BBS");
    EXPECT_EQ(f.substr(0, 100), others.substr(0, 100));
    EXPECT_EQ(f.substr(200), others.substr(200));
    EXPECT_EQ(word_at(f, 112), 0x1234);
}

TEST_F(MsgbaseTest, loading_takes_the_users_record) {
    std::string f(300, '\0');
    f[212] = 9;
    f[213] = 1;
    f[100] = 42; // user 2, area 1
    write_file("LASTREAD.BBS", f);
    LastReadTable t;
    ASSERT_TRUE(lastread_create(t, 50));
    // The record holds zero for area 1, so the load has to overwrite this 77. Reading user 2's
    // record by mistake would give 42.
    lastread_set(t, 1, 77);
    load_lastread(t, dir, 3);
    EXPECT_EQ(lastread_get(t, 7), 0x0109);
    EXPECT_EQ(lastread_get(t, 1), 0);
}

TEST_F(MsgbaseTest, loading_keeps_what_the_file_does_not_hold) {
    LastReadTable t;
    ASSERT_TRUE(lastread_create(t, 50));
    for (std::uint16_t a = 1; a <= 50; ++a)
        lastread_set(t, a, 5);
    // User 2's record covers bytes 100 to 199, of which 50 are present: areas 1 to 25 are loaded
    // and 26 onwards keep their 5.
    write_file("LASTREAD.BBS", std::string(150, '\0'));
    load_lastread(t, dir, 3); // record starts at 200: nothing there
    EXPECT_EQ(lastread_get(t, 1), 5);
    load_lastread(t, dir, 2); // 50 of the 100 bytes are there
    EXPECT_EQ(lastread_get(t, 25), 0);
    EXPECT_EQ(lastread_get(t, 26), 5);
    ASSERT_TRUE(platform::file_delete(dir + "LASTREAD.BBS"));
    load_lastread(t, dir, 1);
    EXPECT_EQ(lastread_get(t, 26), 5);
}

// A file ending inside a word gives that word its low byte and keeps its high byte.
TEST_F(MsgbaseTest, loading_a_record_cut_at_an_odd_byte_keeps_the_half_word) {
    LastReadTable t;
    ASSERT_TRUE(lastread_create(t, 50));
    for (std::uint16_t a = 1; a <= 50; ++a)
        lastread_set(t, a, 0x1234);
    std::string f(100 + 5, '\0'); // user 2's record: two words and one byte
    f[100] = 7;
    f[102] = 8;
    f[104] = 9;
    write_file("LASTREAD.BBS", f);
    load_lastread(t, dir, 2);
    EXPECT_EQ(lastread_get(t, 1), 7);
    EXPECT_EQ(lastread_get(t, 2), 8);
    EXPECT_EQ(lastread_get(t, 3), 0x1209);
    EXPECT_EQ(lastread_get(t, 4), 0x1234);
}

TEST_F(MsgbaseTest, nothing_happens_without_tracked_areas) {
    LastReadTable t;
    // A table that was never created tracks no areas; saving it counts as success and makes no
    // file.
    EXPECT_TRUE(save_lastread(t, dir, 1));
    EXPECT_FALSE(platform::file_exists(dir + "LASTREAD.BBS"));
}

// The file is replaced whole: a write that fails anywhere (no folder, a file-size limit,
// a folder the user may not write) leaves the old file as it was, never an empty one, and
// says so.
TEST_F(MsgbaseTest, a_save_that_cannot_be_written_keeps_the_old_file_and_says_so) {
    struct Case {
        const char *why;
        std::string folder;
        rlim_t size_limit; // 0: none
        bool as_nobody;    // the folder read-only for the user
    };
    const Case cases[] = {
        {"missing folder", dir + "nodir/", 0, false},
        {"file-size limit", dir, 100, false},
        {"read-only folder", dir, 0, true},
    };
    const std::string old(600, '\x55');
    for (const Case &c : cases) {
        write_file("LASTREAD.BBS", old);
        ASSERT_EQ(chmod(dir.c_str(), c.as_nobody ? 0555 : 0755), 0);
        // The file itself stays writable for everyone, so in the read-only case it is the folder
        // that makes the save fail.
        ASSERT_EQ(chmod((dir + "LASTREAD.BBS").c_str(), 0666), 0);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // The user id and the size limit apply to a whole process, so a child takes them on and
        // they end with it. It exits with 0 when the save failed as expected, 1 when it claimed
        // success and 2 when the setup failed.
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            // Root is not held back by the folder's mode, so the child gives up that identity
            // first; an ordinary user already meets the restriction.
            if (c.as_nobody && geteuid() == 0 && setuid(65534) != 0)
                _exit(2);
            if (c.size_limit) {
                // By default this signal kills the process at the limit; ignored, it lets the
                // write fail with an error that the save can report.
                std::signal(SIGXFSZ, SIG_IGN);
                rlimit r{c.size_limit, c.size_limit};
                if (setrlimit(RLIMIT_FSIZE, &r) != 0)
                    _exit(2);
            }
            // The fork copied the lines the parent had collected so far; only those from this save
            // should be sent back.
            msgbase_test::shown().clear();
            LastReadTable t;
            if (!lastread_create(t, 50))
                _exit(2);
            lastread_set(t, 1, 9);
            const bool saved = save_lastread(t, c.folder, 3);
            std::string said;
            for (const std::string &line : msgbase_test::shown())
                said += line + "|";
            (void)!write(fds[1], said.data(), said.size());
            // _exit skips the exit handlers and stream flushing that the child inherited from the
            // test program.
            _exit(saved ? 1 : 0);
        }
        // The read loop ends only once every write end is closed, the parent's own included.
        close(fds[1]);
        std::string said;
        char buf[256];
        for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
            said.append(buf, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Restored before the checks, so the next case can write in the folder again.
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.why << " " << status;
        EXPECT_EQ(said, "error: Can't write LASTREAD.BBS |wait|") << c.why;
        EXPECT_EQ(file("LASTREAD.BBS"), old) << c.why;
        // A write cut off by the size limit must not leave its partial new file behind.
        EXPECT_FALSE(platform::file_exists(dir + "LASTREAD.BBS.new")) << c.why;
    }
}
