// The in-memory last-read pointers and the current user's record of LASTREAD.BBS.
#include "msgbase/lastread.h"

#include "platform/files.h"
#include "platform/memory.h"

namespace msgbase {
namespace {

using platform::Access;
using platform::Share;

std::uint64_t record_offset(const LastReadTable &table, std::uint16_t user_number) {
    return std::uint64_t{table.pointers.size()} * 2 * (user_number - 1u);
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
    auto r = platform::file_open(lastread_file_name(message_path), Access::read, Share::deny_none);
    if (!r.ok())
        return;
    std::string bytes(table.pointers.size() * 2, '\0');
    long n =
        platform::file_pread(r.file, bytes.data(), bytes.size(), record_offset(table, user_number));
    platform::file_close(r.file);
    // Only whole words that were there replace pointers; the rest keep their values.
    for (long i = 0; i + 1 < n; i += 2) {
        auto lo = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
        auto hi = static_cast<unsigned char>(bytes[static_cast<std::size_t>(i) + 1]);
        table.pointers[static_cast<std::size_t>(i / 2)] = static_cast<std::uint16_t>(lo | hi << 8);
    }
}

void save_lastread(const LastReadTable &table, const std::string &message_path,
                   std::uint16_t user_number) {
    if (table.pointers.empty() || user_number == 0)
        return;
    std::string name = lastread_file_name(message_path);
    auto r = platform::file_open(name, Access::read_write, Share::deny_none);
    if (!r.ok())
        r = platform::file_open(name, Access::read_write, Share::deny_none, platform::open_create);
    if (!r.ok())
        return;
    std::string bytes;
    bytes.reserve(table.pointers.size() * 2);
    for (std::uint16_t p : table.pointers) {
        bytes.push_back(static_cast<char>(p & 0xff));
        bytes.push_back(static_cast<char>(p >> 8));
    }
    // Other users' records are never touched; a record beyond the end grows the file.
    (void)platform::file_pwrite(r.file, bytes.data(), bytes.size(),
                                record_offset(table, user_number));
    platform::file_close(r.file);
}

} // namespace msgbase
