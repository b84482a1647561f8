// File services in the DOS manner: opens with an access and a sharing mode that other
// programs (and other opens in this one) respect, byte-range locks, wildcard directory
// search and case-insensitive names. The only code that touches file descriptors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Access { read, write, read_write };
enum class Share { deny_none, deny_read, deny_write, deny_read_write };

enum OpenFlags : unsigned {
    open_existing = 0,
    open_create = 1, // create when missing, never truncate
    open_append = 2, // every write goes to the end
    open_truncate = 4,
};

enum class OpenError { none, access_denied, not_found, other };

struct File {
    int fd = -1;
    int share_fd = -1; // holds the sharing-mode sentinels
    int error = 0;     // errno of the last failed call on this file
};

struct OpenResult {
    File file;
    OpenError error = OpenError::none;
    int sys_errno = 0;
    [[nodiscard]] bool ok() const {
        return error == OpenError::none;
    }
};

[[nodiscard]] OpenResult file_open(const std::string &path, Access access, Share share,
                                   unsigned flags = open_existing);
void file_close(File &f);
// Closes and says whether the kernel kept every byte written (close(2) can report a
// deferred write error, for example on a full disk or a network file system).
[[nodiscard]] bool file_close_checked(File &f);
[[nodiscard]] bool file_is_open(const File &f);

// Owns one open file and closes it when it goes out of scope, so no exit path has to.
// Move-only. `close()` closes early and reports the error where a caller must tell it.
class OwnedFile {
  public:
    OwnedFile() = default;
    explicit OwnedFile(File f) : file_(f) {}
    ~OwnedFile() {
        file_close(file_);
    }
    OwnedFile(const OwnedFile &) = delete;
    OwnedFile &operator=(const OwnedFile &) = delete;
    OwnedFile(OwnedFile &&other) noexcept : file_(other.release()) {}
    OwnedFile &operator=(OwnedFile &&other) noexcept {
        if (this != &other) {
            file_close(file_);
            file_ = other.release();
        }
        return *this;
    }
    [[nodiscard]] File &get() {
        return file_;
    }
    [[nodiscard]] bool is_open() const {
        return file_is_open(file_);
    }
    [[nodiscard]] bool close() {
        return file_close_checked(file_);
    }
    // Gives the file up without closing it.
    [[nodiscard]] File release() {
        File f = file_;
        file_ = File{};
        return f;
    }

  private:
    File file_;
};

// An open whose file closes itself; `file.is_open()` is false when the open failed.
struct OwnedOpen {
    OwnedFile file;
    OpenError error = OpenError::none;
    int sys_errno = 0;
    [[nodiscard]] bool ok() const {
        return error == OpenError::none;
    }
};
[[nodiscard]] OwnedOpen file_open_owned(const std::string &path, Access access, Share share,
                                        unsigned flags = open_existing);

// Reads and writes return the byte count, or -1 with f.error set.
[[nodiscard]] long file_read(File &f, void *buf, std::size_t len);
[[nodiscard]] long file_write(File &f, const void *buf, std::size_t len);
[[nodiscard]] long file_pread(File &f, void *buf, std::size_t len, std::uint64_t offset);
[[nodiscard]] long file_pwrite(File &f, const void *buf, std::size_t len, std::uint64_t offset);
enum class Whence { set, current, end };
// The new position, or -1 with f.error set.
[[nodiscard]] std::int64_t file_seek(File &f, std::int64_t offset, Whence whence = Whence::set);
[[nodiscard]] std::int64_t file_tell(File &f);
[[nodiscard]] bool file_at_eof(File &f);
[[nodiscard]] std::optional<std::uint64_t> file_handle_size(File &f);
[[nodiscard]] bool file_truncate(File &f, std::uint64_t size);
[[nodiscard]] bool file_sync(File &f);
// Replaces a small file whole: written to path + ".new", synced, renamed over path and its
// folder synced, so that a failed write or a crash leaves the old or the new file, never a
// torn or empty one. The new file keeps the letter case path resolves to.
[[nodiscard]] bool file_replace(const std::string &path, std::string_view data);
// The same without its syncs, for a file with no earlier version to keep: the caller syncs
// it (file_data_sync by name) and its folder before anything relies on what it says.
[[nodiscard]] bool file_replace_unsynced(const std::string &path, std::string_view data);

// Syncing, for the passes that give a source up only once its result is on disk. One switch
// for the process (the configuration's choice): off, the calls below do nothing and succeed.
void set_syncing(bool on);
[[nodiscard]] bool syncing();
// The data of a file (and its size) on disk: fdatasync.
[[nodiscard]] bool file_data_sync(File &f);
// Starts writing a file's dirty pages out without waiting, so that a later sync has less
// to wait for.
void file_start_writeback(File &f);
// The same by name, for a file another part of the pass wrote and closed.
[[nodiscard]] bool file_data_sync(const std::string &path);
// The folder holding path: a create, rename or delete is on disk only when its folder is.
[[nodiscard]] bool folder_sync(const std::string &path);

// Byte-range locks as DOS has them: taken at once or refused, conflicting with every
// other open of the file, in this process or another.
[[nodiscard]] bool file_lock(File &f, std::uint64_t offset, std::uint64_t len);
// Waits up to timeout_ms for the range.
[[nodiscard]] bool file_lock_wait(File &f, std::uint64_t offset, std::uint64_t len, int timeout_ms);
void file_unlock(File &f, std::uint64_t offset, std::uint64_t len);
// A shared lock for readers that must not see a record half written.
[[nodiscard]] bool file_read_lock_wait(File &f, std::uint64_t offset, std::uint64_t len,
                                       int timeout_ms);

// Path-level services. Names are resolved case-insensitively (exact match first).
[[nodiscard]] std::string resolve_name(const std::string &path);
[[nodiscard]] std::optional<std::uint64_t> file_size(const std::string &path);
[[nodiscard]] bool file_exists(const std::string &path);
[[nodiscard]] bool dir_exists(const std::string &path);
[[nodiscard]] bool file_delete(const std::string &path);
enum class CreateNew { made, exists, failed };
// Makes path holding data only when no file of that name is there, in one step (O_EXCL):
// the way the mailer's lock files are taken.
[[nodiscard]] CreateNew file_create_new(const std::string &path, std::string_view data);
[[nodiscard]] bool file_rename(const std::string &from, const std::string &to);
[[nodiscard]] bool make_directory(const std::string &path);
// Whether a file can be made in the folder (a prefix ending in "/", or "" for here): tried
// with a probe file, since permission bits do not tell a read-only mount or the superuser.
[[nodiscard]] bool dir_is_writable(const std::string &dir);
// A folder of this user's own for files that must not be lost, ending in "/": "brevora/" in
// $XDG_RUNTIME_DIR, else "brevora-UID/" in $TMPDIR or /tmp, made private (0700) and
// refused when another user owns it or may write there.
[[nodiscard]] std::optional<std::string> private_folder();
[[nodiscard]] std::optional<std::string> read_whole_file(const std::string &path);
[[nodiscard]] bool write_whole_file(const std::string &path, std::string_view data);

struct FileAttributes {
    bool read_only = false;
    bool directory = false;
    bool hidden = false; // a leading dot
    std::int64_t mtime = 0;
};
[[nodiscard]] std::optional<FileAttributes> file_attributes(const std::string &path);
[[nodiscard]] bool file_set_read_only(const std::string &path, bool read_only);

// What tells one version of a file from the next: a file replaced by rename has another
// inode, one rewritten in place another size or time.
struct FileIdentity {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    bool operator==(const FileIdentity &) const = default;
};
[[nodiscard]] std::optional<FileIdentity> file_identity(const std::string &path);

struct DirEntry {
    std::string name; // as stored on disk
    std::uint64_t size = 0;
    std::int64_t mtime = 0;
};
// Ordinary files matching a DOS wildcard pattern ("dir/*.PKT"), case-insensitively,
// sorted by name.
[[nodiscard]] std::vector<DirEntry> dir_search(const std::string &pattern);
// What the same search passes over: folders, devices, dangling links (sizes 0).
[[nodiscard]] std::vector<DirEntry> dir_search_others(const std::string &pattern);
[[nodiscard]] bool dos_wildcard_match(std::string_view pattern, std::string_view name);
// True when a name holds a directory part ("/", "\\" or ":").
[[nodiscard]] bool name_has_path(std::string_view name);
[[nodiscard]] std::string system_error_text(int err);

// A write beyond the file-size limit (ulimit -f) then fails like one on a full disk
// instead of ending the program. Every program calls it first; child programs get the
// default back.
void ignore_file_size_signal();

[[nodiscard]] std::string current_directory();
[[nodiscard]] bool change_directory(const std::string &path);

} // namespace platform
