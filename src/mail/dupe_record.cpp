// Appends go to the end of the record under the pass lock; a rewrite goes to a temporary
// file, is synced and renamed over the record, so a kill leaves either the old or the new
// file whole, and at worst an unfinished last line that the reader skips.
#include "mail/dupe_record.h"

#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

namespace mail {
namespace {

constexpr std::size_t longest_msgid = 255;
constexpr std::size_t hash_digits = 16;
constexpr std::size_t most_reserved = std::size_t{1} << 20;

std::uint64_t key_hash(std::string_view key) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : key) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

void append_record(std::string &out, std::uint64_t hash, std::string_view key) {
    static const char hex[] = "0123456789abcdef";
    for (int shift = 60; shift >= 0; shift -= 4)
        out.push_back(hex[(hash >> shift) & 0xf]);
    out.push_back(' ');
    out += key;
    out.push_back('\n');
}

// The hash of a line that is whole and checks, with its key; none for a damaged line.
std::optional<std::uint64_t> record_key(std::string_view line, std::string_view &key) {
    if (line.size() < hash_digits + 4 || line[hash_digits] != ' ')
        return std::nullopt;
    std::uint64_t want = 0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + hash_digits, want, 16);
    if (ec != std::errc{} || end != line.data() + hash_digits)
        return std::nullopt;
    key = line.substr(hash_digits + 1);
    std::size_t blank = key.find(' ');
    if (blank == 0 || blank == std::string_view::npos || blank + 1 == key.size() ||
        key_hash(key) != want)
        return std::nullopt;
    return want;
}

std::string_view entry_key(const DupeRecord &d, std::uint32_t e) {
    return std::string_view(d.keys).substr(d.entries[e].at, d.entries[e].size);
}

std::size_t home(const DupeRecord &d, std::uint64_t hash) {
    return static_cast<std::size_t>(hash) & (d.table.size() - 1);
}

// The slot holding the key, or the free slot where it would go.
std::size_t find_slot(const DupeRecord &d, std::uint64_t hash, std::string_view key) {
    std::size_t mask = d.table.size() - 1;
    for (std::size_t i = home(d, hash);; i = (i + 1) & mask) {
        std::uint32_t slot = d.table[i];
        if (slot == 0)
            return i;
        const DupeEntry &e = d.entries[slot - 1];
        if (e.hash == hash && entry_key(d, slot - 1) == key)
            return i;
    }
}

void grow_table(DupeRecord &d, std::size_t want) {
    std::size_t size = 16;
    while (size < want * 2)
        size *= 2;
    if (size <= d.table.size())
        return;
    std::vector<std::uint32_t> old(size);
    old.swap(d.table);
    std::size_t mask = size - 1;
    for (std::uint32_t slot : old) {
        if (slot == 0)
            continue;
        std::size_t i = home(d, d.entries[slot - 1].hash);
        while (d.table[i] != 0)
            i = (i + 1) & mask;
        d.table[i] = slot;
    }
}

// A new entry for the key, which is not in the table yet.
std::uint32_t add_entry(DupeRecord &d, std::uint64_t hash, std::uint32_t at, std::size_t size) {
    if ((d.in_table + 1) * 2 > d.table.size())
        grow_table(d, d.in_table + 1);
    auto e = static_cast<std::uint32_t>(d.entries.size());
    d.entries.push_back({hash, at, static_cast<std::uint32_t>(size)});
    d.table[find_slot(d, hash, entry_key(d, e))] = e + 1;
    ++d.in_table;
    return e;
}

// Removes an entry from the table, moving back the entries that probed past it.
void forget(DupeRecord &d, std::uint32_t e) {
    std::size_t mask = d.table.size() - 1;
    std::size_t i = find_slot(d, d.entries[e].hash, entry_key(d, e));
    if (d.table[i] != e + 1)
        return;
    --d.in_table;
    for (std::size_t j = i;;) {
        d.table[i] = 0;
        for (;;) {
            j = (j + 1) & mask;
            if (d.table[j] == 0)
                return;
            std::size_t k = home(d, d.entries[d.table[j] - 1].hash);
            bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!stays)
                break;
        }
        d.table[i] = d.table[j];
        i = j;
    }
}

void build_key(DupeRecord &d, std::uint16_t area, std::string_view msgid) {
    char digits[8];
    auto end = std::to_chars(digits, digits + sizeof digits, area).ptr;
    d.key.assign(digits, end);
    d.key.push_back(' ');
    d.key += msgid;
    d.key_hash = key_hash(d.key);
}

void drop_oldest(DupeRecord &d) {
    while (d.order.size() > d.limit) {
        std::uint32_t oldest = d.order.front();
        d.order.pop_front();
        forget(d, oldest);
    }
}

// Oldest entries drop out beyond the limit, in memory now and in the file at its rewrite.
void remember(DupeRecord &d, std::uint32_t e) {
    d.order.push_back(e);
    append_record(d.unsaved, d.entries[e].hash, entry_key(d, e));
    drop_oldest(d);
}

// The key last asked about, added to the table unless it is there already.
std::optional<std::uint32_t> add_asked(DupeRecord &d) {
    if (d.key.empty() || d.entries.size() >= 0xfffffffeu)
        return std::nullopt;
    if (d.table.empty())
        grow_table(d, 1);
    std::size_t i = find_slot(d, d.key_hash, d.key);
    if (d.table[i] != 0)
        return std::nullopt;
    auto at = static_cast<std::uint32_t>(d.keys.size());
    d.keys += d.key;
    return add_entry(d, d.key_hash, at, d.key.size());
}

void say_failure(DupeRecord &d, const MailSettings &settings, const std::string &name) {
    if (d.failure_said)
        return;
    d.failure_said = true;
    settings.io.console("\nCan't write " + name + "; duplicates stored now may come again\n");
}

void after_write() {
    if (dupe_after_write)
        dupe_after_write();
}

std::uint64_t line_count(std::string_view text) {
    std::uint64_t n = 0;
    for (char c : text)
        n += c == '\n';
    return n;
}

bool append_unsaved(DupeRecord &d) {
    auto f = platform::file_open_owned(d.file, platform::Access::write, platform::Share::deny_none,
                                       platform::open_create | platform::open_append);
    if (!f.ok())
        return false;
    // A line cut short by an earlier failure must not swallow the first new one.
    if (d.torn)
        d.unsaved.insert(d.unsaved.begin(), '\n');
    long wrote = platform::file_write(f.file.get(), d.unsaved.data(), d.unsaved.size());
    after_write();
    bool ok = wrote == static_cast<long>(d.unsaved.size());
    ok = f.file.close() && ok;
    if (d.torn)
        d.unsaved.erase(d.unsaved.begin());
    d.torn = !ok;
    if (ok)
        d.file_records += line_count(d.unsaved);
    return ok;
}

bool rewrite(DupeRecord &d, const std::string &temp) {
    std::string text;
    text.reserve(d.order.size() * 48);
    for (std::uint32_t e : d.order)
        append_record(text, d.entries[e].hash, entry_key(d, e));
    auto f = platform::file_open_owned(temp, platform::Access::write, platform::Share::deny_none,
                                       platform::open_create | platform::open_truncate);
    if (!f.ok())
        return false;
    bool ok = platform::file_write(f.file.get(), text.data(), text.size()) ==
              static_cast<long>(text.size());
    after_write();
    // The rename must not publish a file whose bytes are not yet on the disk.
    ok = ok && platform::file_sync(f.file.get());
    ok = f.file.close() && ok;
    ok = ok && platform::file_rename(temp, platform::resolve_name(d.file));
    after_write();
    if (!ok) {
        (void)platform::file_delete(temp);
        return false;
    }
    d.file_records = d.order.size();
    d.torn = false;
    return true;
}

} // namespace

std::string dupe_file_name(const std::string &path) {
    return path + "MSGIDS.DUP";
}

std::string dupe_temp_file_name(const std::string &path) {
    return path + "MSGIDS.$$$";
}

void dupe_load(DupeRecord &d, const MailSettings &settings) {
    d = DupeRecord{};
    d.limit = settings.dupes;
    if (d.limit == 0)
        return;
    d.file = dupe_file_name(settings.message_path);
    grow_table(d, std::min<std::size_t>(d.limit, most_reserved));
    if (!platform::file_exists(d.file))
        return;
    auto text = platform::read_whole_file(d.file);
    if (!text || text->size() > 0xffffffffu) {
        settings.io.console("\nCan't read " + d.file + "; duplicates are not checked\n");
        d.limit = 0;
        return;
    }
    // The file's bytes are the key store: its entries point at their lines.
    d.keys = std::move(*text);
    std::string_view all(d.keys);
    std::size_t at = 0;
    for (std::size_t nl; (nl = all.find('\n', at)) != std::string_view::npos; at = nl + 1) {
        ++d.file_records;
        std::string_view key;
        auto hash = record_key(all.substr(at, nl - at), key);
        if (!hash || d.table[find_slot(d, *hash, key)] != 0)
            continue;
        auto key_at = static_cast<std::uint32_t>(key.data() - all.data());
        d.order.push_back(add_entry(d, *hash, key_at, key.size()));
        drop_oldest(d);
    }
    d.torn = at != all.size();
}

std::string_view dupe_msgid(std::string_view text) {
    static constexpr std::string_view keyword = "\x01MSGID:";
    std::size_t at = text.find(keyword);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = text.substr(at + keyword.size());
    rest = rest.substr(0, rest.find('\r'));
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1);
    // A longer one is not cut to fit: two different MSGIDs must never become one.
    return rest.size() <= longest_msgid ? rest : std::string_view{};
}

bool dupe_seen(DupeRecord &d, std::uint16_t area, std::string_view msgid) {
    d.key.clear();
    if (d.limit == 0 || msgid.empty())
        return false;
    build_key(d, area, msgid);
    return d.table[find_slot(d, d.key_hash, d.key)] != 0;
}

void dupe_queued(DupeRecord &d, std::uint16_t area) {
    if (auto e = add_asked(d))
        d.queued[area].push_back(*e);
}

void dupe_stored(DupeRecord &d) {
    if (auto e = add_asked(d))
        remember(d, *e);
}

void dupe_batch_written(DupeRecord &d, std::uint16_t area, bool written) {
    auto hit = d.queued.find(area);
    if (hit == d.queued.end())
        return;
    for (std::uint32_t e : hit->second) {
        if (written)
            remember(d, e);
        else
            forget(d, e);
    }
    hit->second.clear();
}

void dupe_skipped(DupeRecord &d, int table_position) {
    ++d.skipped_total;
    if (table_position < 0)
        return;
    auto i = static_cast<std::size_t>(table_position);
    if (i >= d.skipped.size())
        d.skipped.resize(i + 1);
    ++d.skipped[i];
}

void dupe_save(DupeRecord &d, const MailSettings &settings) {
    if (d.limit == 0 || d.unsaved.empty())
        return;
    std::uint64_t grown = d.file_records + line_count(d.unsaved);
    bool ok = grown > std::uint64_t{d.limit} + d.limit / 2
                  ? rewrite(d, dupe_temp_file_name(settings.message_path))
                  : append_unsaved(d);
    if (ok)
        d.unsaved.clear();
    else
        say_failure(d, settings, d.file);
}

void dupe_summary(const DupeRecord &d, const MailSettings &settings) {
    if (d.skipped_total == 0)
        return;
    const auto &areas = settings.areas;
    char line[160];
    for (std::size_t i = 0; i < areas.size() && i < d.skipped.size(); ++i) {
        if (d.skipped[i] == 0)
            continue;
        std::snprintf(line, sizeof line, "Duplicates skipped in area #%u %s: %lu\n",
                      unsigned{areas[i].number}, areas[i].name.c_str(),
                      static_cast<unsigned long>(d.skipped[i]));
        settings.io.console(line);
    }
    std::snprintf(line, sizeof line, "\nTotal duplicates skipped: %lu\n",
                  static_cast<unsigned long>(d.skipped_total));
    settings.io.console(line);
}

} // namespace mail
