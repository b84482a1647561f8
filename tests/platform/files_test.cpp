// Sharing modes, record locks, wildcard search and name resolution.
#include "platform/environment.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace platform;

namespace {

// Callers append a bare file name to the result, so the path has to end in a separator.
std::string temp_dir() {
    return test_support::scratch_dir("files");
}

// The sharing matrix runs over both tables for each of two opens, which makes 3 x 4 x 3 x 4 = 144
// combinations. A value added to either enum is tested once it is listed here.
const Access accesses[] = {Access::read, Access::write, Access::read_write};
const Share shares[] = {Share::deny_none, Share::deny_read, Share::deny_write,
                        Share::deny_read_write};

// Asking "not write" counts read_write as a reader, and writes() counts it as a writer by the
// mirrored test, so read_write is caught by a denial of either kind.
bool reads(Access a) {
    return a != Access::write;
}
bool writes(Access a) {
    return a != Access::read;
}
bool denies_read(Share s) {
    return s == Share::deny_read || s == Share::deny_read_write;
}
bool denies_write(Share s) {
    return s == Share::deny_write || s == Share::deny_read_write;
}

// The DOS rule: a second open is refused when either side denies what the other does.
bool compatible(Access a1, Share s1, Access a2, Share s2) {
    // Each pair sets the access of one open against the denial of the other, in both directions,
    // so the order of the opens makes no difference. Read with deny_write followed by write with
    // deny_none is refused by the second term. Swapping the two opens refuses it by the fourth.
    return !(reads(a2) && denies_read(s1)) && !(writes(a2) && denies_write(s1)) &&
           !(reads(a1) && denies_read(s2)) && !(writes(a1) && denies_write(s2));
}

// Opens in a child process and reports whether the open succeeded.
bool child_can_open(const std::string &path, Access a, Share s) {
    // A second process is needed because a sharing mode could be kept in a table private to one
    // process. Such a table would pass the checks made inside the parent and still let another
    // program in.
    pid_t pid = fork();
    if (pid == 0) {
        auto r = file_open(path, a, s);
        // Three exit codes keep a sharing refusal (1) apart from an unrelated failure (2), which
        // would otherwise pass for a correct refusal. _exit skips the exit handlers and stream
        // buffers inherited from the test runner, so nothing is printed twice. The open file is
        // left to the end of the process to release.
        _exit(r.ok() ? 0 : r.error == OpenError::access_denied ? 1 : 2);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal is
    // reported here first.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2);
    return WEXITSTATUS(status) == 0;
}

} // namespace

TEST(ShareMode, matrix_holds_within_one_process_and_across_processes) {
    std::string path = temp_dir() + "shared.dat";
    ASSERT_TRUE(write_whole_file(path, "data"));
    for (Access a1 : accesses)
        for (Share s1 : shares)
            for (Access a2 : accesses)
                for (Share s2 : shares) {
                    bool want = compatible(a1, s1, a2, s2);
                    auto first = file_open(path, a1, s1);
                    // Nothing else should hold the file at this point, so the first open must
                    // succeed whatever it asks for. A hold left over from the previous round stops
                    // the test here instead of upsetting later results.
                    ASSERT_TRUE(first.ok());
                    auto second = file_open(path, a2, s2);
                    EXPECT_EQ(second.ok(), want)
                        << int(a1) << int(s1) << " then " << int(a2) << int(s2);
                    if (!want) {
                        EXPECT_EQ(second.error, OpenError::access_denied);
                    }
                    // The second open is closed before the child tries, so the child meets only
                    // the first one and the same expected value applies. This close also runs when
                    // the second open was refused, so file_close has to accept the file of a
                    // failed result.
                    file_close(second.file);
                    EXPECT_EQ(child_can_open(path, a2, s2), want)
                        << "child: " << int(a1) << int(s1) << " then " << int(a2) << int(s2);
                    file_close(first.file);
                }
}

TEST(ShareMode, closing_releases_the_mode) {
    std::string path = temp_dir() + "x.dat";
    ASSERT_TRUE(write_whole_file(path, "x"));
    auto excl = file_open(path, Access::read_write, Share::deny_read_write);
    ASSERT_TRUE(excl.ok());
    // The child asks for the least it can, reading with nothing denied, so a refusal can come only
    // from the hold of the parent. The same request succeeds after the close.
    EXPECT_FALSE(child_can_open(path, Access::read, Share::deny_none));
    file_close(excl.file);
    EXPECT_TRUE(child_can_open(path, Access::read, Share::deny_none));
}

TEST(Open, missing_file_is_not_access_denied_and_create_keeps_contents) {
    std::string dir = temp_dir();
    auto missing = file_open(dir + "none", Access::read, Share::deny_none);
    // A missing file needs its own error, because access_denied is what a caller sees when another
    // open holds the file.
    EXPECT_EQ(missing.error, OpenError::not_found);
    ASSERT_TRUE(write_whole_file(dir + "keep", "12345"));
    auto created = file_open(dir + "keep", Access::read_write, Share::deny_none, open_create);
    ASSERT_TRUE(created.ok());
    file_close(created.file);
    // Five bytes are still there after an open with open_create, so the flag creates a missing
    // file but does not truncate an existing one.
    EXPECT_EQ(file_size(dir + "keep"), 5u);
}

// A lock file is made once, whole, and never over one that is there; in a folder that is
// not there it fails rather than reading as someone else's lock.
TEST(CreateNew, makes_a_file_only_when_none_of_that_name_is_there) {
    std::string dir = temp_dir();
    EXPECT_EQ(file_create_new(dir + "a.bsy", "first\n"), CreateNew::made);
    EXPECT_EQ(file_create_new(dir + "a.bsy", "second\n"), CreateNew::exists);
    // The text of the first call proves that the refused second call wrote nothing, not even a
    // truncation.
    EXPECT_EQ(read_whole_file(dir + "a.bsy"), "first\n");
    // The folder "none" does not exist. The result must be failed and not exists, or a caller
    // waiting for a lock to go away would wait for one that was never made.
    EXPECT_EQ(file_create_new(dir + "none/a.bsy", "x"), CreateNew::failed);
    EXPECT_FALSE(file_exists(dir + "none/a.bsy"));
    EXPECT_TRUE(process_alive(process_id()));
}

TEST(RecordLock, conflicts_between_opens_and_processes) {
    std::string path = temp_dir() + "lock.dat";
    ASSERT_TRUE(write_whole_file(path, std::string(1000, 'a')));
    auto a = file_open(path, Access::read_write, Share::deny_none);
    auto b = file_open(path, Access::read_write, Share::deny_none);
    ASSERT_TRUE(a.ok() && b.ok());
    // Offset 190 with length 190 covers bytes 190 to 379. The next two requests probe that edge:
    // byte 379 is the last one locked and must be refused, byte 380 is the first free one and must
    // be granted.
    ASSERT_TRUE(file_lock(a.file, 190, 190));
    // Both opens belong to one process, yet they must conflict. Classic POSIX record locks belong
    // to the process and would let this second request through.
    EXPECT_FALSE(file_lock(b.file, 379, 1));
    EXPECT_TRUE(file_lock(b.file, 380, 190));
    pid_t pid = fork();
    if (pid == 0) {
        // The child opens the file anew, since the descriptors inherited through fork share their
        // open file with the parent. Bytes 200 to 209 lie inside the first lock, while bytes 0 to
        // 189 end just before it and are free.
        auto c = file_open(path, Access::read_write, Share::deny_none);
        bool blocked = !file_lock(c.file, 200, 10);
        bool free_ok = file_lock(c.file, 0, 190);
        _exit(blocked && free_ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    file_unlock(a.file, 190, 190);
    // The refusals came from the lock and not from the range itself: once it is released, the
    // other open can take the same 190 bytes, right beside the 380 to 569 it already holds.
    EXPECT_TRUE(file_lock(b.file, 190, 190));
    file_close(a.file);
    file_close(b.file);
}

TEST(RecordLock, writers_exclude_each_other_whatever_their_access) {
    std::string path = temp_dir() + "lock.dat";
    ASSERT_TRUE(write_whole_file(path, std::string(100, 'a')));
    // Write-only opens are paired with read_write ones in each order, because the access of a
    // descriptor can limit which kinds of lock the system grants on it.
    const Access writers[] = {Access::write, Access::read_write};
    for (Access first : writers)
        for (Access second : writers) {
            auto a = file_open(path, first, Share::deny_none);
            auto b = file_open(path, second, Share::deny_none);
            ASSERT_TRUE(a.ok() && b.ok());
            ASSERT_TRUE(file_lock(a.file, 10, 20));
            // The first lock covers bytes 10 to 29, so byte 20 lies inside it. Both the exclusive
            // request and the read lock below must fail, and the request repeated after the unlock
            // must succeed.
            EXPECT_FALSE(file_lock(b.file, 20, 1)) << int(first) << " then " << int(second);
            EXPECT_FALSE(file_read_lock_wait(b.file, 20, 1, 0))
                << int(first) << " then " << int(second);
            file_unlock(a.file, 10, 20);
            EXPECT_TRUE(file_lock(b.file, 20, 1)) << int(first) << " then " << int(second);
            file_close(a.file);
            file_close(b.file);
        }
}

TEST(DirSearch, wildcards_are_case_insensitive_and_list_only_files) {
    std::string dir = temp_dir();
    // Each file holds its own name as content, so its expected size is the length of that name:
    // "B.PKT" gives 5.
    for (const char *n : {"a.pkt", "B.PKT", "c.Pkt", "d.txt", "noext"})
        ASSERT_TRUE(write_whole_file(dir + n, n));
    // A folder whose name fits the pattern shows that the search leaves folders out. Without that,
    // the counts below would be 4 and 6.
    ASSERT_TRUE(make_directory(dir + "sub.pkt"));
    auto found = dir_search(dir + "*.PKT");
    ASSERT_EQ(found.size(), 3u);
    // The result has a fixed order in which the capital B comes before the small a, as in a
    // comparison of byte values (0x42 before 0x61).
    EXPECT_EQ(found[0].name, "B.PKT");
    EXPECT_EQ(found[0].size, 5u);
    // As under DOS, "*.*" also takes a name without a dot, so "noext" is among the five.
    EXPECT_EQ(dir_search(dir + "*.*").size(), 5u);
    EXPECT_EQ(dir_search(dir + "?.txt").size(), 1u);
}

TEST(Names, resolve_case_insensitively_and_prefer_exact) {
    struct Case {
        const char *pattern;
        const char *name;
        bool match;
    };
    // "NAME.*" takes "name", so a dot followed by a star may match nothing at all. A question mark
    // stands for exactly one character here, which is why "A?C" refuses "ac".
    for (auto c : {Case{"*.PKT", "x.pkt", true}, Case{"*.pkt", "x.pk", false},
                   Case{"NAME.*", "name", true}, Case{"A?C", "abc", true}, Case{"A?C", "ac", false},
                   Case{"*", "anything.at.all", true}, Case{"0000*.MO?", "00000001.mo1", true}})
        EXPECT_EQ(dos_wildcard_match(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    std::string dir = temp_dir();
    ASSERT_TRUE(make_directory(dir + "Sub"));
    ASSERT_TRUE(write_whole_file(dir + "Sub/MsgAreas.MRB", "x"));
    // The folder and the file are both spelled in another case, so each part of the path has to be
    // looked up, not just the last one.
    EXPECT_EQ(resolve_name(dir + "SUB/msgareas.mrb"), dir + "Sub/MsgAreas.MRB");
    // Now two names differ only in case, and the exact spelling must win over the other match.
    // This step needs a file system that tells such names apart. The temporary stream closes the
    // file at the end of the statement.
    std::ofstream(dir + "Sub/msgareas.mrb") << "y";
    EXPECT_EQ(resolve_name(dir + "Sub/msgareas.mrb"), dir + "Sub/msgareas.mrb");
    // A drive letter counts as a path even without a slash.
    EXPECT_TRUE(name_has_path("C:FILE"));
    EXPECT_FALSE(name_has_path("FILE.TXT"));
}

TEST(OwnedFile, releases_its_sharing_mode_on_every_way_out) {
    std::string path = temp_dir() + "owned.dat";
    ASSERT_TRUE(write_whole_file(path, "x"));
    {
        auto first = file_open_owned(path, Access::read_write, Share::deny_read_write);
        ASSERT_TRUE(first.ok());
        EXPECT_FALSE(file_open_owned(path, Access::read, Share::deny_none).ok());
        // Moving hands over the hold without a gap: the source reports itself closed, and a new
        // open is still refused because the target now keeps the file. The end of the block then
        // releases it through the destructor.
        OwnedFile moved = std::move(first.file);
        EXPECT_FALSE(first.file.is_open());
        EXPECT_FALSE(file_open_owned(path, Access::read, Share::deny_none).ok());
    }
    auto again = file_open_owned(path, Access::read, Share::deny_none);
    ASSERT_TRUE(again.ok());
    // An explicit close reports success and leaves the object closed, so is_open must turn false
    // before the destructor runs.
    EXPECT_TRUE(again.file.close());
    EXPECT_FALSE(again.file.is_open());
}

TEST(Replace, new_content_takes_the_old_name_and_case_and_leaves_no_work_file) {
    std::string dir = temp_dir();
    ASSERT_TRUE(write_whole_file(dir + "LASTREAD.BBS", "old"));
    // The name is given in lower case while the folder holds it in capitals. The replacement must
    // land on the existing spelling, or the folder would end up with two files, which the count of
    // 1 below rules out.
    ASSERT_TRUE(file_replace(dir + "lastread.bbs", "new bytes"));
    EXPECT_EQ(read_whole_file(dir + "LASTREAD.BBS"), "new bytes");
    EXPECT_FALSE(file_exists(dir + "lastread.bbs.new"));
    EXPECT_EQ(dir_search(dir + "*").size(), 1u);
    // Replacing also works when there is no old file; the new one then takes the spelling given.
    ASSERT_TRUE(file_replace(dir + "FRESH.DAT", "x"));
    EXPECT_EQ(read_whole_file(dir + "FRESH.DAT"), "x");
}

// A write that fails part way (here a file-size limit, as a full disk would) keeps the
// old file whole.
TEST(Replace, a_failed_write_keeps_the_old_file) {
    std::string dir = temp_dir();
    ASSERT_TRUE(write_whole_file(dir + "STATE.DAT", "old state"));
    pid_t pid = fork();
    if (pid == 0) {
        // A write beyond the size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored the write returns an error instead, and that is the path under test.
        signal(SIGXFSZ, SIG_IGN);
        // Both the soft and the hard limit drop to 4096 bytes, far below the 100000 to be written.
        // This happens in a child because the limit would otherwise hold for the rest of the test
        // program.
        rlimit small{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &small);
        // The exit code is turned round: 0 means that the replace reported failure, as it must
        // here.
        _exit(file_replace(dir + "STATE.DAT", std::string(100000, 'n')) ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the replace said it worked";
    EXPECT_EQ(read_whole_file(dir + "STATE.DAT"), "old state");
    EXPECT_FALSE(file_exists(dir + "STATE.DAT.new"));
}

TEST(Identity, tells_a_replaced_or_grown_file_from_the_same_one) {
    std::string dir = temp_dir();
    ASSERT_TRUE(write_whole_file(dir + "A.OUT", "one"));
    auto first = file_identity(dir + "A.OUT");
    ASSERT_TRUE(first);
    // The name is resolved without regard to case, so both spellings give the same identity.
    EXPECT_EQ(file_identity(dir + "a.out"), first);
    // The content is the same three bytes as before, so neither size nor text can tell the files
    // apart. The identity must still change because the file was replaced.
    ASSERT_TRUE(file_replace(dir + "A.OUT", "one"));
    EXPECT_NE(file_identity(dir + "A.OUT"), first);
    // A missing file gives an empty result, which a caller must check before comparing.
    EXPECT_FALSE(file_identity(dir + "GONE.OUT"));
}

TEST(Files, the_private_folder_is_the_users_own_and_never_a_planted_one) {
    test_support::TempDir dir("private");
    // Both variables are saved before anything changes them, since the environment is shared with
    // the other tests in this process.
    const auto old_tmp = env_get("TMPDIR");
    const auto old_run = env_get("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR comes first when it is set, so it has to go for the TMPDIR branch to be
    // reached.
    env_unset("XDG_RUNTIME_DIR");
    env_set("TMPDIR", dir.path());
    const std::string want = dir.path() + "brevora-" + std::to_string(geteuid()) + "/";
    EXPECT_EQ(private_folder(), want);
    struct stat st {};
    ASSERT_EQ(::stat(want.c_str(), &st), 0);
    // Mode 0700 leaves group and others with no access at all.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(dir_is_writable(want));
    // A name another program put there first, pointing elsewhere, is refused.
    ASSERT_EQ(::rmdir(want.c_str()), 0);
    ASSERT_TRUE(make_directory(dir.file("elsewhere")));
    // The trailing slash is cut off because the link has to be made under the plain name; with the
    // slash, the path would mean a folder of that name.
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), want.substr(0, want.size() - 1).c_str()), 0);
    EXPECT_EQ(private_folder(), std::nullopt);
    // The planted link is still in place under TMPDIR, but the runtime folder is asked first, so a
    // usable answer comes back.
    env_set("XDG_RUNTIME_DIR", dir.file("elsewhere"));
    EXPECT_EQ(private_folder(), dir.file("elsewhere") + "/brevora/");
    if (old_tmp)
        env_set("TMPDIR", *old_tmp);
    else
        env_unset("TMPDIR");
    if (old_run)
        env_set("XDG_RUNTIME_DIR", *old_run);
    else
        env_unset("XDG_RUNTIME_DIR");
}
