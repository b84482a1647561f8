// Reading message texts: the bounded read, cleaning texts stored by other programs (and
// writing the cleaned text back in place), and decompressing Packed texts.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "msgbase/charset.h"
#include "msgbase/compression.h"
#include "msgbase/file_access.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/memory.h"
#include "platform/output.h"

namespace msgbase {
namespace {

using platform::Access;
using platform::Share;

constexpr unsigned char line_feed = 10;
constexpr unsigned char soft_return = 141;
constexpr std::size_t reduce_floor = 1024;
constexpr std::size_t reduce_step = 256;

// The bytes read for one text: text_length bytes with NULs forced at its last byte and
// one beyond, so both plain and Packed texts end inside the buffer.
struct StoredText {
    std::string bytes; // length bytes, then a NUL
    bool shortened = false;
};

// What reading a text needs of its header, from a decoded header or a stored record.
struct TextPlace {
    std::uint32_t offset = 0;
    std::uint16_t length = 0;
    std::uint16_t attr2 = 0;
};

TextPlace place_of(const MessageHeader &h) {
    return {h.text_offset, h.text_length, h.attr2};
}

TextPlace place_of(const HeaderView &v) {
    return {v.text_offset(), v.text_length(), v.attr2()};
}

bool is_packed(const TextPlace &p) {
    return (p.attr2 & attr2_packed) != 0;
}

// Finds room for the text, giving up 256 bytes at a time for long plain texts.
std::optional<std::size_t> room_for_text(std::size_t length, bool packed, bool &shortened) {
    while (!platform::allocation_fits(length + 1)) {
        if (length <= reduce_floor || packed)
            return std::nullopt;
        length -= reduce_step;
        report_note(" Reducing text size to fit... ");
        shortened = true;
    }
    return length;
}

constexpr std::size_t least_text_block = 4 * 1024;
constexpr std::size_t first_text_block = 16 * 1024;
constexpr std::size_t most_text_block = 256 * 1024;

bool block_holds(const TextScan &scan, std::uint64_t offset, std::size_t len) {
    return scan.ahead_valid && scan.ahead_headers == header_reads() &&
           scan.ahead_texts == text_writes() && offset >= scan.ahead_first &&
           offset + len <= scan.ahead_first + scan.ahead_length;
}

// Reads a block of texts from `offset` on, up to the file's end now. The shared lock is
// only tried: a writer appending inside the block leaves it unread, and the text is then
// read alone, waiting for its own bytes only.
void read_block(TextScan &scan, std::uint64_t offset, std::size_t len) {
    // Headers read since the block came make it stale while it still holds the text. Blocks
    // then end about where the texts of the current block of headers will, so that no text
    // is read twice: the texts of the last such block of headers tell how far that is.
    const bool stale = scan.ahead_valid && offset >= scan.ahead_first &&
                       offset + len <= scan.ahead_first + scan.ahead_length;
    scan.ahead_valid = false;
    if (stale) {
        scan.stale_took =
            scan.served_end > scan.stale_first ? scan.served_end - scan.stale_first : 0;
        scan.stale_first = offset;
        scan.ahead_size = most_text_block;
    } else if (scan.ahead_size != 0 && scan.ahead_used < 2) {
        // A scan that jumps about (backwards, or one text in each block) reads texts alone.
        scan.ahead_size = 0;
        scan.ahead_used = 0;
        return;
    } else if (scan.ahead_size == 0) {
        scan.ahead_size = first_text_block;
        scan.stale_first = offset;
        scan.stale_took = 0;
    } else {
        scan.ahead_size = std::min(most_text_block, scan.ahead_size * 2);
    }
    if (scan.stale_took != 0) {
        const std::uint64_t took = scan.stale_took + scan.stale_took / 8;
        const std::uint64_t end = scan.stale_first + took;
        scan.ahead_size = static_cast<std::size_t>(std::clamp<std::uint64_t>(
            end > offset ? end - offset : took, least_text_block, scan.ahead_size));
    }
    scan.ahead_used = 0;
    platform::File &f = scan.file.get();
    auto size = platform::file_handle_size(f);
    if (!size || *size < offset + len)
        return;
    std::size_t want = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(scan.ahead_size, len), *size - offset));
    std::uint64_t stamp = header_reads();
    if (!platform::file_read_lock_wait(f, offset, want, 0))
        return;
    // The buffer only grows: zeroing what it gained for each block would add a pass over it.
    if (scan.ahead.size() < want)
        scan.ahead.resize(want);
    long n = platform::file_pread(f, scan.ahead.data(), want, offset);
    platform::file_unlock(f, offset, want);
    if (n < static_cast<long>(len))
        return;
    scan.ahead_length = static_cast<std::size_t>(n);
    scan.ahead_first = offset;
    scan.ahead_headers = stamp;
    scan.ahead_texts = text_writes();
    scan.ahead_valid = true;
}

// The len stored bytes at offset in the block read ahead, reading a new block when it
// does not hold them; null when no block can.
const char *ahead_bytes(TextScan &scan, std::uint64_t offset, std::size_t len) {
    if (!block_holds(scan, offset, len))
        read_block(scan, offset, len);
    if (!block_holds(scan, offset, len))
        return nullptr;
    ++scan.ahead_used;
    scan.served_end = offset + len;
    return scan.ahead.data() + (offset - scan.ahead_first);
}

// The stored text at p, from the scan's block read ahead when there is a scan and its
// block can hold the text.
std::optional<StoredText> read_stored(platform::File &f, const TextPlace &p,
                                      TextScan *scan = nullptr) {
    StoredText t;
    auto length = room_for_text(p.length, is_packed(p), t.shortened);
    if (!length)
        return std::nullopt;
    std::size_t len = *length;
    if (len != 0 && scan) {
        if (const char *from = ahead_bytes(*scan, p.offset, len)) {
            t.bytes.reserve(len + 1);
            t.bytes.assign(from, len - 1);
            t.bytes.append(2, '\0');
            return t;
        }
    }
    t.bytes.assign(len + 1, '\0');
    if (len == 0)
        return t;
    // The byte at len - 1 is forced to NUL below, so it need not be held still.
    std::uint64_t lock_len = len > 1 ? len - 1 : 1;
    bool locked = platform::file_read_lock_wait(f, p.offset, lock_len, reader_lock_wait_ms);
    long n = platform::file_pread(f, t.bytes.data(), len, p.offset);
    if (locked)
        platform::file_unlock(f, p.offset, lock_len);
    if (n < 0) {
        platform::output_error_line(" TEXT SEEK ERROR " + platform::system_error_text(f.error));
        return std::nullopt;
    }
    if (static_cast<std::size_t>(n) < len)
        t.shortened = true;
    t.bytes[len - 1] = '\0';
    return t;
}

bool needs_cleaning(const TextPlace &p, const AreaEntry &area) {
    return (p.attr2 & (attr2_treated | attr2_packed)) == 0 && (area.attr & area_ansi) == 0;
}

bool clean_text_as(std::string &text, bool cp437);

// Whether cleaning would change the text; soft returns count in code page 437 texts only.
bool cleaning_changes(std::string_view text, bool cp437) {
    if (!text.empty() && text.back() != '\r')
        return true;
    if (std::memchr(text.data(), line_feed, text.size()))
        return true;
    return std::memchr(text.data(), soft_return, text.size()) && cp437;
}

// 32 bytes a step: two vector registers of the baseline machine, one with the wider ones.
using Lanes = unsigned char __attribute__((vector_size(32)));

// Where the first NUL, line feed or soft return is, or n: the one pass a scan makes over a
// text that needs no cleaning, where finding each byte on its own would take three. The
// control lines' starts before it go into `controls`; `count` is how many there were, more
// than its size when they did not fit.
[[gnu::target_clones("avx2", "default")]] std::size_t
first_special(const char *s, std::size_t n, std::span<std::uint32_t> controls, std::size_t &count) {
    // Written out here rather than in helpers: a function taking or giving 32-byte vectors
    // would have another calling convention in each build of this one.
    const Lanes lf = Lanes{} + line_feed, soft = Lanes{} + soft_return, control = Lanes{} + 1;
    count = 0;
    const auto note_control = [&](std::size_t at) {
        if (count < controls.size())
            controls[count] = static_cast<std::uint32_t>(at);
        ++count;
    };
    std::size_t at = 0;
    for (; at + sizeof(Lanes) <= n; at += sizeof(Lanes)) {
        Lanes v;
        std::memcpy(&v, s + at, sizeof v);
        const auto hits =
            static_cast<Lanes>((v == Lanes{}) | (v == lf) | (v == soft) | (v == control));
        std::uint64_t quarters[4];
        std::memcpy(quarters, &hits, sizeof quarters);
        if ((quarters[0] | quarters[1] | quarters[2] | quarters[3]) == 0)
            continue;
        for (std::size_t k = 0; k < sizeof(Lanes); ++k) {
            if (!hits[k])
                continue;
            if (v[k] != 1)
                return at + k;
            note_control(at + k);
        }
    }
    for (; at < n; ++at) {
        const auto c = static_cast<unsigned char>(s[at]);
        if (c == 0 || c == line_feed || c == soft_return)
            return at;
        if (c == 1)
            note_control(at);
    }
    return n;
}

std::string plain_part(std::string &&bytes) {
    bytes.resize(std::strlen(bytes.c_str()));
    return std::move(bytes);
}

std::optional<std::string> unpack(const StoredText &t) {
    auto plain = decompress_text(std::string_view(t.bytes.data(), t.bytes.size() - 1));
    if (!plain)
        return std::nullopt;
    return std::string(plain->data.get(), plain->size);
}

// Writes the cleaned text and its NUL over the stored one; false leaves the header as is.
bool rewrite_in_place(const std::string &name, std::uint32_t offset, const std::string &text) {
    auto r = platform::file_open_owned(name, Access::read_write, Share::deny_write);
    if (!r.ok())
        return false;
    platform::File &f = r.file.get();
    std::size_t len = text.size() + 1;
    bool ok = platform::file_lock_wait(f, offset, len, writer_lock_wait_ms);
    ++text_writes();
    if (ok) {
        ok = platform::file_pwrite(f, text.c_str(), len, offset) == static_cast<long>(len);
        platform::file_unlock(f, offset, len);
    }
    // A close that reports an error leaves the header as it was.
    return r.file.close() && ok;
}

// Cleaning, then decompressing: what every reader of a stored text does after reading.
std::optional<std::string> finish_text(StoredText &&t, const TextPlace &p, const AreaEntry &area,
                                       bool &rewrite) {
    rewrite = false;
    if (t.bytes.size() == 1)
        return std::string();
    if (is_packed(p))
        return t.shortened ? plain_part(std::move(t.bytes)) : unpack(t);
    std::string text = plain_part(std::move(t.bytes));
    if (needs_cleaning(p, area)) {
        std::size_t before = text.size();
        // A CHRS-less text of an area set to another set keeps byte 141: it is a letter there.
        const bool cp437 = text_is_cp437(text, area.number);
        clean_text_as(text, cp437);
        // A text of another character set is cleaned for showing only: its stored bytes
        // stay as they came.
        rewrite = text.size() < before && !t.shortened && !text.empty() && cp437;
    }
    return text;
}

std::optional<std::string> finished(std::optional<StoredText> &&stored, const TextPlace &p,
                                    const AreaEntry &area) {
    if (!stored)
        return std::nullopt;
    bool rewrite = false;
    return finish_text(std::move(*stored), p, area, rewrite);
}

// A text that reading changed, kept in the scan for its view.
std::optional<std::string_view> kept(TextScan &scan, std::optional<std::string> text) {
    if (!text)
        return std::nullopt;
    scan.copy = std::move(*text);
    return std::string_view(scan.copy);
}

bool clean_text_as(std::string &text, bool cp437) {
    const char *p = text.data();
    bool has_lf = std::memchr(p, line_feed, text.size()) != nullptr;
    bool has_soft = cp437 && std::memchr(p, soft_return, text.size()) != nullptr;
    bool changed = false;
    if (has_lf || has_soft) {
        std::string out;
        out.reserve(text.size() + 1);
        for (std::size_t i = 0; i < text.size(); ++i) {
            auto c = static_cast<unsigned char>(text[i]);
            if (c == line_feed)
                continue;
            if (c == soft_return && has_soft) {
                if (i == 0 || text[i - 1] != ' ')
                    out.push_back(' ');
                continue;
            }
            out.push_back(static_cast<char>(c));
        }
        changed = out != text;
        text = std::move(out);
    }
    if (!text.empty() && text.back() != '\r') {
        text.push_back('\r');
        changed = true;
    }
    return changed;
}

} // namespace

bool clean_text(std::string &text) {
    return clean_text_as(text, text_is_cp437(text));
}

std::optional<std::string> read_text(MessageBaseState &state) {
    static constexpr OpenTexts texts{" Awaiting access ", " Can't get access ",
                                     " Can't open datafile "};
    MessageHeader &h = state.current_header;
    std::string name = text_file_name(state.current_path, state.current_area);
    auto f = open_waiting(name, Access::read, Share::deny_none, platform::open_existing, 3, texts);
    if (!f)
        return std::nullopt;
    auto stored = read_stored(f->get(), place_of(h));
    (void)f->close(); // only read
    if (!stored)
        return std::nullopt;
    bool rewrite = false;
    auto text = finish_text(std::move(*stored), place_of(h), state.current_area_entry, rewrite);
    if (text && rewrite && rewrite_in_place(name, h.text_offset, *text)) {
        MessageHeader after = h;
        after.text_length = static_cast<std::uint16_t>(text->size() + 1);
        after.attr2 |= attr2_treated;
        // A failed header write leaves the stored length, which still covers the text.
        (void)change_current_header(state, header_change_between(h, after));
    }
    return text;
}

std::optional<TextScan> text_scan_open(const std::string &path, std::uint16_t area) {
    static constexpr OpenTexts texts{" Awaiting access ", " Can't get text access ",
                                     " Can't open textfile "};
    auto f = open_waiting(text_file_name(path, area), Access::read, Share::deny_none,
                          platform::open_existing, 3, texts);
    if (!f)
        return std::nullopt;
    TextScan scan;
    scan.file = std::move(*f);
    return scan;
}

std::optional<std::string> text_scan_read(TextScan &scan, const MessageHeader &h,
                                          const AreaEntry &area) {
    scan.controls_of = nullptr;
    return finished(read_stored(scan.file.get(), place_of(h), &scan), place_of(h), area);
}

std::optional<std::string_view> text_scan_view(TextScan &scan, const HeaderView &v,
                                               const AreaEntry &area) {
    const TextPlace p = place_of(v);
    scan.controls_of = nullptr;
    // Packed texts, and texts memory would shorten, are copied as text_scan_read does.
    if (p.length == 0 || is_packed(p) || !platform::allocation_fits(p.length + 1u))
        return kept(scan, finished(read_stored(scan.file.get(), p, &scan), p, area));
    const char *from = ahead_bytes(scan, p.offset, p.length);
    if (!from)
        return kept(scan, finished(read_stored(scan.file.get(), p), p, area));
    std::string_view text(from, p.length - 1u);
    std::size_t controls = 0;
    const std::size_t special = first_special(text.data(), text.size(), scan.controls, controls);
    if (special == text.size() || text[special] == '\0') {
        // Most texts: nothing to clean before their end, and every control line seen.
        text = text.substr(0, special);
        if (controls <= scan.controls.size()) {
            scan.controls_of = text.data();
            scan.controls_size = text.size();
            scan.control_count = controls;
        }
        if (!needs_cleaning(p, area) || text.empty() || text.back() == '\r')
            return text;
    } else {
        text = text.substr(0, text.find('\0', special));
    }
    if (!needs_cleaning(p, area))
        return text;
    const bool cp437 = text_is_cp437(text, area.number);
    if (!cleaning_changes(text, cp437))
        return text;
    std::string cleaned(text);
    (void)clean_text_as(cleaned, cp437);
    return kept(scan, std::move(cleaned));
}

std::optional<std::string_view> text_scan_packed(TextScan &scan, const HeaderView &v) {
    const TextPlace p = place_of(v);
    scan.controls_of = nullptr;
    if (p.length == 0 || !is_packed(p) || !platform::allocation_fits(p.length + 1u))
        return std::nullopt;
    const char *from = ahead_bytes(scan, p.offset, p.length);
    if (!from)
        return std::nullopt;
    return std::string_view(from, p.length - 1u);
}

platform::Charset text_scan_charset(const TextScan &scan, std::string_view text,
                                    std::uint16_t area) {
    // A view that reading changed is a copy: its bytes are looked through.
    if (scan.controls_of == nullptr || text.data() != scan.controls_of ||
        text.size() != scan.controls_size)
        return text_charset(text, area);
    return text_charset(text, std::span(scan.controls.data(), scan.control_count), area);
}

void text_scan_close(TextScan &scan) {
    (void)scan.file.close(); // only read
}

} // namespace msgbase
