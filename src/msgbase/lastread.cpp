// The in-memory last-read pointers and the current user's record of LASTREAD.BBS.
#include "msgbase/lastread.h"

#include "msgbase/file_access.h"
#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace msgbase {
namespace {

using platform::Access;
using platform::Share;

std::uint64_t record_offset(const LastReadTable &table, std::uint16_t user_number) {
    return std::uint64_t{table.pointers.size()} * 2 * (user_number - 1u);
}

// Our record patched into the file's bytes, then the whole file replaced by a new one: a
// full disk or a read-only folder leaves the old file whole instead of an empty or torn one.
bool replace_record(const std::string &name, std::string &bytes, const LastReadTable &table,
                    std::uint16_t user_number) {
    // Other users' records stay as they are; a record beyond the end grows the file.
    const std::size_t at = static_cast<std::size_t>(record_offset(table, user_number));
    if (bytes.size() < at + table.pointers.size() * 2)
        bytes.resize(at + table.pointers.size() * 2, '\0');
    for (std::size_t i = 0; i < table.pointers.size(); ++i) {
        bytes[at + 2 * i] = static_cast<char>(table.pointers[i] & 0xff);
        bytes[at + 2 * i + 1] = static_cast<char>(table.pointers[i] >> 8);
    }
    return platform::file_replace(name, bytes);
}

} // namespace

bool lastread_create(LastReadTable &table, std::uint16_t total_areas) {
    if (!platform::allocation_fits(std::size_t{total_areas} * 2))
        return false;
    table.pointers.assign(total_areas, 0);
    return true;
}

std::string lastread_file_name(const std::string &message_path) {
    return message_path + "LASTREAD.BBS";
}

bool is_tracked(const LastReadTable &table, std::uint16_t area) {
    return area >= 1 && area <= table.pointers.size();
}

std::uint16_t lastread_get(const LastReadTable &table, std::uint16_t area) {
    return is_tracked(table, area) ? table.pointers[area - 1u] : 0;
}

void lastread_set(LastReadTable &table, std::uint16_t area, std::uint16_t message) {
    if (is_tracked(table, area))
        table.pointers[area - 1u] = message;
}

void load_lastread(LastReadTable &table, const std::string &message_path,
                   std::uint16_t user_number) {
    if (table.pointers.empty() || user_number == 0)
        return;
    auto r =
        platform::file_open_owned(lastread_file_name(message_path), Access::read, Share::deny_none);
    if (!r.ok())
        return;
    std::string bytes(table.pointers.size() * 2, '\0');
    long n = platform::file_pread(r.file.get(), bytes.data(), bytes.size(),
                                  record_offset(table, user_number));
    // Byte by byte: a record that ends inside a word replaces its low byte and keeps the
    // high byte that was there; what the file does not hold keeps its value.
    for (long i = 0; i < n; ++i) {
        auto byte = static_cast<std::uint16_t>(
            static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]));
        std::uint16_t &p = table.pointers[static_cast<std::size_t>(i / 2)];
        p = i % 2 == 0 ? static_cast<std::uint16_t>((p & 0xff00) | byte)
                       : static_cast<std::uint16_t>((p & 0x00ff) | byte << 8);
    }
}

bool save_lastread(const LastReadTable &table, const std::string &message_path,
                   std::uint16_t user_number) {
    if (table.pointers.empty() || user_number == 0)
        return true;
    std::string name = platform::resolve_name(lastread_file_name(message_path));
    std::string bytes;
    bool ok = true;
    std::optional<platform::OwnedFile> old;
    if (platform::file_exists(name)) {
        // Held against other writers until the new file is in place, so that a record the
        // BBS writes meanwhile is not lost under our copy.
        static constexpr OpenTexts texts{" Awaiting access... ", "", ""};
        old =
            open_waiting(name, Access::read, Share::deny_write, platform::open_existing, 3, texts);
        auto size = old ? platform::file_handle_size(old->get()) : std::nullopt;
        ok = size.has_value();
        if (ok && *size > 0) {
            bytes.resize(static_cast<std::size_t>(*size));
            ok = platform::file_pread(old->get(), bytes.data(), bytes.size(), 0) ==
                 static_cast<long>(bytes.size());
        }
    }
    ok = ok && replace_record(name, bytes, table, user_number);
    if (!ok) {
        report_error(" Can't write LASTREAD.BBS ");
        report_wait();
    }
    return ok;
}

} // namespace msgbase
