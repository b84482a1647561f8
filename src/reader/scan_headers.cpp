// The scans read headers through msgbase's scan handles, which keep the file open and read
// ahead; the text probe reads only the first bytes, where the control lines are, and
// never unpacks a Packed text: its plain prefix carries the MSGID and REPLY values.
#include "reader/scan_headers.h"

#include "platform/ascii.h"
#include "reader/text_search.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <algorithm>
#include <optional>
#include <string>

namespace reader {

namespace {

constexpr std::uint16_t batch_size = 5;
constexpr std::uint16_t probe_bytes = 510;
// Looking for a key redraws the screen first, which costs more than reading hundreds of
// records; the few thousand between looks are read long before a user could notice.
constexpr unsigned key_check_batches = 512;

// Space or Escape typed during a scan ends it; other keys are dropped.
bool stop_key_typed() {
    if (!ui::key_waiting())
        return false;
    const int key = ui::get_key();
    return key == ' ' || key == ui::key_escape;
}

void show_progress(std::uint16_t number) {
    ui::PopupWindow *note = ui::pending_popup();
    if (!note)
        return;
    ui::window_gotoxy(note, 17, 0);
    ui::window_printf(note, "%-5u", static_cast<unsigned>(number));
}

bool is_to_me(const Session &s, const msgbase::HeaderView &h) {
    if (h.attr2() & msgbase::attr2_deleted || h.attr() & msgbase::attr_read)
        return false;
    const std::vector<std::string> &names = s.area_settings.user_names;
    if (names.empty())
        return true;
    const std::string_view to = trim_trailing_blanks(h.to());
    if (s.user_number == 1 && platform::equal_nocase(to, "SYSOP"))
        return true;
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string &n) { return platform::equal_nocase(to, n); });
}

} // namespace

// The probe asks msgbase for a short plain text at the same offset, so nothing is
// cleaned or unpacked.
std::optional<std::string> probe_text(msgbase::TextScan &texts, const msgbase::MessageHeader &h,
                                      const msgbase::AreaEntry &area) {
    msgbase::MessageHeader probe = h;
    probe.text_length = std::min<std::uint16_t>(h.text_length, probe_bytes + 1);
    probe.attr2 =
        static_cast<std::uint16_t>((h.attr2 | msgbase::attr2_treated) & ~msgbase::attr2_packed);
    return msgbase::text_scan_read(texts, probe, area);
}

namespace {

struct Scan {
    Session &s;
    ScanKind kind;
    std::string_view pattern;
    NocaseFinder finder;
    msgbase::HeaderScan headers;
    std::optional<msgbase::TextScan> texts;
    msgbase::MessageHeader h;
};

// Whether the subject, without a leading "RE: ", may begin with c: its first byte is the
// field's first or fifth. Most subjects fail here before they are measured.
bool may_begin_with(const msgbase::HeaderView &v, char c) {
    const char lower = platform::ascii_lower(c);
    return platform::ascii_lower(static_cast<char>(v.subj_byte(0))) == lower ||
           platform::ascii_lower(static_cast<char>(v.subj_byte(4))) == lower;
}

// Only the fields a kind tests are taken from the record.
bool matches(Scan &sc, const msgbase::HeaderView &v) {
    switch (sc.kind) {
    case ScanKind::to_me:
        return is_to_me(sc.s, v);
    case ScanKind::subject:
        return !(v.attr2() & msgbase::attr2_deleted) && may_begin_with(v, sc.pattern[0]) &&
               subject_begins_with(subject_core(v.subj()), sc.pattern);
    case ScanKind::text: {
        if (v.attr2() & msgbase::attr2_deleted || v.text_length() == 0 || !sc.texts)
            return false;
        msgbase::header_decode_into(v.record, sc.h);
        const auto bytes = probe_text(*sc.texts, sc.h, sc.s.base->current_area_entry);
        return bytes && nocase_contains(sc.finder, *bytes);
    }
    }
    return false;
}

// The matching message of one batch, in scan direction; 0 none, -1 a read failed.
int scan_batch(Scan &sc, const ScanBatch &b, bool backward) {
    const msgbase::MessageBaseState &base = *sc.s.base;
    if (sc.kind == ScanKind::text) {
        sc.texts = msgbase::text_scan_open(base.current_path, base.current_area);
        if (!sc.texts)
            return -1;
    }
    int found = 0;
    for (int i = 0; i <= b.last - b.first && found == 0; ++i) {
        const auto n = static_cast<std::uint16_t>(backward ? b.last - i : b.first + i);
        const unsigned char *record = msgbase::header_scan_record(sc.headers, n);
        if (!record)
            found = -1;
        else if (matches(sc, msgbase::HeaderView{record}))
            found = n;
    }
    if (sc.texts)
        msgbase::text_scan_close(*sc.texts);
    sc.texts.reset();
    return found;
}

} // namespace

ScanBatch next_scan_batch(const ScanBatch &previous, std::uint16_t start, std::uint16_t count,
                          bool backward) {
    if (backward) {
        const int top = previous.first == 0 ? start - 1 : previous.first - 1;
        if (top < 1)
            return {};
        return {static_cast<std::uint16_t>(std::max(1, top - batch_size + 1)),
                static_cast<std::uint16_t>(top)};
    }
    const int next = previous.first == 0 ? start + 1 : previous.last + 1;
    if (next > count)
        return {};
    return {static_cast<std::uint16_t>(next),
            static_cast<std::uint16_t>(std::min<int>(count, next + batch_size - 1))};
}

bool subject_begins_with(std::string_view subject, std::string_view pattern) {
    std::size_t n = pattern.size();
    // Subjects stored by other programs may have been cut short: a long pattern still
    // finds them by the part they kept.
    if (n > 24 && subject.size() < n && subject.size() >= 24)
        n = subject.size();
    return subject.size() >= n &&
           platform::equal_nocase(subject.substr(0, n), pattern.substr(0, n));
}

std::uint16_t scan_headers(Session &s, std::uint16_t start, ScanKind kind, bool backward,
                           std::string_view pattern) {
    if (kind == ScanKind::subject) {
        pattern = subject_core(pattern);
        if (pattern.empty())
            return 0;
    }
    const msgbase::MessageBaseState &base = *s.base;
    auto headers = msgbase::header_scan_open(base.current_path, base.current_area);
    if (!headers)
        return 0;
    Scan sc{s, kind, pattern, nocase_finder(pattern), std::move(*headers), {}, {}};
    std::uint16_t result = 0;
    ScanBatch b;
    std::uint16_t count = 0; // forward: measured again whenever a batch would reach it
    for (unsigned batches = 0;; ++batches) {
        if (batches % key_check_batches == 0 && stop_key_typed())
            break;
        ScanBatch next = next_scan_batch(b, start, count, backward);
        if (!backward && (next.first == 0 || next.last - next.first + 1 < batch_size)) {
            count = msgbase::count_messages_quietly(base.current_path, base.current_area);
            next = next_scan_batch(b, start, count, backward);
        }
        b = next;
        if (b.first == 0)
            break;
        if (batches % key_check_batches == 0)
            show_progress(b.first); // drawn by the next key check
        const int found = scan_batch(sc, b, backward);
        if (found != 0) {
            result = found > 0 ? static_cast<std::uint16_t>(found) : 0;
            break;
        }
    }
    msgbase::header_scan_close(sc.headers);
    return result;
}

std::uint16_t follow_thread(Session &s, char direction, std::string_view value) {
    msgbase::MessageBaseState &b = *s.base;
    if (b.message_count < 2)
        return 0;
    if (b.current_message >= b.message_count)
        direction = 'B';
    else if (b.current_message <= 1)
        direction = 'F';
    const bool backward = direction == 'B';
    std::uint16_t found = 0;
    if (value.empty()) {
        ui::show_note(" Match Scanning:       ");
        const std::string subject = b.current_header.subj;
        found = scan_headers(s, b.current_message, ScanKind::subject, backward, subject);
    } else {
        ui::show_note(" Link Scanning:        ");
        found = scan_headers(s, b.current_message, ScanKind::text, backward, value);
    }
    if (found == 0) {
        ui::show_note(" No Thread ");
        ui::wait_key_and_dismiss();
        return 0;
    }
    b.current_message = found;
    ui::close_pending_popup();
    return found;
}

} // namespace reader
