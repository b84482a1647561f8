// Appends go to the end of the record under the pass lock, and a full record is renamed
// to the older one: no byte is ever rewritten, so a kill leaves at worst an unfinished
// last line, which the reader skips.
#include "mail/dupe_record.h"

#include "platform/files.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>

namespace mail {
namespace {

constexpr std::size_t longest_msgid = 255;
constexpr std::size_t longest_key = longest_msgid + 6; // the area number and a blank
constexpr std::size_t check_digits = 8;
constexpr std::size_t most_reserved = std::size_t{1} << 20;

// Eight bytes at a time, read as little-endian words, with a multiply and a final mix: the
// same on every machine, since the file carries it, and quick enough for loading many lines.
std::uint64_t word_at(const char *p) {
    std::uint64_t w = 0;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

std::uint64_t key_hash(std::string_view key) {
    constexpr std::uint64_t k = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = key.size() * k;
    std::size_t i = 0;
    for (; i + 8 <= key.size(); i += 8) {
        h = (h ^ word_at(key.data() + i)) * k;
        h ^= h >> 29;
    }
    // The last bytes, zero-extended: the top of the key's last eight when it has them.
    std::size_t rest = key.size() - i;
    std::uint64_t w = 0;
    if (rest != 0 && key.size() >= 8) {
        w = word_at(key.data() + key.size() - 8) >> (64 - 8 * rest);
    } else {
        for (std::size_t b = 0; b < rest; ++b)
            w |= std::uint64_t{static_cast<unsigned char>(key[i + b])} << (8 * b);
    }
    h = (h ^ w) * k;
    h ^= h >> 32;
    h *= 0xd6e8feb86659fd93ull;
    h ^= h >> 32;
    return h;
}

// The check of a line is the high half of its key's hash. It is all the table keeps of
// the hash: its low bits place the entry and the whole of it sits in the slot.
std::uint32_t key_check(std::string_view key) {
    return static_cast<std::uint32_t>(key_hash(key) >> 32);
}

// The line is put together first and appended at once.
void append_record(std::string &out, std::uint32_t check, std::string_view key) {
    static const char hex[] = "0123456789abcdef";
    char line[check_digits + 1 + longest_key + 1];
    for (std::size_t i = 0; i < check_digits; ++i)
        line[i] = hex[(check >> (28 - 4 * i)) & 0xf];
    line[check_digits] = ' ';
    if (key.size() > longest_key) {
        out.append(line, check_digits + 1);
        out += key;
        out.push_back('\n');
        return;
    }
    std::memcpy(line + check_digits + 1, key.data(), key.size());
    line[check_digits + 1 + key.size()] = '\n';
    out.append(line, check_digits + key.size() + 2);
}

// The digits' values; every other byte has 0x10, which no digit sets.
constexpr std::array<std::uint8_t, 256> hex_values = [] {
    std::array<std::uint8_t, 256> t{};
    t.fill(0x10);
    for (std::uint8_t i = 0; i < 10; ++i)
        t['0' + i] = i;
    for (std::uint8_t i = 0; i < 6; ++i)
        t['a' + i] = t['A' + i] = static_cast<std::uint8_t>(10 + i);
    return t;
}();

// The check of a whole line of the right form; none for a line cut short or damaged in
// its form. The key is not hashed: an entry is only ever found for a key that is equal to
// its own and has its check, so a line whose key and check do not match is never found.
// No branch per digit: a random mix of digits and letters would mispredict most of them.
std::optional<std::uint32_t> record_key(std::string_view line, std::string_view &key) {
    if (line.size() < check_digits + 4 || line[check_digits] != ' ')
        return std::nullopt;
    std::uint32_t want = 0, bad = 0;
    for (std::size_t i = 0; i < check_digits; ++i) {
        std::uint32_t v = hex_values[static_cast<unsigned char>(line[i])];
        bad |= v;
        want = want << 4 | (v & 0xf);
    }
    if (bad & 0x10)
        return std::nullopt;
    key = line.substr(check_digits + 1);
    std::size_t blank = 0;
    while (blank < key.size() && key[blank] != ' ')
        ++blank;
    if (key.size() > longest_key || blank == 0 || blank == key.size() || blank + 1 == key.size())
        return std::nullopt;
    return want;
}

enum : std::uint32_t { store_current, store_older, store_new };

const std::string &store_text(const DupeRecord &d, std::uint32_t store) {
    return store == store_current ? d.keys : store == store_older ? d.old_keys : d.new_keys;
}

std::string_view entry_key(const DupeRecord &d, std::uint32_t e) {
    const DupeEntry &entry = d.entries[e];
    return std::string_view(store_text(d, entry.store)).substr(entry.at, entry.size);
}

std::size_t home(const DupeRecord &d, std::uint32_t check) {
    return static_cast<std::size_t>(check) & (d.table.size() - 1);
}

// The slot holding the key, or the free slot where it would go. The checks sit in the
// slots, so a probe reads an entry's key only when its check matches.
std::size_t find_slot(const DupeRecord &d, std::uint32_t check, std::string_view key) {
    std::size_t mask = d.table.size() - 1;
    for (std::size_t i = home(d, check);; i = (i + 1) & mask) {
        const DupeSlot &slot = d.table[i];
        if (slot.entry == 0 || (slot.check == check && entry_key(d, slot.entry - 1) == key))
            return i;
    }
}

void grow_table(DupeRecord &d, std::size_t want) {
    // At most three quarters full: the probes stay short, and they read neighbouring slots.
    std::size_t size = 16;
    while (size / 4 * 3 < want)
        size *= 2;
    if (size <= d.table.size())
        return;
    std::vector<DupeSlot> old(size);
    old.swap(d.table);
    std::size_t mask = size - 1;
    for (const DupeSlot &slot : old) {
        if (slot.entry == 0)
            continue;
        std::size_t i = home(d, d.entries[slot.entry - 1].check);
        while (d.table[i].entry != 0)
            i = (i + 1) & mask;
        d.table[i] = slot;
    }
}

// Makes room for one more entry; the slots found before may have moved.
void reserve_one(DupeRecord &d) {
    if (d.in_table + 1 > d.table.size() / 4 * 3) {
        grow_table(d, d.in_table + 1);
        ++d.table_changes;
    }
}

// A new entry for a key not in the table, at the free slot that find_slot gave for it.
std::uint32_t add_entry(DupeRecord &d, std::size_t slot, const DupeEntry &entry) {
    auto e = static_cast<std::uint32_t>(d.entries.size());
    d.entries.push_back(entry);
    d.table[slot] = {entry.check, e + 1};
    ++d.in_table;
    ++d.table_changes;
    return e;
}

// Removes an entry from the table, moving back the entries that probed past it. The slot
// is found by the entry's number, without reading keys.
void forget(DupeRecord &d, std::uint32_t e) {
    std::size_t mask = d.table.size() - 1;
    std::size_t i = home(d, d.entries[e].check);
    while (d.table[i].entry != e + 1) {
        if (d.table[i].entry == 0)
            return;
        i = (i + 1) & mask;
    }
    --d.in_table;
    ++d.table_changes;
    for (std::size_t j = i;;) {
        d.table[i] = {};
        for (;;) {
            j = (j + 1) & mask;
            if (d.table[j].entry == 0)
                return;
            std::size_t k = home(d, d.entries[d.table[j].entry - 1].check);
            bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
            if (!stays)
                break;
        }
        d.table[i] = d.table[j];
        i = j;
    }
}

struct AreaDigits {
    char text[8];
    std::size_t size;
};

AreaDigits area_digits(std::uint16_t area) {
    AreaDigits a{};
    a.size =
        static_cast<std::size_t>(std::to_chars(a.text, a.text + sizeof a.text, area).ptr - a.text);
    return a;
}

void make_key(std::string &key, std::uint16_t area, std::string_view msgid) {
    AreaDigits a = area_digits(area);
    key.resize(a.size + 1 + msgid.size());
    std::memcpy(key.data(), a.text, a.size);
    key[a.size] = ' ';
    std::memcpy(key.data() + a.size + 1, msgid.data(), msgid.size());
}

// The key asked about, hashed already when it was fetched ahead.
void build_key(DupeRecord &d, std::uint16_t area, std::string_view msgid) {
    make_key(d.key, area, msgid);
    d.key_check = d.key == d.ahead_key ? d.ahead_check : key_check(d.key);
    d.ahead_key.clear();
}

// The key last asked about, for the next save. Within a pass nothing drops out: the next
// load takes only the newest.
void remember(DupeRecord &d) {
    append_record(d.unsaved, d.key_check, d.key);
}

// The key last asked about, added to the table unless it is there already.
std::optional<std::uint32_t> add_asked(DupeRecord &d) {
    if (d.key.empty() || d.entries.size() >= 0xfffffffeu)
        return std::nullopt;
    if (d.key_changes != d.table_changes) {
        reserve_one(d);
        d.key_slot = find_slot(d, d.key_check, d.key);
    }
    if (d.table[d.key_slot].entry != 0)
        return std::nullopt;
    if (d.new_keys.size() + d.key.size() > 0xffffffffu)
        return std::nullopt;
    auto at = static_cast<std::uint32_t>(d.new_keys.size());
    d.new_keys += d.key;
    return add_entry(d, d.key_slot,
                     {d.key_check, at, static_cast<std::uint32_t>(d.key.size()), store_new});
}

void say_failure(DupeRecord &d, const MailSettings &settings, const std::string &name) {
    if (d.failure_said)
        return;
    d.failure_said = true;
    io_console(settings.io, "\nCan't write " + name + "; duplicates stored now may come again\n");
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

// Reads the last `want` bytes of the file (all of it when it is shorter) into out; false
// when it cannot be read. at_start tells whether they begin the file.
bool read_record_end(const std::string &name, std::uint64_t want, std::string &out,
                     bool &at_start) {
    auto f = platform::file_open_owned(name, platform::Access::read, platform::Share::deny_none);
    if (!f.ok())
        return false;
    auto size = platform::file_handle_size(f.file.get());
    if (!size)
        return false;
    std::uint64_t take = std::min(*size, want);
    if (take > 0xffffffffu)
        return false;
    std::uint64_t from = *size - take;
    out.resize(static_cast<std::size_t>(take));
    std::size_t done = 0;
    while (done < out.size()) {
        long got =
            platform::file_pread(f.file.get(), out.data() + done, out.size() - done, from + done);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    at_start = from == 0;
    return true;
}

// An entry for each whole line of the current file that checks, oldest first; the lines
// are counted all the same, since they fill the file.
void take_current(DupeRecord &d) {
    std::string_view all(d.keys);
    std::uint64_t lines = 0;
    for (std::size_t at = 0, nl; (nl = all.find('\n', at)) != std::string_view::npos; at = nl + 1) {
        ++lines;
        std::string_view key;
        if (auto check = record_key(all.substr(at, nl - at), key))
            d.entries.push_back({*check, static_cast<std::uint32_t>(key.data() - all.data()),
                                 static_cast<std::uint32_t>(key.size()), store_current});
    }
    d.file_records = lines;
    d.torn = !all.empty() && all.back() != '\n';
    if (d.entries.size() > d.limit)
        d.entries.erase(d.entries.begin(), d.entries.begin() + static_cast<std::ptrdiff_t>(
                                                                   d.entries.size() - d.limit));
}

// Entries for up to `want` of the newest lines of the older file's text, newest first, going
// back from its end; false when the text runs out before, not being the whole file.
bool take_older(DupeRecord &d, std::size_t want, bool at_start) {
    std::string_view all(d.old_keys);
    std::size_t end = all.rfind('\n'); // what follows it is cut short
    for (std::size_t taken = 0; end != std::string_view::npos && taken < want;) {
        const void *nl = memrchr(all.data(), '\n', end);
        if (!nl && !at_start)
            return false;
        std::size_t start =
            nl ? static_cast<std::size_t>(static_cast<const char *>(nl) - all.data()) + 1 : 0;
        std::string_view key;
        if (auto check = record_key(all.substr(start, end - start), key)) {
            d.entries.push_back({*check, static_cast<std::uint32_t>(key.data() - all.data()),
                                 static_cast<std::uint32_t>(key.size()), store_older});
            ++taken;
        }
        end = nl ? start - 1 : std::string_view::npos;
    }
    return true;
}

// The older file is read from its end: first about as many bytes as the lines wanted
// should take, going by the lines' length in the current file, then, if they were not
// enough, all of it.
bool read_older(DupeRecord &d, std::size_t want) {
    std::uint64_t line_size = d.file_records ? d.keys.size() / d.file_records + 1 : 64;
    std::uint64_t guess = want * (line_size + line_size / 4) + 4096;
    std::size_t had = d.entries.size();
    bool at_start = false;
    if (!read_record_end(d.old_file, guess, d.old_keys, at_start))
        return false;
    if (take_older(d, want, at_start))
        return true;
    d.entries.resize(had);
    return read_record_end(d.old_file, UINT64_MAX, d.old_keys, at_start) &&
           take_older(d, want, true);
}

// Puts the loaded entries in the table, each slot fetched some entries ahead. A line
// repeated keeps the slot of the first one.
void put_in_loaded(DupeRecord &d) {
    constexpr std::size_t ahead = 16;
    std::size_t count = d.entries.size();
    for (std::size_t e = 0; e < count; ++e) {
        if (e + ahead < count)
            __builtin_prefetch(&d.table[home(d, d.entries[e + ahead].check)]);
        reserve_one(d);
        const DupeEntry &entry = d.entries[e];
        std::size_t slot = find_slot(d, entry.check, entry_key(d, static_cast<std::uint32_t>(e)));
        if (d.table[slot].entry != 0)
            continue;
        d.table[slot] = {entry.check, static_cast<std::uint32_t>(e + 1)};
        ++d.in_table;
    }
    ++d.table_changes;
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
    d.unsynced = true;
    bool ok = wrote == static_cast<long>(d.unsaved.size());
    ok = f.file.close() && ok;
    if (d.torn)
        d.unsaved.erase(d.unsaved.begin());
    d.torn = !ok;
    if (ok)
        d.file_records += line_count(d.unsaved);
    return ok;
}

// Freeing a large file's blocks can wait for the disk, so the last handle of the older
// file set aside is closed by a thread.
void close_later(DupeRecord &d, platform::File f) {
    if (!d.closing)
        d.closing = std::make_unique<platform::BackgroundJob>();
    d.closing->start([f]() mutable { platform::file_close(f); });
}

// The full record becomes the older one. The previous older one goes first, so that the
// rename replaces no file, which would make the file system write the renamed one out at
// once; the full one holds every line that is remembered, so a kill in between loses
// nothing.
bool rotate(DupeRecord &d) {
    auto older =
        platform::file_open_owned(d.old_file, platform::Access::read, platform::Share::deny_none);
    if (platform::file_delete(d.old_file))
        after_write();
    // The full record is on disk under its new name before the new one starts.
    bool ok = (!d.unsynced || platform::file_data_sync(d.file)) &&
              platform::file_rename(d.file, platform::resolve_name(d.old_file)) &&
              platform::folder_sync(d.file);
    after_write();
    if (ok) {
        d.unsynced = false;
        d.listed = false;
    }
    if (older.ok())
        close_later(d, older.file.release());
    if (ok) {
        d.file_records = 0;
        d.torn = false;
    }
    return ok;
}

} // namespace

std::string_view dupe_line_key(std::string_view line) {
    std::string_view key;
    auto check = record_key(line, key);
    return check && *check == key_check(key) ? key : std::string_view{};
}

std::string dupe_file_name(const std::string &path) {
    return path + "MSGIDS.DUP";
}

std::string dupe_old_file_name(const std::string &path) {
    return path + "MSGIDS.OLD";
}

void dupe_load(DupeRecord &d, const MailSettings &settings) {
    d = DupeRecord{};
    d.limit = settings.dupes;
    if (d.limit == 0)
        return;
    d.file = dupe_file_name(settings.message_path);
    d.old_file = dupe_old_file_name(settings.message_path);
    // Room for what a pass usually adds as well, so that it seldom grows.
    std::size_t room = std::min<std::size_t>(std::size_t{d.limit} + d.limit / 2, most_reserved);
    grow_table(d, room);
    d.entries.reserve(room);
    // The newest `limit` lines of the two files are taken: the current file is read whole
    // and the older one only as far back as they reach.
    bool at_start = true;
    if (platform::file_exists(d.file) && !read_record_end(d.file, UINT64_MAX, d.keys, at_start)) {
        io_console(settings.io, "\nCan't read " + d.file + "; duplicates are not checked\n");
        d.limit = 0;
        return;
    }
    take_current(d);
    if (d.entries.size() < d.limit && platform::file_exists(d.old_file) &&
        !read_older(d, d.limit - d.entries.size())) {
        io_console(settings.io, "\nCan't read " + d.old_file + "; duplicates are not checked\n");
        d.limit = 0;
        return;
    }
    put_in_loaded(d);
    // Room for the keys of what a pass usually adds, going by the lines' length in the
    // current file; only what is used is ever touched, and the keys do not move as they come.
    std::size_t line_size = d.file_records ? d.keys.size() / d.file_records + 1 : 64;
    d.new_keys.reserve((std::max(room, d.entries.size()) - d.entries.size()) * line_size);
}

std::string_view dupe_msgid(std::string_view text) {
    static constexpr std::string_view keyword = "\x01MSGID:";
    std::size_t at = 0;
    // Control lines start with the byte 1, so the search jumps from one to the next.
    for (;; ++at) {
        const void *p = std::memchr(text.data() + at, 1, text.size() - at);
        if (!p)
            return {};
        at = static_cast<std::size_t>(static_cast<const char *>(p) - text.data());
        if (text.substr(at, keyword.size()) == keyword)
            break;
    }
    std::string_view rest = text.substr(at + keyword.size());
    rest = rest.substr(0, rest.find('\r'));
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == ' ')
        rest.remove_suffix(1);
    // A longer one is not cut to fit: two different MSGIDs must never become one.
    return rest.size() <= longest_msgid ? rest : std::string_view{};
}

void dupe_prefetch(DupeRecord &d, std::uint16_t area, std::string_view msgid) {
    if (d.limit == 0 || msgid.empty())
        return;
    make_key(d.ahead_key, area, msgid);
    d.ahead_check = key_check(d.ahead_key);
    __builtin_prefetch(&d.table[home(d, d.ahead_check)]);
}

bool dupe_seen(DupeRecord &d, std::uint16_t area, std::string_view msgid) {
    d.key.clear();
    if (d.limit == 0 || msgid.empty())
        return false;
    build_key(d, area, msgid);
    // Room first, so that the slot found stays right for dupe_queued or dupe_stored.
    reserve_one(d);
    d.key_slot = find_slot(d, d.key_check, d.key);
    d.key_changes = d.table_changes;
    return d.table[d.key_slot].entry != 0;
}

void dupe_queued(DupeRecord &d, std::uint16_t area) {
    auto e = add_asked(d);
    if (!e)
        return;
    DupeQueue &q = d.queued[area];
    q.entries.push_back(*e);
    append_record(q.lines, d.key_check, d.key);
}

void dupe_stored(DupeRecord &d) {
    if (add_asked(d))
        remember(d);
}

namespace {

void settle(DupeRecord &d, DupeQueue &q, bool written) {
    if (written) {
        d.unsaved += q.lines;
    } else {
        for (std::uint32_t e : q.entries)
            forget(d, e);
    }
    q.entries.clear();
    q.lines.clear();
}

} // namespace

void dupe_batch_written(DupeRecord &d, std::uint16_t area, bool written) {
    auto hit = d.queued.find(area);
    if (hit != d.queued.end())
        settle(d, hit->second, written);
}

void dupe_batch_held(DupeRecord &d, std::uint16_t area) {
    auto hit = d.queued.find(area);
    if (hit == d.queued.end())
        return;
    DupeQueue &q = hit->second;
    DupeQueue &h = d.held[area];
    h.entries.insert(h.entries.end(), q.entries.begin(), q.entries.end());
    h.lines += q.lines;
    q.entries.clear();
    q.lines.clear();
}

void dupe_held_written(DupeRecord &d, std::uint16_t area, bool written) {
    auto hit = d.held.find(area);
    if (hit != d.held.end())
        settle(d, hit->second, written);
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
    // A full record is set aside, so the two files hold the newest messages and some more;
    // when the rename fails the record only grows.
    if (d.file_records >= d.limit)
        (void)rotate(d);
    if (append_unsaved(d))
        d.unsaved.clear();
    else
        say_failure(d, settings, d.file);
}

bool dupe_sync(DupeRecord &d) {
    if (!d.unsynced)
        return true;
    // The file may be new: its folder entry must be on disk too.
    bool ok = platform::file_data_sync(d.file) && (d.listed || platform::folder_sync(d.file));
    d.unsynced = !ok;
    d.listed = ok;
    return ok;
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
        io_console(settings.io, line);
    }
    std::snprintf(line, sizeof line, "\nTotal duplicates skipped: %lu\n",
                  static_cast<unsigned long>(d.skipped_total));
    io_console(settings.io, line);
}

} // namespace mail
