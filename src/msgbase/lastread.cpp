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

void save_lastread(const LastReadTable &table, const std::string &message_path,
                   std::uint16_t user_number) {
    if (table.pointers.empty() || user_number == 0)
        return;
    std::string name = lastread_file_name(message_path);
    auto r = platform::file_open_owned(name, Access::read_write, Share::deny_none);
    if (!r.ok())
        r = platform::file_open_owned(name, Access::read_write, Share::deny_none,
                                      platform::open_create);
    if (!r.ok())
        return;
    std::string bytes;
    bytes.reserve(table.pointers.size() * 2);
    for (std::uint16_t p : table.pointers) {
        bytes.push_back(static_cast<char>(p & 0xff));
        bytes.push_back(static_cast<char>(p >> 8));
    }
    // Other users' records are never touched; a record beyond the end grows the file.
    // Failures here are silent by design: the file keeps what it held. The BBS keeps the
    // file open and writes its users' records in place, so it is never replaced whole;
    // the sync puts this user's record on disk.
    if (platform::file_pwrite(r.file.get(), bytes.data(), bytes.size(),
                              record_offset(table, user_number)) > 0)
        (void)platform::file_data_sync(r.file.get());
    (void)r.file.close();
}

} // namespace msgbase
