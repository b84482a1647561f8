// Appends go to the end of the record under the pass lock; a rewrite goes to a temporary
// file, is synced and renamed over the record, so a kill leaves either the old or the new
// file whole, and at worst an unfinished last line that the reader skips.
#include "mail/dupe_record.h"

#include "platform/files.h"

#include <charconv>
#include <cstdio>

namespace mail {
namespace {

constexpr std::size_t longest_msgid = 255;
constexpr std::size_t hash_digits = 8;
constexpr std::size_t most_reserved = std::size_t{1} << 20;

std::uint32_t record_hash(std::string_view payload) {
    std::uint32_t h = 2166136261u;
    for (char c : payload) {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

void append_record(std::string &out, std::string_view key) {
    static const char hex[] = "0123456789abcdef";
    std::uint32_t h = record_hash(key);
    for (int shift = 28; shift >= 0; shift -= 4)
        out.push_back(hex[(h >> shift) & 0xf]);
    out.push_back(' ');
    out += key;
    out.push_back('\n');
}

// The key of a line that is whole and checks, or empty.
std::string_view record_key(std::string_view line) {
    if (line.size() < hash_digits + 4 || line[hash_digits] != ' ')
        return {};
    std::uint32_t want = 0;
    auto [end, ec] = std::from_chars(line.data(), line.data() + hash_digits, want, 16);
    if (ec != std::errc{} || end != line.data() + hash_digits)
        return {};
    std::string_view key = line.substr(hash_digits + 1);
    std::size_t blank = key.find(' ');
    if (blank == 0 || blank == std::string_view::npos || blank + 1 == key.size() ||
        record_hash(key) != want)
        return {};
    return key;
}

void build_key(DupeRecord &d, std::uint16_t area, std::string_view msgid) {
    char digits[8];
    auto end = std::to_chars(digits, digits + sizeof digits, area).ptr;
    d.key.assign(digits, end);
    d.key.push_back(' ');
    d.key += msgid;
}

void forget(DupeRecord &d, const std::string *key) {
    if (auto hit = d.seen.find(*key); hit != d.seen.end())
        d.seen.erase(hit);
}

// Oldest entries drop out beyond the limit, in memory now and in the file at its rewrite.
void remember(DupeRecord &d, const std::string *key) {
    d.order.push_back(key);
    append_record(d.unsaved, *key);
    while (d.order.size() > d.limit) {
        const std::string *oldest = d.order.front();
        d.order.pop_front();
        forget(d, oldest);
    }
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
    for (const std::string *key : d.order)
        append_record(text, *key);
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
    d.seen.reserve(std::min<std::size_t>(d.limit, most_reserved));
    if (!platform::file_exists(d.file))
        return;
    auto text = platform::read_whole_file(d.file);
    if (!text) {
        settings.io.console("\nCan't read " + d.file + "; duplicates are not checked\n");
        d.limit = 0;
        return;
    }
    std::string_view all(*text);
    std::size_t at = 0;
    for (std::size_t nl; (nl = all.find('\n', at)) != std::string_view::npos; at = nl + 1) {
        ++d.file_records;
        std::string_view key = record_key(all.substr(at, nl - at));
        if (key.empty() || d.seen.find(key) != d.seen.end())
            continue;
        d.order.push_back(&*d.seen.emplace(key).first);
        if (d.order.size() > d.limit) {
            const std::string *oldest = d.order.front();
            d.order.pop_front();
            forget(d, oldest);
        }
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
    return d.seen.find(std::string_view(d.key)) != d.seen.end();
}

void dupe_queued(DupeRecord &d, std::uint16_t area) {
    if (d.key.empty())
        return;
    auto [it, fresh] = d.seen.emplace(d.key);
    if (fresh)
        d.queued[area].push_back(&*it);
}

void dupe_stored(DupeRecord &d) {
    if (d.key.empty())
        return;
    auto [it, fresh] = d.seen.emplace(d.key);
    if (fresh)
        remember(d, &*it);
}

void dupe_batch_written(DupeRecord &d, std::uint16_t area, bool written) {
    auto hit = d.queued.find(area);
    if (hit == d.queued.end())
        return;
    for (const std::string *key : hit->second) {
        if (written)
            remember(d, key);
        else
            forget(d, key);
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
