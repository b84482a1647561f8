// DOS file sharing on Linux. Sharing modes are emulated with open-file-description locks
// on sentinel bytes far beyond any real offset, so they hold between processes and between
// two opens in one process, and real record locks conflict with other programs' fcntl locks.
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ascii.h"

namespace platform {
namespace {

// Gives the program DOS-like files: sharing modes, record locks and names found whatever their
// case. file_open resolves the name, opens it and registers its sharing mode as locks on the bytes
// defined here; those last until the descriptors are closed, so an opened File must go through one
// of the close functions. Reads, writes and record locks work on that File and leave errno in its
// error field, while functions taking a path resolve the name themselves where case should not
// matter. Replacing a file builds on these, and the syncing switch decides whether its data is
// forced to disk.
constexpr std::int64_t sentinel_base = std::int64_t{1} << 62;
// Two bytes say what an open does and two what it forbids others. They must stay adjacent, with
// this one first, because take_share_mode releases all four as one range.
constexpr std::int64_t open_read_byte = sentinel_base + 1;
constexpr std::int64_t open_write_byte = sentinel_base + 2;
constexpr std::int64_t deny_read_byte = sentinel_base + 3;
constexpr std::int64_t deny_write_byte = sentinel_base + 4;

// On failure errno is left for the caller. fcntl takes a len of 0 as everything from start
// onwards, which would include the sentinel bytes.
bool ofd_lock(int fd, short type, std::int64_t start, std::int64_t len, bool wait) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    // Locks of this kind require l_pid to be 0; fcntl refuses the call otherwise.
    fl.l_pid = 0;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

// True when another open file description holds a lock on the byte.
bool byte_is_held(int fd, std::int64_t byte) {
    struct flock fl {};
    // Asks about a write lock because that conflicts with read locks as well. Nothing is locked by
    // asking, and locks held through fd itself are not reported.
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = byte;
    fl.l_len = 1;
    fl.l_pid = 0;
    // A query that fails counts as "not held", so the open is not refused for it.
    if (fcntl(fd, F_OFD_GETLK, &fl) != 0)
        return false;
    return fl.l_type != F_UNLCK;
}

bool wants_read(Access a) {
    return a != Access::write;
}
bool wants_write(Access a) {
    return a != Access::read;
}
bool denies_read(Share s) {
    return s == Share::deny_read || s == Share::deny_read_write;
}
bool denies_write(Share s) {
    return s == Share::deny_write || s == Share::deny_read_write;
}

// Registers our open, then checks the others'. Two racing opens that conflict both see
// each other and at worst both are refused, which callers treat as any access denial; no
// gate lock is needed, which keeps an open to one system call beyond open(2).
bool take_share_mode(int fd, Access access, Share share) {
    // All are read locks, so any number of opens can hold the same byte. An open for reading that
    // denies writing holds open_read_byte and deny_write_byte; a later open for writing finds the
    // second one held and is refused.
    const std::pair<bool, std::int64_t> ours[] = {{wants_read(access), open_read_byte},
                                                  {wants_write(access), open_write_byte},
                                                  {denies_read(share), deny_read_byte},
                                                  {denies_write(share), deny_write_byte}};
    for (auto [take, byte] : ours)
        if (take)
            ofd_lock(fd, F_RDLCK, byte, 1, false);
    bool conflict = (wants_read(access) && byte_is_held(fd, deny_read_byte)) ||
                    (wants_write(access) && byte_is_held(fd, deny_write_byte)) ||
                    (denies_read(share) && byte_is_held(fd, open_read_byte)) ||
                    (denies_write(share) && byte_is_held(fd, open_write_byte));
    // Withdraws the registration, so a refused open does not stand in the way of others.
    if (conflict)
        ofd_lock(fd, F_UNLCK, open_read_byte, 4, false);
    return !conflict;
}

// Access denied means another open holds the file in a conflicting mode (the sharing
// check below, or a program being run); missing permissions are failures like any other,
// since waiting for them to change would never end.
OpenError classify(int err) {
    switch (err) {
    case ETXTBSY:
        return OpenError::access_denied;
    case ENOENT:
    case ENOTDIR:
        return OpenError::not_found;
    default:
        return OpenError::other;
    }
}

// Matches from left to right and remembers the last star. On a mismatch that star takes one more
// character and matching resumes behind it. For "*b" and "abab" the star first takes "a", the
// match ends too early at the first b, and the star grows to "aba".
bool wild_match(std::string_view p, std::string_view n) {
    std::size_t pi = 0, ni = 0, star = std::string_view::npos, mark = 0;
    while (ni < n.size()) {
        if (pi < p.size() && (p[pi] == '?' || ascii_lower(p[pi]) == ascii_lower(n[ni]))) {
            ++pi;
            ++ni;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = ni;
        } else if (star != std::string_view::npos) {
            // Going back to the last star is enough: whatever an earlier star could take instead,
            // the later one can make up for.
            pi = star + 1;
            ni = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over at the end match nothing and are skipped; any other rest of the pattern
    // means no match.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// The directory keeps its slash, so both parts joined give the path again: "a/b" splits into "a/"
// and "b", and "b" into "" and "b".
std::pair<std::string, std::string> split_dir(const std::string &path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

} // namespace

OpenResult file_open(const std::string &path_in, Access access, Share share, unsigned flags) {
    OpenResult r;
    // Keeps the descriptor out of programs started later. They would otherwise hold the sharing
    // locks for as long as they ran.
    int oflags = O_CLOEXEC;
    oflags |= access == Access::read ? O_RDONLY : access == Access::write ? O_WRONLY : O_RDWR;
    if (flags & open_create)
        oflags |= O_CREAT;
    if (flags & open_append)
        oflags |= O_APPEND;
    // An existing exact name needs no directory scan; a create must find another case first.
    std::string path = path_in;
    // With open_create a direct open would make "Test.msg" beside an existing "TEST.MSG", so that
    // case goes straight to resolve_name.
    int fd = (flags & open_create) ? -1 : ::open(path.c_str(), oflags, 0666);
    if (fd < 0 && ((flags & open_create) || errno == ENOENT)) {
        path = resolve_name(path_in);
        fd = ::open(path.c_str(), oflags, 0666);
    }
    if (fd < 0) {
        r.sys_errno = errno;
        r.error = classify(errno);
        return r;
    }
    struct stat st {};
    // A directory can be opened for reading on Linux, so it has to be turned away here.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        r.sys_errno = EISDIR;
        r.error = OpenError::access_denied;
        return r;
    }
    // The sharing locks are read locks, which need a readable descriptor; a write-only
    // open gets a second, read-only one to hold them.
    int share_fd = -1;
    if (access == Access::write) {
        share_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (share_fd < 0)
            share_fd = ::dup(fd);
    }
    if (!take_share_mode(share_fd >= 0 ? share_fd : fd, access, share)) {
        if (share_fd >= 0)
            ::close(share_fd);
        ::close(fd);
        r.sys_errno = EACCES;
        r.error = OpenError::access_denied;
        return r;
    }
    // Truncation only after the sharing check, so a refused open changes nothing.
    if ((flags & open_truncate) && ftruncate(fd, 0) != 0) {
        r.sys_errno = errno;
        ::close(share_fd);
        ::close(fd);
        r.error = OpenError::other;
        return r;
    }
    // From here on the caller owns both descriptors; share_fd is -1 unless the access is
    // write-only.
    r.file.fd = fd;
    r.file.share_fd = share_fd;
    return r;
}

void file_close(File &f) {
    if (f.fd >= 0)
        ::close(f.fd);
    if (f.share_fd >= 0)
        ::close(f.share_fd);
    // Marks the file as closed, so a second call does nothing and cannot close a number since
    // given to another file.
    f.fd = -1;
    f.share_fd = -1;
}

bool file_close_checked(File &f) {
    bool ok = true;
    // Some file systems report a failed write only at close. EINTR does not count as failure, and
    // the close must not be repeated, since Linux has released the descriptor by then.
    if (f.fd >= 0 && ::close(f.fd) != 0 && errno != EINTR) {
        f.error = errno;
        ok = false;
    }
    if (f.share_fd >= 0)
        ::close(f.share_fd);
    f.fd = -1;
    f.share_fd = -1;
    return ok;
}

OwnedOpen file_open_owned(const std::string &path, Access access, Share share, unsigned flags) {
    OpenResult r = file_open(path, access, share, flags);
    OwnedOpen o;
    o.error = r.error;
    o.sys_errno = r.sys_errno;
    if (r.ok())
        o.file = OwnedFile(r.file);
    return o;
}

bool file_is_open(const File &f) {
    return f.fd >= 0;
}

// Makes one read, which may return fewer bytes than asked; 0 means the end of the file.
// file_pread, by contrast, goes on until len is reached or the file ends.
long file_read(File &f, void *buf, std::size_t len) {
    for (;;) {
        ssize_t n = ::read(f.fd, buf, len);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR) {
            f.error = errno;
            return -1;
        }
    }
}

namespace {
// Repeats a read or write until len bytes are moved, the end is reached or it fails;
// the bytes moved, or -1 when nothing was and it failed.
template <typename Step> long transfer_all(File &f, std::size_t len, Step step) {
    std::size_t done = 0;
    while (done < len) {
        ssize_t n = step(done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            f.error = errno;
            // An error after some progress returns the bytes moved, with f.error set: of 100
            // bytes, 60 written before the disk is full gives 60. Callers must therefore compare
            // the result with len, not just test for -1.
            return done > 0 ? static_cast<long>(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}
} // namespace

long file_write(File &f, const void *buf, std::size_t len) {
    const char *p = static_cast<const char *>(buf);
    return transfer_all(f, len,
                        [&](std::size_t done) { return ::write(f.fd, p + done, len - done); });
}

// Leaves the file position alone, so it can be mixed with file_read and file_seek.
long file_pread(File &f, void *buf, std::size_t len, std::uint64_t offset) {
    char *p = static_cast<char *>(buf);
    return transfer_all(f, len, [&](std::size_t done) {
        return ::pread(f.fd, p + done, len - done, static_cast<off_t>(offset + done));
    });
}

// On a file opened with open_append Linux ignores the offset and writes at the end.
long file_pwrite(File &f, const void *buf, std::size_t len, std::uint64_t offset) {
    const char *p = static_cast<const char *>(buf);
    return transfer_all(f, len, [&](std::size_t done) {
        return ::pwrite(f.fd, p + done, len - done, static_cast<off_t>(offset + done));
    });
}

std::int64_t file_seek(File &f, std::int64_t offset, Whence whence) {
    int w = whence == Whence::set ? SEEK_SET : whence == Whence::current ? SEEK_CUR : SEEK_END;
    off_t r = ::lseek(f.fd, static_cast<off_t>(offset), w);
    if (r < 0) {
        f.error = errno;
        return -1;
    }
    return r;
}

std::int64_t file_tell(File &f) {
    return file_seek(f, 0, Whence::current);
}

bool file_at_eof(File &f) {
    auto pos = file_tell(f);
    auto size = file_handle_size(f);
    // False when the position or the size cannot be had. An empty file is at its end from the
    // start, as 0 >= 0.
    return pos >= 0 && size && static_cast<std::uint64_t>(pos) >= *size;
}

std::optional<std::uint64_t> file_handle_size(File &f) {
    struct stat st {};
    if (fstat(f.fd, &st) != 0) {
        f.error = errno;
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

// Also lengthens a file; the added part reads as zeros.
bool file_truncate(File &f, std::uint64_t size) {
    if (ftruncate(f.fd, static_cast<off_t>(size)) != 0) {
        f.error = errno;
        return false;
    }
    return true;
}

// Does not obey set_syncing and leaves f.error alone, unlike file_data_sync.
bool file_sync(File &f) {
    return fsync(f.fd) == 0;
}

namespace {
// One switch for the whole process. While it is off, the functions that test it do nothing, and
// those with a result report success.
bool syncing_on = true;

// Gives a name that open accepts, without the closing slash: "a/b" gives "a", "b" gives "." and
// "/b" gives "/".
std::string folder_of(const std::string &path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}
} // namespace

void set_syncing(bool on) {
    syncing_on = on;
}

bool syncing() {
    return syncing_on;
}

bool file_data_sync(File &f) {
    if (!syncing_on)
        return true;
    if (fdatasync(f.fd) == 0)
        return true;
    f.error = errno;
    return false;
}

void file_start_writeback(File &f) {
    // Starts writing out the whole file (offset and length 0) without promising that it reaches
    // the disk. A later file_data_sync then has less to wait for.
    if (syncing_on)
        (void)sync_file_range(f.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool file_data_sync(const std::string &path) {
    if (!syncing_on)
        return true;
    // A read-only descriptor will do, since fdatasync writes out the file's changed data whichever
    // descriptor it was written through.
    int fd = ::open(resolve_name(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

// Takes the path of a file and syncs the folder holding it, which makes a new or renamed entry
// last through a crash.
bool folder_sync(const std::string &path) {
    if (!syncing_on)
        return true;
    int fd = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Some file systems cannot sync a folder at all; that is no lost write.
    bool ok = fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

namespace {

// Readers see either the old content or the new, never a part. The data is synced before the
// rename, because otherwise a crash could leave the name on a file whose content had not reached
// the disk.
bool replace_whole(const std::string &path, std::string_view data, bool sync) {
    std::string target = resolve_name(path);
    // In the same folder as the target, so the rename stays within one file system, where it
    // replaces the target in one step.
    std::string fresh = target + ".new";
    auto r = file_open(fresh, Access::write, Share::deny_write, open_create | open_truncate);
    if (!r.ok())
        return false;
    bool ok = file_write(r.file, data.data(), data.size()) == static_cast<long>(data.size());
    ok = ok && (!sync || file_data_sync(r.file));
    // The close stands first in the expression so that it also runs after a failed write.
    ok = file_close_checked(r.file) && ok;
    ok = ok && ::rename(fresh.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(fresh.c_str());
        return false;
    }
    // The new content is already in place here; false now means that the folder could not be
    // synced.
    return !sync || folder_sync(target);
}

} // namespace

bool file_replace(const std::string &path, std::string_view data) {
    return replace_whole(path, data, true);
}

bool file_replace_unsynced(const std::string &path, std::string_view data) {
    return replace_whole(path, data, false);
}

namespace {
// An exclusive lock needs a descriptor open for writing and a shared one a descriptor open
// for reading: a write-only open takes its shared locks on its read-only sharing
// descriptor, and a read-only open can only ever hold shared ones.
struct LockOn {
    int fd;
    short type;
};
LockOn exclusive_lock(const File &f) {
    // Asks the descriptor for its mode. Linux refuses a write lock on one opened for reading only,
    // so such a file gets a shared lock instead.
    int mode = fcntl(f.fd, F_GETFL);
    bool writable = mode >= 0 && (mode & O_ACCMODE) != O_RDONLY;
    return {f.fd, static_cast<short>(writable ? F_WRLCK : F_RDLCK)};
}
LockOn shared_lock(const File &f) {
    return {f.share_fd >= 0 ? f.share_fd : f.fd, static_cast<short>(F_RDLCK)};
}
// ms must stay below 1000, since the nanosecond field has to be less than a full second.
void sleep_ms(int ms) {
    struct timespec ts {
        0, ms * 1000000L
    };
    nanosleep(&ts, nullptr);
}
bool lock_with_timeout(File &f, LockOn how, std::uint64_t offset, std::uint64_t len,
                       int timeout_ms) {
    // Tries once more than it sleeps: a timeout of 0 means one try, 5 means up to six tries with
    // five sleeps of about a millisecond. It polls because the waiting form of the lock has no
    // time limit.
    for (int waited = 0;; ++waited) {
        if (ofd_lock(how.fd, how.type, static_cast<std::int64_t>(offset),
                     static_cast<std::int64_t>(len), false))
            return true;
        // Set after each failed try and not cleared by a later success, so it means something only
        // when false is returned.
        f.error = errno;
        if (waited >= timeout_ms)
            return false;
        sleep_ms(1);
    }
}
} // namespace

bool file_lock(File &f, std::uint64_t offset, std::uint64_t len) {
    return lock_with_timeout(f, exclusive_lock(f), offset, len, 0);
}

bool file_lock_wait(File &f, std::uint64_t offset, std::uint64_t len, int timeout_ms) {
    return lock_with_timeout(f, exclusive_lock(f), offset, len, timeout_ms);
}

bool file_read_lock_wait(File &f, std::uint64_t offset, std::uint64_t len, int timeout_ms) {
    return lock_with_timeout(f, shared_lock(f), offset, len, timeout_ms);
}

void file_unlock(File &f, std::uint64_t offset, std::uint64_t len) {
    // The lock may be on either descriptor, as shared ones go to share_fd when there is one.
    // Unlocking a range that a descriptor does not hold does no harm.
    for (int fd : {f.fd, f.share_fd})
        if (fd >= 0)
            ofd_lock(fd, F_UNLCK, static_cast<std::int64_t>(offset), static_cast<std::int64_t>(len),
                     false);
}

// Finds the name as it is written on disk, folder by folder. An exact match wins at once;
// otherwise the folder part is resolved by recursion and then searched. With "/mail/TEST.msg" on
// disk, "/Mail/Test.MSG" first turns "/Mail" into "/mail" and then finds the file there.
std::string resolve_name(const std::string &path) {
    struct stat st {};
    // lstat rather than stat, so a link whose target is gone still counts as an existing name.
    if (path.empty() || lstat(path.c_str(), &st) == 0)
        return path;
    auto [dir, base] = split_dir(path);
    if (base.empty())
        return path;
    std::string real_dir = dir;
    if (!dir.empty() && dir != "/") {
        std::string trimmed = dir.substr(0, dir.size() - 1);
        real_dir = resolve_name(trimmed) + "/";
    }
    DIR *d = opendir(real_dir.empty() ? "." : real_dir.c_str());
    if (!d)
        return real_dir + base;
    std::string found;
    while (dirent *e = readdir(d)) {
        // If several names differ only in case, the first one the folder lists is taken, and that
        // order is not fixed.
        if (equal_nocase(e->d_name, base)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    // A part that is not found keeps its given spelling, so the result can be used to create the
    // file.
    return real_dir + (found.empty() ? base : found);
}

std::optional<std::uint64_t> file_size(const std::string &path) {
    struct stat st {};
    // The exact name first: counting messages asks this for every area, often.
    bool found = stat(path.c_str(), &st) == 0;
    if (!found && errno == ENOENT)
        found = stat(resolve_name(path).c_str(), &st) == 0;
    // Only ordinary files have a size here, so file_exists is false for a directory. An empty file
    // has size 0 and does exist.
    if (!found || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool file_exists(const std::string &path) {
    return file_size(path).has_value();
}

bool dir_exists(const std::string &path) {
    struct stat st {};
    std::string p = path;
    // At least one character is kept, so "/" stays the root while "mail//" becomes "mail".
    while (p.size() > 1 && (p.back() == '/' || p.back() == '\\'))
        p.pop_back();
    return stat(resolve_name(p).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

CreateNew file_create_new(const std::string &path, std::string_view data) {
    // Written unnamed and then linked in, where the file system can: a run killed while
    // writing leaves no empty lock that nobody could tell as its own.
    std::string folder = folder_of(path);
    int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0644);
    bool unnamed = fd >= 0;
    // O_EXCL makes creation and the test for an existing name one step, so only one of several
    // callers can succeed.
    if (!unnamed)
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? CreateNew::exists : CreateNew::failed;
    // A short write counts as failure, since the file would hold only part of the data.
    bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    CreateNew result = ok ? CreateNew::made : CreateNew::failed;
    bool named = !unnamed;
    if (unnamed && ok) {
        std::string self = "/proc/self/fd/" + std::to_string(fd);
        // linkat does not replace an existing name, so this way is as exclusive as O_EXCL. The
        // flag makes it follow the entry under /proc to the open file.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
            result = errno == EEXIST ? CreateNew::exists : CreateNew::failed;
        else
            named = true;
    }
    if (::close(fd) != 0 && result == CreateNew::made)
        result = CreateNew::failed;
    // Removes the name only if this call made it; with CreateNew::exists the file belongs to
    // another and stays.
    if (result == CreateNew::failed && named)
        ::unlink(path.c_str());
    return result;
}

bool file_delete(const std::string &path) {
    return ::unlink(resolve_name(path).c_str()) == 0;
}

bool file_rename(const std::string &from, const std::string &to) {
    // The old name may differ in case, but the new one is used exactly as given, so a rename can
    // also change just the case. An existing file of the new name is replaced.
    return ::rename(resolve_name(from).c_str(), to.c_str()) == 0;
}

bool make_directory(const std::string &path) {
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

bool dir_is_writable(const std::string &dir) {
    // dir must end with "/", as the name is simply appended. Making a real file also finds what
    // permission bits do not show, such as a read-only mount.
    std::string probe = dir + ".brevora-probe-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

namespace {

// A folder made here or found: a real folder of ours that nobody else may write to.
bool is_private_folder(const std::string &dir) {
    struct stat st {};
    // lstat does not follow links, so a link to a folder is refused even if the folder is ours.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    // If the group or others have any right to the folder, it is narrowed to the owner, and it is
    // refused when that fails.
    return (st.st_mode & 077) == 0 || ::chmod(dir.c_str(), 0700) == 0;
}

} // namespace

std::optional<std::string> private_folder() {
    auto folder = [](const char *value) {
        std::string dir = value ? value : "";
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return dir;
    };
    // Tried in order: the session's runtime folder if set, then the temporary folder. The latter
    // is shared between users, so the user id is part of the name there.
    std::vector<std::string> candidates;
    if (const std::string run = folder(std::getenv("XDG_RUNTIME_DIR")); !run.empty())
        candidates.push_back(run + "/brevora");
    const std::string tmp = folder(std::getenv("TMPDIR"));
    candidates.push_back((tmp.empty() ? "/tmp" : tmp) + "/brevora-" + std::to_string(::geteuid()));
    for (const std::string &dir : candidates) {
        (void)::mkdir(dir.c_str(), 0700);
        // The result of mkdir does not matter, as the folder may exist from an earlier run; these
        // checks decide.
        if (is_private_folder(dir) && dir_is_writable(dir + "/"))
            return dir + "/";
    }
    return std::nullopt;
}

// An empty file gives an empty string, while a file that cannot be opened or read to its end gives
// none.
std::optional<std::string> read_whole_file(const std::string &path) {
    auto r = file_open(path, Access::read, Share::deny_none);
    if (!r.ok())
        return std::nullopt;
    std::string data;
    char buf[65536];
    for (;;) {
        long n = file_read(r.file, buf, sizeof buf);
        if (n < 0) {
            file_close(r.file);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    file_close(r.file);
    return data;
}

// Writes into the file itself, so a failure midway leaves it shortened. file_replace keeps the old
// content in that case.
bool write_whole_file(const std::string &path, std::string_view data) {
    auto r = file_open(path, Access::write, Share::deny_write, open_create | open_truncate);
    if (!r.ok())
        return false;
    bool ok = file_write(r.file, data.data(), data.size()) == static_cast<long>(data.size());
    return file_close_checked(r.file) && ok;
}

std::optional<FileAttributes> file_attributes(const std::string &path) {
    struct stat st {};
    std::string real = resolve_name(path);
    if (stat(real.c_str(), &st) != 0)
        return std::nullopt;
    FileAttributes a;
    a.directory = S_ISDIR(st.st_mode);
    // Read-only means that nobody has a write bit: mode 0444 is, 0644 is not.
    a.read_only = (st.st_mode & 0222) == 0;
    auto base = split_dir(real).second;
    a.hidden = !base.empty() && base[0] == '.';
    a.mtime = st.st_mtime;
    return a;
}

std::optional<FileIdentity> file_identity(const std::string &path) {
    struct stat st {};
    if (stat(resolve_name(path).c_str(), &st) != 0)
        return std::nullopt;
    // A file put in place by file_replace has another inode number, so the change shows even when
    // size and time are equal.
    return FileIdentity{
        static_cast<std::uint64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
        static_cast<std::uint64_t>(st.st_ino), static_cast<std::uint64_t>(st.st_dev)};
}

bool file_set_read_only(const std::string &path, bool read_only) {
    struct stat st {};
    std::string real = resolve_name(path);
    if (stat(real.c_str(), &st) != 0)
        return false;
    mode_t m = st.st_mode & 07777;
    // Setting removes every write bit, and clearing gives back only the owner's: 0664 becomes 0444
    // and then 0644.
    m = read_only ? (m & ~mode_t{0222}) : (m | 0200);
    return chmod(real.c_str(), m) == 0;
}

namespace {

// Entries of a wildcard search: the ordinary files, or everything else that matches.
std::vector<DirEntry> search_entries(const std::string &pattern, bool ordinary) {
    // Wildcards work in the last part only; the folder before it is resolved as a plain name.
    auto [dir, mask] = split_dir(pattern);
    std::string real_dir = dir;
    if (!dir.empty() && dir != "/")
        real_dir = resolve_name(dir.substr(0, dir.size() - 1)) + "/";
    std::vector<DirEntry> out;
    DIR *d = opendir(real_dir.empty() ? "." : real_dir.c_str());
    if (!d)
        return out;
    while (dirent *e = readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == ".." || !dos_wildcard_match(mask, name))
            continue;
        struct stat st {};
        std::string full = real_dir + e->d_name;
        // An entry that cannot be examined, such as a link without a target, counts as not
        // ordinary and is listed with size 0.
        bool regular = stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
        if (regular != ordinary)
            continue;
        out.push_back({e->d_name, static_cast<std::uint64_t>(st.st_size), st.st_mtime});
    }
    closedir(d);
    // Folders list their entries in no fixed order; sorting by name makes the result the same each
    // time.
    std::sort(out.begin(), out.end(),
              [](const DirEntry &a, const DirEntry &b) { return a.name < b.name; });
    return out;
}

} // namespace

std::vector<DirEntry> dir_search(const std::string &pattern) {
    return search_entries(pattern, true);
}

std::vector<DirEntry> dir_search_others(const std::string &pattern) {
    return search_entries(pattern, false);
}

void ignore_file_size_signal() {
    // By default this signal ends the process when a file passes the size limit. Ignored, the
    // write fails with EFBIG instead, and file_write reports it.
    std::signal(SIGXFSZ, SIG_IGN);
}

bool dos_wildcard_match(std::string_view pattern, std::string_view name) {
    if (pattern.empty())
        return false;
    if (wild_match(pattern, name))
        return true;
    // DOS: "NAME.*" also matches a name without an extension.
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
        name.find('.') == std::string_view::npos)
        return wild_match(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

bool name_has_path(std::string_view name) {
    // Backslash and colon count too, so DOS forms such as "C:NAME" are taken as names with a path.
    return name.find_first_of("/\\:") != std::string_view::npos;
}

std::string system_error_text(int err) {
    return std::strerror(err);
}

std::string current_directory() {
    char buf[4096];
    if (!getcwd(buf, sizeof buf))
        return ".";
    return buf;
}

bool change_directory(const std::string &path) {
    return ::chdir(path.c_str()) == 0;
}

} // namespace platform
