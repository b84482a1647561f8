/*
 * Keeps batch passes apart by locking the first byte of a lock file opened with sharing allowed,
 * so a second pass gets as far as the lock and is told busy.
 */
#include "msgbase/pass_lock.h"

namespace msgbase {

std::string pass_lock_file_name(const std::string &path) {
    return path + "MAILPASS.BSY";
}

PassLock take_pass_lock(const std::string &path, int wait_ms, platform::OwnedFile &held) {
    auto r = platform::file_open_owned(pass_lock_file_name(path), platform::Access::read_write,
                                       platform::Share::deny_none, platform::open_create);
    if (!r.ok())
        return PassLock::failed;
    bool locked = wait_ms > 0 ? platform::file_lock_wait(r.file.get(), 0, 1, wait_ms)
                              : platform::file_lock(r.file.get(), 0, 1);
    if (!locked)
        return PassLock::busy;
    // `held` changes only on success; the lock lives as long as this open file.
    held = std::move(r.file);
    return PassLock::taken;
}

} // namespace msgbase
