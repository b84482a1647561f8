// Message bytes in every kind of set: one cell per character as the line layout counts
// them (two for a wide one, none for a combining mark), no cell that would reach the terminal as a
// control, and conversions that never produce a control byte the text did not have. The same bytes
// as terminal input in each codeset: every event consumed within the bytes, and a character key
// always a printable code point, never the number of a named key.
#include "platform/charset.h"
#include "platform/key_codes.h"
#include "platform/terminal_input.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::size_t characters(const platform::Charset &set, std::string_view bytes) {
    if (set.kind != platform::CharsetKind::utf8)
        return bytes.size();
    std::size_t n = 0;
    for (std::size_t i = 0; i < bytes.size(); ++n) {
        const std::size_t len = platform::utf8_sequence_length(bytes, i);
        if (len < 1 || len > 4 || i + len > bytes.size())
            __builtin_trap();
        i += len;
    }
    return n;
}

bool controls_below_32(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20)
            return true;
    return false;
}

void decode_input_all(std::string_view bytes, const platform::Charset *codeset) {
    using namespace platform::keys;
    while (!bytes.empty()) {
        // A prefix waits for more, or is a whole event; never more than there is.
        const platform::DecodedInput waiting = platform::decode_input(bytes, true, codeset);
        if (waiting.consumed < 0 || static_cast<std::size_t>(waiting.consumed) > bytes.size())
            __builtin_trap();
        const platform::DecodedInput d = platform::decode_input(bytes, false, codeset);
        if (d.consumed <= 0 || static_cast<std::size_t>(d.consumed) > bytes.size())
            __builtin_trap();
        if (d.event.kind == platform::InputKind::key) {
            const int key = d.event.key;
            if (key & character_flag) {
                const char32_t cp = key_code_point(key);
                if (cp < 0x80 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ||
                    platform::is_control_code_point(cp))
                    __builtin_trap();
            } else if (key <= 0 || key > 0xFF) {
                __builtin_trap();
            }
        }
        bytes.remove_prefix(static_cast<std::size_t>(d.consumed));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const std::vector<platform::Charset> sets = [] {
        std::vector<platform::Charset> v;
        for (const char *id : {"CP437", "UTF-8", "CP866", "LATIN-1", "KOI8-R", "GERMAN"})
            if (auto s = platform::charset_named(id))
                v.push_back(*s);
        return v;
    }();
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    std::vector<platform::Cell> cells;
    decode_input_all(bytes, nullptr);
    for (const platform::Charset &set : sets) {
        decode_input_all(bytes, &set);
        platform::charset_decode_cells(set, bytes, 0x07, cells);
        // A wide character's right half follows it at once; a combining mark takes no cell,
        // so a UTF-8 text may show fewer characters than it has, never more.
        std::size_t shown = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const platform::Cell &c = cells[i];
            const bool wide =
                c.uc != 0 && !platform::is_wide_right_half(c) && platform::char_cells(c.uc) == 2;
            const bool half_next =
                i + 1 < cells.size() && platform::is_wide_right_half(cells[i + 1]);
            if (wide != half_next)
                __builtin_trap();
            if (platform::is_wide_right_half(c))
                continue;
            ++shown;
            if (c.uc != 0 && (platform::is_control_code_point(c.uc) || c.ch != '?'))
                __builtin_trap();
        }
        const std::size_t chars = characters(set, bytes);
        if (set.kind == platform::CharsetKind::utf8 ? shown > chars : shown != chars)
            __builtin_trap();
        for (const platform::Charset &to : sets) {
            const std::string out = platform::charset_convert(set, to, bytes);
            if (!controls_below_32(bytes) && controls_below_32(out))
                __builtin_trap();
        }
    }
    return 0;
}
