// The parent's text is broken into lines the way the reader shows it, so a quote looks as
// the user saw the message. The later MSGID line wins, so a REPLY names the last one.
#include "writer/reply_text.h"

#include "layout/line_layout.h"
#include "layout/text_prepare.h"
#include "msgbase/charset.h"
#include "msgbase/message_base.h"
#include "platform/ascii.h"
#include "platform/charset.h"
#include "platform/files.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "writer/quote_format.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

namespace writer {

namespace {

// Counted in bytes; trimmed() cuts the ids of MSGID and REPLY lines to this length.
constexpr std::size_t reply_id_size = 79;
constexpr std::size_t domain_size = 36;
// Positions in the quote string field, the same number as the underscores of its picture in
// quote_string_dialog.
constexpr std::size_t quote_field = 11;

// substr clamps to the length of s, so a line shorter than the prefix compares unequal instead of
// reading past its end.
bool starts_with(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

// Looks at the name after the last slash, backslash or colon, without regard to case:
// "work/msgtmp.txt" counts, "msgtmp/reply.txt" does not. A hit makes write_reply_text delete the
// old work files first.
bool is_work_file(const std::string &target) {
    const std::size_t slash = target.find_last_of("/\\:");
    const std::string_view base =
        std::string_view(target).substr(slash == std::string::npos ? 0 : slash + 1);
    return base.size() >= 6 && platform::equal_nocase(base.substr(0, 6), "MSGTMP");
}

// Blanks go before the cut, so leading ones do not use up the limit.
std::string trimmed(std::string_view s, std::size_t limit) {
    return std::string(platform::trim_blanks(s).substr(0, limit));
}

// The leading blank stays: " JD> " becomes " JD>".
std::string without_trailing_blanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// The whole text must be a decimal number of 16 bits: "65535" passes, while "", "12a", " 5" and
// "65536" give none.
std::optional<std::uint16_t> number(std::string_view s) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || end != s.data() + s.size() || s.empty() || v > 0xffff)
        return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

// A fallback for when no layout is connected: lines as stored, cut at the width.
struct Writer {
    // Borrowed from write_reply_text, which keeps the file open while lines are put and closes it
    // itself.
    platform::File &file;
    // Goes false at the first short write and stays so, which lets the callers put line after line
    // and check once at the end.
    bool ok = true;
    void put(std::string_view s) {
        if (!s.empty() &&
            platform::file_write(file, s.data(), s.size()) != static_cast<long>(s.size()))
            ok = false;
    }
};

// Takes a MSGID line's address into the parent's origin, as far as it is given.
void take_msgid(WriterContext &c, std::string_view value) {
    msgbase::MessageHeader &h = c.base->current_header;
    const auto a = parse_msgid_address(value);
    if (!a)
        return;
    // An address without a zone, such as "5020/1", replaces net and node but leaves the zone the
    // header had.
    if (a->zone)
        h.orig_zone = *a->zone;
    h.orig_net = a->net;
    h.orig_node = a->node;
    // Point 0 counts as not given, so a point already in the header survives, for example one from
    // an FMPT line.
    if (a->point != 0)
        h.orig_point = a->point;
    if (a->domain)
        *c.destination_domain = a->domain->substr(0, domain_size);
}

// The word of text at index (from 0), words separated by blanks.
std::optional<std::string_view> word_at(std::string_view text, int index) {
    for (int i = 0;; ++i) {
        // A run of blanks separates like a single one: in " a  b c" index 1 is "b" and index 3
        // gives none.
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(start);
        const std::size_t end = std::min(text.find(' '), text.size());
        if (i == index)
            return text.substr(0, end);
        text.remove_prefix(end);
    }
}

// A control line that gives the parent's address when its header lacks the zone.
bool take_address_line(WriterContext &c, std::string_view line) {
    msgbase::MessageHeader &h = c.base->current_header;
    if (starts_with(line, "\x01"
                          "FMPT")) {
        const std::string_view v = platform::trim_blanks(line.substr(5));
        // Only the first word counts and only its low eight bits are kept; a word that is no
        // number gives point 0.
        h.orig_point =
            static_cast<std::uint16_t>(number(v.substr(0, v.find(' '))).value_or(0) & 0xff);
        return true;
    }
    if (starts_with(line, "\x01"
                          "INTL")) {
        // "INTL dest orig": the second address is the sender's.
        std::string_view v = platform::trim_blanks(line.substr(5));
        const std::size_t blank = v.find(' ');
        // Only the zone is taken from here: "INTL 2:5020/1 1:105/42" sets zone 1. Net and node
        // stay as they are, and a missing, unreadable or zero zone changes nothing.
        if (blank != std::string_view::npos) {
            const auto a = parse_msgid_address(platform::trim_blanks(v.substr(blank + 1)));
            if (a && a->zone && *a->zone != 0)
                h.orig_zone = *a->zone;
        }
        // True means the line was recognised, even when it gave no zone; quote_line then does
        // nothing more with it.
        return true;
    }
    if (starts_with(line, "\x01"
                          "DOMAIN")) {
        // "DOMAIN destdomain destaddress origdomain origaddress": the reply goes to the
        // sender's domain, the third word; the whole rest would make MSGTO and DOMAIN lines
        // that no mailer can read.
        if (const auto domain = word_at(line.substr(7), 2))
            *c.destination_domain = std::string(domain->substr(0, domain_size));
        return true;
    }
    return false;
}

// Settled by write_reply_text before the first line and unchanged through the loop. An empty quote
// with no_quote false copies the text without a prefix; no_quote true leaves the body out and has
// only the control lines looked at.
struct QuoteState {
    std::string quote;
    bool no_quote = false;
    // Taken from the header before any line is read. It stays true after an INTL line has filled
    // in the zone, so an FMPT or DOMAIN line further down is still used.
    bool zone_unknown = false;
};

void quote_line(WriterContext &c, Writer &w, ReplyTextMode mode, const QuoteState &q,
                std::string_view line) {
    const bool control = !line.empty() && line[0] == '\x01';
    // A net reply carries the parent's route along under another name: "\x01PATH: 5020/1" is
    // written as "\x01RPATH: 5020/1". This comes before the test that drops the other control
    // lines.
    if (control && starts_with(line.substr(1), "PATH:") && mode == ReplyTextMode::net_reply) {
        w.put("\x01R");
        w.put(line.substr(1));
        w.put("\r\n");
        return;
    }
    // Has to come before the general drop of control lines, or a parent without a zone would get
    // no address from them. MSGID is not among the lines taken here and goes on to the next test.
    if (control && q.zone_unknown && take_address_line(c, line))
        return;
    if (control && starts_with(line.substr(1), "MSGID")) {
        // The first colon ends the keyword; later ones belong to the address, as in "MSGID:
        // 2:5020/1 1234abcd". Without a colon the id becomes empty.
        const std::size_t colon = line.find(':');
        const std::string_view value =
            colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
        *c.pending_reply_id = trimmed(value, reply_id_size);
        // Runs whether or not the zone was known, so a readable MSGID address replaces the
        // header's net and node.
        take_msgid(c, *c.pending_reply_id);
        return;
    }
    // The parent's control lines are never quoted, also while the reader shows them: an
    // INTL, FMPT or Via line of the parent in the reply's text would misroute it.
    if (control || q.no_quote)
        return;
    // Blank lines get no prefix, so they stay blank in the quote.
    if (line.empty() || line == " " || q.quote.empty()) {
        w.put(line);
    } else if (line.substr(0, 4).find('>') != std::string_view::npos) {
        // A '>' among the first four characters marks text that was quoted before. It gets a short
        // mark instead of a second set of initials: " JD> hi" becomes " > JD> hi".
        w.put(" >");
        w.put(line);
    } else {
        w.put(q.quote);
        w.put(line);
    }
    w.put("\r\n");
}

void reedit_line(WriterContext &c, Writer &w, std::string_view line) {
    // The origin and tear lines of the stored message are left out of the text to be edited.
    if (starts_with(line, " * Origin: ") || starts_with(line, "--- "))
        return;
    // The link to the answered message is held in pending_reply_id and kept out of the editable
    // text. The prefix is eight bytes long, with the \x01 and the blank.
    if (starts_with(line, "\x01REPLY: ")) {
        *c.pending_reply_id = trimmed(line.substr(8), reply_id_size);
        return;
    }
    // Must follow the REPLY test, since it drops whatever other control lines there are.
    if (starts_with(line, "\x01"))
        return;
    w.put(line);
    w.put("\r\n");
}

// The order is what the configured texts rely on: the first "%s" is the date, then sender,
// addressee and subject. A text with fewer conversions uses only the first of them.
std::vector<std::string> parent_fields(const msgbase::MessageHeader &h) {
    return {h.date, h.from, h.to, h.subj};
}

} // namespace

// Reads the first word as [domain#][zone:]net/node[.point][@domain]. "2:5020/1.5@somenet 1234abcd"
// gives zone 2, net 5020, node 1, point 5 and domain "somenet". One bad number refuses the whole
// address, so take_msgid does not apply half of it.
std::optional<MsgidAddress> parse_msgid_address(std::string_view value) {
    value = platform::trim_blanks(value);
    std::string_view addr = value.substr(0, value.find(' '));
    MsgidAddress a;
    if (const std::size_t hash = addr.find('#'); hash != std::string_view::npos) {
        a.domain = std::string(addr.substr(0, hash));
        addr.remove_prefix(hash + 1);
    }
    // Comes after the '#' form, so with both present the domain behind the '@' is the one kept.
    if (const std::size_t at = addr.find('@'); at != std::string_view::npos) {
        a.domain = std::string(addr.substr(at + 1));
        addr = addr.substr(0, at);
    }
    if (const std::size_t colon = addr.find(':'); colon != std::string_view::npos) {
        // A missing zone is allowed, an unreadable one is not: ":5020/1" is refused.
        a.zone = number(addr.substr(0, colon));
        if (!a.zone)
            return std::nullopt;
        addr.remove_prefix(colon + 1);
    }
    // The slash is the one required separator. An id of another kind, such as "<abc@host>", has
    // none left of the '@' and ends here.
    const std::size_t slash = addr.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    // Searched from the slash on, so the node ends at the dot and the point starts behind it.
    const std::size_t dot = addr.find('.', slash);
    const auto net = number(addr.substr(0, slash));
    const auto node = number(addr.substr(
        slash + 1, dot == std::string_view::npos ? std::string_view::npos : dot - slash - 1));
    if (!net || !node)
        return std::nullopt;
    a.net = *net;
    a.node = *node;
    if (dot != std::string_view::npos) {
        const auto point = number(addr.substr(dot + 1));
        if (!point)
            return std::nullopt;
        a.point = *point;
    }
    return a;
}

// "John Doe" gives " JD> ", "John" gives " J> ", and an empty name " > ". The second initial is
// the letter after the first blank, so "Anna Maria Lee" gives " AM> ".
std::string default_quote_string(std::string_view from, const platform::Charset &set) {
    // An initial is a whole letter, several bytes of a UTF-8 name.
    const auto initial = [&](std::size_t at) {
        return from.substr(at, platform::charset_char_length(set, from, at));
    };
    std::string q = " ";
    if (!from.empty())
        q += initial(0);
    const std::size_t blank = from.find(' ');
    // A name ending in its first blank has no letter there to take.
    if (blank != std::string_view::npos && blank + 1 < from.size())
        q += initial(blank + 1);
    return q + "> ";
}

// The default stands when the window or a field cannot be made and when ESC is pressed; only F10
// takes over what was typed. The sender's name must already be in c.text_set, because the initials
// are cut by that set.
QuoteChoice quote_string_dialog(WriterContext &c, std::string_view from) {
    const std::string initial = default_quote_string(from, c.text_set);
    QuoteChoice choice{without_trailing_blanks(initial), false};
    ui::OwnedWindow owned = ui::open_window(3, ui::screen().height - 7, 7, 36);
    ui::PopupWindow *w = owned.get();
    if (w == nullptr)
        return choice;
    ui::set_window_title(w, " Quote String ");
    ui::show_window(w);
    ui::window_puts(w, " F10 to change or ESC for default");
    // Room for the field's letters in UTF-8 and a blank per position besides.
    constexpr std::size_t quote_room = 4 * quote_field;
    char text[quote_room + quote_field + 1];
    // The field starts as eleven blanks with the end mark behind them, and the default is laid
    // over its front. The blanks left over are cut off again when the text is taken.
    std::memset(text, ' ', quote_field);
    text[quote_field] = '\0';
    // Two initials of four UTF-8 bytes each, with the leading blank and "> ", make just 11 bytes,
    // so the limit does not split a letter.
    std::memcpy(text, initial.data(), std::min(initial.size(), quote_field));
    char box[2] = {c.no_quotes_ticked ? 'X' : ' ', '\0'};
    ui::put_label(w, 1, 2, "String:");
    ui::put_label(w, 1, 3, "NoQuotes: [ ]");
    ui::FormField *f1 = ui::add_field(w, 9, 2, "___________", text, 'a');
    ui::FormField *f2 = ui::add_field(w, 12, 3, "_", box, 'A');
    if (f1 != nullptr && f2 != nullptr) {
        // The quote goes into the work file: it is typed in the message's set.
        f1->charset = &c.text_set;
        // 44 bytes of typed text fit in the 56 of the buffer with space for the end mark.
        f1->capacity = quote_room;
        ui::set_field_help(f1, "quotestrng", 0, 0);
        ui::set_field_help(f2, "noquotes  ", 0, 0);
        ui::draw_fields(w);
        int key = 0;
        // The form is run again after any other key that ends it.
        while (key != ui::key_f10 && key != ui::key_escape)
            key = ui::run_form(w);
        if (key == ui::key_f10) {
            // The tick is remembered for the next dialog only on F10; leaving with ESC forgets the
            // change.
            c.no_quotes_ticked = box[0] == 'X';
            choice = c.no_quotes_ticked ? QuoteChoice{"", true}
                                        : QuoteChoice{without_trailing_blanks(text), false};
        }
    }
    return choice;
}

namespace {

// The area the new text goes to: a net reply leaves the echo for the net board.
std::uint16_t stored_area(const WriterContext &c, ReplyTextMode mode) {
    // The area matters here for its character set, which is the first choice for the new text.
    if (mode != ReplyTextMode::net_reply)
        return c.base->current_area;
    const bool alt = c.base->current_area_entry.attr & msgbase::area_alt_echo;
    // An altboard of 0 means none is set, and the net board is used.
    return alt && c.settings.altboard ? c.settings.altboard : c.settings.netboard;
}

// The parent's names and subject in the reply's set: the reply's To and Subject are made
// of them, and its quote string of the sender's initials.
void convert_parent_fields(msgbase::MessageHeader &h, const platform::Charset &from,
                           const platform::Charset &to) {
    // The fields are changed in place in the current header, so this may run only once per reply:
    // a second pass would read converted bytes in the old set.
    for (std::string *field : {&h.from, &h.to, &h.subj})
        *field = platform::charset_convert(from, to, *field);
}

std::u32string parent_letters(const platform::Charset &set, const msgbase::MessageHeader &h,
                              std::string_view text) {
    // Names and subject count along with the body, since one set has to hold them all.
    return platform::charset_decode(set, h.from + h.to + h.subj + std::string(text));
}

} // namespace

// Tries the area's set, then the parent's, then UTF-8. With a CP437 area and a Cyrillic parent in
// CP866, the first lacks the letters and the second holds them, so the reply is written in CP866.
platform::Charset reply_text_set(const platform::Charset &area_set,
                                 const platform::Charset &parent_set, std::u32string_view letters) {
    if (platform::charset_holds_all(area_set, letters))
        return area_set;
    if (platform::charset_holds_all(parent_set, letters))
        return parent_set;
    return *platform::charset_named("UTF-8");
}

platform::Charset stored_text_set(WriterContext &c) {
    // A text that cannot be read is treated as empty, so the caller gets a set in either case.
    const auto text = msgbase::read_text(*c.base);
    return msgbase::text_charset(text ? *text : std::string(), c.base->current_area);
}

bool write_reply_text(WriterContext &c, const std::string &target, ReplyTextMode mode) {
    // The target is opened for appending below, so an old work file left in place would end up in
    // front of the new text.
    if (is_work_file(target))
        delete_work_files(c);
    // Starts from the user's own domain, so that nothing remains from an earlier reply; a MSGID or
    // DOMAIN line of the parent may replace it in the loop.
    if (mode != ReplyTextMode::reedit)
        *c.destination_domain = c.identity->current_address.domain;
    // A parent without a MSGID line must not leave the id of the message answered before.
    c.pending_reply_id->clear();
    auto r = platform::file_open_owned(target, platform::Access::write, platform::Share::deny_write,
                                       platform::open_create | platform::open_append);
    if (!r.ok()) {
        ui::show_error("Cannot open " + target);
        ui::wait_key_and_dismiss();
        return false;
    }
    Writer w{r.file.get()};
    // A reference, not a copy: the address taken from control lines and the converted names land
    // in the current header itself.
    msgbase::MessageHeader &parent = c.base->current_header;
    const msgbase::AreaEntry &area = c.base->current_area_entry;
    auto text = msgbase::read_text(*c.base);
    if (!text)
        return false;
    if (mode != ReplyTextMode::reedit)
        layout::cut_seen_by(*text);
    // Trailing carriage returns would become empty lines at the end of the quote. A message of
    // nothing else ends up empty and gives false.
    while (!text->empty() && text->back() == '\r')
        text->pop_back();
    if (text->empty())
        return false;
    // Lines are broken in the parent's own set, as the reader showed them, and written in
    // the set the new message is stored in. A text edited again keeps its own set.
    const platform::Charset from = msgbase::text_charset(*text, c.base->current_area);
    c.text_set = mode == ReplyTextMode::reedit
                     ? from
                     : reply_text_set(msgbase::area_charset(stored_area(c, mode)), from,
                                      parent_letters(from, parent, *text));
    // Records what the work file's bytes are in; run_message_editor compares this set with the one
    // its editor uses.
    c.work_set = c.text_set;
    // Must follow the choice of the set, which decodes these fields in the parent's set, and
    // precede the dialog and the configured texts, which put them into the reply.
    if (mode != ReplyTextMode::reedit)
        convert_parent_fields(parent, from, c.text_set);
    const platform::Charset &to = c.text_set;
    QuoteState q;
    q.zone_unknown = parent.orig_zone == 0;
    if (mode != ReplyTextMode::reedit) {
        // Only an external editor asks for a quote string. Otherwise it stays empty here and the
        // text is copied without a prefix between the configured texts.
        if (!c.settings.editor.empty()) {
            const QuoteChoice choice = quote_string_dialog(c, parent.from);
            q.quote = choice.quote;
            q.no_quote = choice.no_quote;
        }
        // Typing NOQUOTE, in capitals, does the same as ticking the box.
        if (q.quote == "NOQUOTE" || q.no_quote) {
            q.quote.clear();
            q.no_quote = true;
        }
        c.quote_string = q.quote;
        if (mode == ReplyTextMode::net_reply) {
            w.put("  *Replying to msg in " + area.name + "\r\n");
            // The configured texts below begin with a line break of their own, so the blank line
            // is added only when they are not used.
            if (!q.quote.empty() || q.no_quote)
                w.put("\r\n");
        }
        // Without a quote the parent is read further only while its zone is unknown, for the sake
        // of its control lines.
        if (q.no_quote && !q.zone_unknown)
            return w.ok;
        // Also reached with an external editor when the quote field was emptied and the box left
        // unticked.
        if (q.quote.empty() && !q.no_quote) {
            if (!c.settings.before_quote.empty())
                w.put("\r\n" + expand_quote_format(c.settings.before_quote, parent_fields(parent)));
            if (!c.settings.after_before.empty())
                w.put("\r\n" + expand_quote_format(c.settings.after_before, parent_fields(parent)) +
                      "\r\n\r\n");
        }
    }
    // Describes the parent's set, not the reply's, because each line is broken before it is
    // converted.
    const layout::LineCoding coding{from.kind == platform::CharsetKind::utf8,
                                    platform::charset_is_cp437(from)};
    std::string line;
    std::size_t pos = 0;
    while (pos < text->size() && (*text)[pos] != '\0') {
        // A line asked for at 67 leaves space for a quote string of up to 11 positions within 78.
        // A text edited again gets no prefix and may run to 71.
        const int width = mode == ReplyTextMode::reedit ? 71 : (*text)[pos] == '\x01' ? 80 : 67;
        layout::DisplayLine shown = layout::next_line(*text, pos, width, true, coding);
        line = std::move(shown.text);
        const std::size_t next = shown.next;
        const std::string converted = platform::charset_convert(from, to, line);
        if (mode == ReplyTextMode::reedit)
            reedit_line(c, w, converted);
        else
            quote_line(c, w, mode, q, converted);
        // A line that does not move forward would repeat for ever, so the loop ends there.
        if (next <= pos)
            break;
        pos = next;
    }
    // Plain replies only, and under the same condition as the texts in front of the quote. No
    // arguments are passed, so a "%s" in this text is copied as it stands.
    if (mode == ReplyTextMode::reply && q.quote.empty() && !q.no_quote &&
        !c.settings.after_quote.empty())
        w.put(expand_quote_format(c.settings.after_quote, {}) + "\r\n\r\n");
    // The close comes first so that it happens even after a failed write, and its own failure
    // counts as a failed write too.
    if (!r.file.close() || !w.ok) {
        ui::show_error("Cannot write " + target);
        ui::wait_key_and_dismiss();
        return false;
    }
    return true;
}

} // namespace writer
