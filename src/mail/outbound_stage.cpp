// Staged outbound files. A rename is the one step the mailer can see, and it is atomic:
// before it the target is as it was, after it the target holds every marked message.
#include "mail/outbound_stage.h"

#include "mail/packet.h"
#include "mail/packet_writer.h"
#include "platform/clock.h"
#include "platform/environment.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace mail {
namespace {

// What the target holds now, to put the run's bytes after: a packet up to its end zeros
// (none when it is too short to be one), a flow file whole. False when it is unreadable.
bool target_base(const StagedFile &s, std::string &base, bool &found) {
    base.clear();
    std::string path = platform::resolve_name(s.target);
    found = platform::file_identity(path).has_value();
    if (!found)
        return true;
    auto f = platform::file_open_owned(path, platform::Access::read, platform::Share::deny_none);
    if (!f.ok())
        return false;
    auto size = platform::file_handle_size(f.file.get());
    if (!size)
        return false;
    std::uint64_t keep = *size;
    if (s.packet) {
        if (*size < packet_header_size + 2) {
            found = false; // not a packet: started afresh
            return true;
        }
        keep = find_packet_end(f.file.get(), *size);
    }
    base.resize(static_cast<std::size_t>(keep));
    return platform::file_pread(f.file.get(), base.data(), base.size(), 0) ==
           static_cast<long>(base.size());
}

bool write_staging(const StagedFile &s, platform::OwnedFile &out, const std::string &bytes) {
    auto r = platform::file_open_owned(s.staging, platform::Access::read_write,
                                       platform::Share::deny_none,
                                       platform::open_create | platform::open_truncate);
    if (!r.ok())
        return false;
    out = std::move(r.file);
    return platform::file_pwrite(out.get(), bytes.data(), bytes.size(), 0) ==
           static_cast<long>(bytes.size());
}

bool put_in_place(const StagedFile &s) {
    std::string target = platform::resolve_name(s.target);
    return platform::file_rename(s.staging, target) && platform::folder_sync(target);
}

} // namespace

std::string staging_name(const std::string &target) {
    return target + ".NEW";
}

bool stage_open(StagedFile &s, platform::OwnedFile &out, std::string_view fresh_header) {
    s.copied = platform::file_identity(platform::resolve_name(s.target));
    std::string base;
    bool found = false;
    if (!target_base(s, base, found))
        return false;
    if (!found)
        s.copied.reset();
    if (s.packet && !found)
        base = fresh_header;
    s.start = s.end = s.recorded = base.size();
    s.listed = false;
    if (s.packet)
        base.append(2, '\0');
    return write_staging(s, out, base);
}

namespace {

// The other of the two staging names of a target.
std::string other_staging(const StagedFile &s) {
    std::string first = staging_name(s.target);
    return s.staging == first ? s.target + ".NE2" : first;
}

// Stages ours again after what the target holds now.
bool restage(StagedFile &s, std::string_view ours, const std::string &header,
             const std::function<bool()> &record) {
    std::string base;
    bool found = false;
    StagedFile next = s;
    next.copied = platform::file_identity(platform::resolve_name(s.target));
    if (!target_base(s, base, found))
        return false;
    if (!found)
        next.copied.reset();
    if (s.packet && !found)
        base = header;
    next.staging = other_staging(s);
    next.start = next.recorded = base.size();
    next.end = next.start + ours.size();
    base += ours;
    if (s.packet)
        base.append(2, '\0');
    platform::OwnedFile out;
    bool ok = write_staging(next, out, base) && platform::file_data_sync(out.get());
    ok = out.close() && ok && platform::folder_sync(next.staging);
    std::string old = s.staging;
    if (!ok)
        return false;
    s = next;
    return record() && platform::file_delete(old);
}

} // namespace

bool stage_commit(StagedFile &s, const std::function<bool()> &record) {
    auto r = platform::file_open_owned(s.staging, platform::Access::read_write,
                                       platform::Share::deny_none);
    if (!r.ok())
        return !platform::file_exists(s.staging); // put in place already
    platform::File &f = r.file.get();
    if (s.end == s.start) {
        // Nothing of this run: the target stays as it is, or as the mailer left it.
        (void)r.file.close();
        return platform::file_delete(s.staging);
    }
    // Staging shorter than the recorded end lost bytes the journal counts on.
    auto size = platform::file_handle_size(f);
    if (!size || *size < s.end)
        return false;
    auto now = platform::file_identity(platform::resolve_name(s.target));
    if (now != s.copied) {
        // Only now are the run's bytes read back, to be staged after what the target holds.
        std::string ours(static_cast<std::size_t>(s.end - s.start), '\0');
        if (platform::file_pread(f, ours.data(), ours.size(), s.start) !=
            static_cast<long>(ours.size()))
            return false;
        std::string header(packet_header_size, '\0');
        if (s.packet && platform::file_pread(f, header.data(), header.size(), 0) !=
                            static_cast<long>(header.size()))
            return false;
        (void)r.file.close();
        return restage(s, ours, header, record) && stage_commit(s, record);
    }
    static const char zeros[2] = {};
    const std::uint64_t whole = s.end + (s.packet ? 2 : 0);
    bool ok = !s.packet || platform::file_pwrite(f, zeros, 2, s.end) == 2;
    // Cutting a file to the size it has would still wait for its last page's writeback.
    ok = ok && (*size == whole || platform::file_truncate(f, whole));
    ok = ok && platform::file_data_sync(f);
    ok = r.file.close() && ok;
    return ok && put_in_place(s);
}

std::string busy_name(const std::string &target) {
    std::size_t dot = target.rfind('.');
    std::size_t slash = target.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        dot = target.size();
    // Lower case, as the mailer makes it: on a case-sensitive disk another case is another lock.
    return target.substr(0, dot) + ".bsy";
}

namespace {

constexpr const char *busy_mark = "brevora ";
// No run holds a lock this long; one this old is a killed run's.
constexpr std::int64_t busy_oldest_seconds = 12 * 60 * 60;

// A lock this program left that no run holds any more.
bool busy_left_behind(const std::string &bsy) {
    std::string real = platform::resolve_name(bsy);
    auto text = platform::read_whole_file(real);
    auto attrs = platform::file_attributes(real);
    if (!text || !attrs || !text->starts_with(busy_mark))
        return false;
    int pid = 0;
    if (std::sscanf(text->c_str() + std::strlen(busy_mark), "%d", &pid) != 1 || pid <= 0)
        return false;
    bool old = platform::clock().now() - attrs->mtime > busy_oldest_seconds;
    return old || (!platform::process_alive(pid) && pid != platform::process_id());
}

} // namespace

BusyTake busy_take(const std::string &bsy) {
    std::string mine = busy_mark + std::to_string(platform::process_id()) + "\n";
    for (int attempt = 0; attempt < 2; ++attempt) {
        // The mailer's lock in another letter case is the same lock.
        if (!platform::file_exists(bsy)) {
            switch (platform::file_create_new(bsy, mine)) {
            case platform::CreateNew::made:
                return BusyTake::taken;
            case platform::CreateNew::failed:
                return BusyTake::failed;
            case platform::CreateNew::exists:
                break;
            }
        }
        if (attempt != 0 || !busy_left_behind(bsy))
            return BusyTake::busy;
        (void)platform::file_delete(platform::resolve_name(bsy));
    }
    return BusyTake::busy;
}

void busy_release(const std::string &bsy) {
    (void)platform::file_delete(bsy);
}

std::string stage_record(const StagedFile &s) {
    char line[256];
    const platform::FileIdentity id = s.copied.value_or(platform::FileIdentity{});
    std::snprintf(line, sizeof line,
                  "F %d %" PRIu64 " %" PRIu64 " %d %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRId64
                  "\n",
                  s.packet ? 1 : 0, s.start, s.end, s.copied ? 1 : 0, id.device, id.inode, id.size,
                  id.mtime_ns);
    return line + ("S " + s.staging + "\nT " + s.target + "\n");
}

std::optional<StagedFile> stage_parse(std::string_view journal, std::size_t &at) {
    auto next_line = [&](std::string &line) {
        std::size_t nl = journal.find('\n', at);
        if (nl == std::string_view::npos)
            return false;
        line.assign(journal.substr(at, nl - at));
        at = nl + 1;
        return true;
    };
    std::string f, staging, target;
    if (!next_line(f) || !next_line(staging) || !next_line(target) || !staging.starts_with("S ") ||
        !target.starts_with("T "))
        return std::nullopt;
    StagedFile s;
    int packet = 0, has_id = 0;
    platform::FileIdentity id;
    if (std::sscanf(f.c_str(),
                    "F %d %" SCNu64 " %" SCNu64 " %d %" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNd64,
                    &packet, &s.start, &s.end, &has_id, &id.device, &id.inode, &id.size,
                    &id.mtime_ns) != 8 ||
        s.end < s.start)
        return std::nullopt;
    s.packet = packet != 0;
    if (has_id)
        s.copied = id;
    s.staging = staging.substr(2);
    s.target = target.substr(2);
    return s;
}

} // namespace mail
