// Moving and forwarding. The copy is stored whole under the message base's append
// protocol, so a tosser appending to the target area at the same moment never sees a
// header without its text; the header form runs before anything is appended, so no lock is
// held while the user types.
#include "writer/move_message.h"

#include "msgbase/area_change.h"
#include "msgbase/batch_append.h"
#include "msgbase/new_message.h"
#include "msgbase/reporter.h"
#include "platform/clock.h"
#include "ui/form.h"
#include "ui/form_checks.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"
#include "ui/window.h"
#include "writer/fixed_texts.h"
#include "writer/form_text.h"
#include "writer/writer_context.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace writer {
namespace {

using msgbase::AreaEntry;
using msgbase::MessageHeader;

// Gives an address with its brackets and a trailing blank, so that it can be set straight before
// the stars of a banner. The point is printed even when it is zero: zone 2, net 10, node 5, point
// 0 gives "(2:10/5.0) ".
std::string address_text(std::uint16_t zone, std::uint16_t net, std::uint16_t node,
                         std::uint16_t point) {
    // Four numbers of five digits with their punctuation take 26 characters, so the buffer holds
    // the longest address.
    char text[48];
    std::snprintf(text, sizeof text, "(%u:%u/%u.%01u) ", zone, net, node, point);
    return text;
}

std::string origin_suffix(std::string_view default_origin, const msgbase::NetAddress &a) {
    char address[48];
    if (a.point == 0)
        std::snprintf(address, sizeof address, " (%u:%u/%01u)\r", a.zone, a.net, a.node);
    else
        std::snprintf(address, sizeof address, " (%u:%u/%01u.%01u)\r", a.zone, a.net, a.node,
                      a.point);
    return std::string(tear_line) + origin_label + std::string(default_origin) + address;
}

// Forces the private bit only where the area has exactly one of the two flags. With both flags
// set, or neither, the message keeps the bit it came with.
void set_privacy_for(MessageHeader &h, const AreaEntry &target) {
    bool is_public = (target.attr & msgbase::area_public) != 0;
    bool is_private = (target.attr & msgbase::area_private) != 0;
    if (is_public && !is_private)
        h.attr &= static_cast<std::uint16_t>(~msgbase::attr_private);
    else if (is_private && !is_public)
        h.attr |= msgbase::attr_private;
}

// Builds the second part of the forward banner: who forwards, then the old addressee and sender.
// It opens with a carriage return because the first part ends without one, and it closes with two,
// which leaves a blank line before the text. The two address texts are empty unless the target is
// a net area.
std::string forward_banner_by(const MessageHeader &h, const msgbase::Identity &id,
                              const std::string &dest_text, const std::string &orig_text,
                              const std::string &original_from) {
    const msgbase::NetAddress &a = id.current_address;
    // The user name and the domain are counted in by their real length; the 240 bytes are for the
    // fixed words, the numbers and the other names.
    std::string by(240 + id.current_user_name.size() + a.domain.size(), '\0');
    int n = std::snprintf(by.data(), by.size(),
                          "\r ** by %s via MORB (%u:%u/%u.%01u@%s) **\r ** Orig. to: %s %s**\r"
                          " ** Orig. fm: %s ",
                          id.current_user_name.c_str(), a.zone, a.net, a.node, a.point,
                          a.domain.c_str(), h.to.c_str(), dest_text.c_str(), original_from.c_str());
    by.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return by + orig_text + " **\r\r";
}

// Names the source area for the banner, with at most 12 characters of its name: area 7 called
// "GENERAL.DISCUSSION" gives "7: GENERAL.DISC".
std::string source_area_text(const AreaEntry &source) {
    char text[32];
    std::snprintf(text, sizeof text, "%u: %1.12s", source.number, source.name.c_str());
    return text;
}

// Reads the message `source` is on; none when its text cannot be read. A text the header
// says is there but that reads as nothing (past the end of a cut text file) counts as
// unreadable: moving it would store an empty copy and delete the real one.
std::optional<std::string> read_source(msgbase::MessageBaseState &source) {
    if (!msgbase::read_header(source, false))
        return std::nullopt;
    std::optional<std::string> text = msgbase::read_text(source);
    // Only a header that claims more than one byte makes an empty text suspect; with a length of 0
    // or 1 the message counts as really empty and can be moved.
    if (text && text->empty() && source.current_header.text_length > 1) {
        ui::show_error(" Can't read message text ");
        ui::wait_key_and_dismiss();
        return std::nullopt;
    }
    return text;
}

// Sets one bit in the stored header of the message the handle is on, so it must be given the
// source handle, not the caller's current message. The text is not touched here.
void mark_source_deleted(const msgbase::MessageBaseState &b) {
    // A failure has shown its message.
    static_cast<void>(
        msgbase::change_header(b.current_path, b.current_area, b.current_message,
                               msgbase::header_bits_change(0, 0, msgbase::attr2_deleted, 0)));
}

// Text and header in one append; the header keeps its date, as a moved message does.
int store_copy(const std::string &path, std::uint16_t area, MessageHeader &h,
               const std::string &stored) {
    // The header keeps the length in 16 bits, so 65533 characters are the most that fit: 65533 + 2
    // is 65535. Banners and a new origin count too, so a source that was within the limit can be
    // refused as a copy. Nothing has been appended at this point.
    if (stored.size() + 2 > 0xFFFF) {
        ui::show_error(" Message text too long ");
        ui::wait_key_and_dismiss();
        return -1;
    }
    h.text_length = static_cast<std::uint16_t>(stored.size() + 2);
    int number = msgbase::append_one(path, area, h, stored);
    // A full area has its own code and its own note; other negative results share one message. The
    // code is passed on unchanged, so callers should test for a positive number rather than
    // compare with -1.
    if (number == -2) {
        msgbase::report_note(msgbase::area_full_note(area)); // as a new message is refused
        msgbase::report_wait();
    } else if (number < 0) {
        ui::show_error(" Can't write message text ");
        ui::wait_key_and_dismiss();
    }
    return number;
}

// The current area may have got the copy, and its message been marked: both are read again.
void refresh(msgbase::MessageBaseState &b) {
    b.message_count = msgbase::count_messages(b.current_path, b.current_area);
    static_cast<void>(msgbase::read_header(b, false));
}

} // namespace

// Looks for the label at the start of a line, first after a bare carriage return and then after a
// carriage return and line feed. The first match decides, and its line end is cut off too: "Hi\r *
// Origin: Home (2:10/5)\rSEEN-BY: 10/5" becomes "Hi".
std::string_view cut_at_origin(std::string_view text) {
    std::size_t at = text.find("\r * Origin: ");
    if (at == std::string_view::npos)
        at = text.find("\r\n * Origin: ");
    return at == std::string_view::npos ? text : text.substr(0, at);
}

// Works in a fixed order: the old addresses are turned into text, then the header is given the own
// address and the target's bits, and then the banners are put together from both. `h` must still
// hold the source's header on entry, and its addressee must not have been edited yet, since the
// banners quote it.
MoveTexts prepare_copy(MessageHeader &h, const AreaEntry &target, const MoveChoices &choices,
                       std::string_view source_area, const msgbase::Identity &identity,
                       std::string_view default_origin, std::uint16_t new_attributes,
                       std::string_view today) {
    MoveTexts t;
    // A plain move keeps its header as it is and gets no banner and no origin.
    if (!choices.forward && !choices.carbon)
        return t;
    std::string dest_text, orig_text;
    // Must come before the origin address is overwritten below, or the banner would name the
    // forwarding system as the sender's.
    if (is_net_area(target)) {
        dest_text = address_text(h.dest_zone, h.dest_net, h.dest_node, h.dest_point);
        orig_text = address_text(h.orig_zone, h.orig_net, h.orig_node, h.orig_point);
    }
    std::string original_from = h.from;
    // The marks of the old area are dropped first, so that the copy carries just the one for its
    // new kind of area.
    h.attr2 &= static_cast<std::uint16_t>(
        ~(msgbase::attr2_scanned | msgbase::attr2_net | msgbase::attr2_echo));
    const msgbase::NetAddress &own = identity.current_address;
    h.orig_zone = own.zone;
    h.orig_net = own.net;
    h.orig_node = own.node;
    h.orig_point = own.point;
    // The net check comes first, so an area that passes both checks is handled as net and gets no
    // origin suffix.
    if (is_net_area(target)) {
        // The attributes are replaced, not merged: whatever the source carried is gone, and the
        // copy starts like a new netmail that is local and not yet sent.
        h.attr = static_cast<std::uint16_t>((new_attributes & ~msgbase::attr_sent) |
                                            msgbase::attr_local);
        h.attr2 |= msgbase::attr2_net;
    } else if (is_echo_area(target)) {
        h.attr2 |= msgbase::attr2_echo;
        t.suffix = origin_suffix(default_origin, own);
    }
    // Has to follow the replacement of the attributes for a net area, which would undo what the
    // area's rule sets here.
    set_privacy_for(h, target);
    // With both forward and carbon chosen, the forward banner is used and the carbon one is not.
    if (choices.forward) {
        t.prefix1 = "\r ** Forwarded on " + std::string(today) + " from Area #" +
                    std::string(source_area) + " **";
        t.prefix2 = forward_banner_by(h, identity, dest_text, orig_text, original_from);
    } else {
        t.prefix1 = " ** Original to " + h.to + " (" + dest_text + ")\r";
        t.prefix2 = " ** CC: " + choices.carbon_to + "\r";
    }
    return t;
}

// Reads the source, opens the target, prepares the header, lets the user edit it, appends the copy
// and then marks the source. The early returns come before the append, so they leave both areas
// without a new or a deleted message.
int move_message_to(MoveContext &ctx, const MoveChoices &choices, std::uint16_t number,
                    std::uint16_t target_area) {
    msgbase::MessageBaseState &home = *ctx.base;
    // The source is read and the target written on handles of their own; the current
    // area and message stay where they are.
    msgbase::MessageBaseState source = home;
    source.current_message = number;
    std::optional<std::string> text = read_source(source);
    if (!text) {
        home.current_message = source.current_message; // the chosen message becomes current
        home.current_header = source.current_header;
        return -1;
    }
    // Taken after read_source, which fills the header; the source's own header stays unchanged for
    // the marking at the end.
    MessageHeader copy = source.current_header;
    copy.attr |= msgbase::attr_local;
    copy.attr2 &= static_cast<std::uint16_t>(~msgbase::attr2_packed);
    std::string source_area = source_area_text(source.current_area_entry);

    // Starts empty with just the path; change_area then puts it on the target, so the area the
    // user is in is not switched.
    msgbase::MessageBaseState b;
    b.current_path = home.current_path;
    msgbase::Identity identity = *ctx.identity; // the target's alias is the copy's alone
    static_cast<void>(msgbase::change_area(b, *ctx.areas, *ctx.settings, identity, target_area));
    // Found out before the header form: a target that cannot take the copy ends the move
    // with nothing typed in vain and nothing deleted.
    if (!msgbase::area_accepts_append(b.current_path, b.current_area)) {
        refresh(home);
        return -1;
    }
    std::string today = msgbase::header_date_text(platform::clock().local_time());
    MoveTexts t = prepare_copy(copy, b.current_area_entry, choices, source_area, identity,
                               ctx.default_origin, ctx.new_attributes, today);
    // Looks at the echo flag itself, so a forwarded copy also gets the echo bit in an area that
    // prepare_copy handled as net.
    if (choices.forward) {
        if ((b.current_area_entry.attr & msgbase::area_echo) != 0)
            copy.attr2 |= msgbase::attr2_echo;
        copy.attr2 &= static_cast<std::uint16_t>(~msgbase::attr2_scanned);
    }
    // The hook is optional and returns nothing, so leaving its form does not stop the move: the
    // copy is stored with whatever header it then has. The banners are already built and don't
    // follow edits made here.
    if (ctx.edit_new_header)
        ctx.edit_new_header(ctx.hook_context, b, identity, copy);
    // The old origin is cut for a plain move too, and as its suffix is empty the copy then has no
    // origin line.
    std::string stored = t.prefix1 + t.prefix2 + std::string(cut_at_origin(*text)) + t.suffix;
    int stored_as = store_copy(b.current_path, b.current_area, copy, stored);
    // The source goes only once its copy is stored, so a failed append loses nothing.
    if (stored_as > 0 && choices.delete_original != 'N')
        mark_source_deleted(source);
    refresh(home);
    return stored_as;
}

namespace {

// The mask's length sets the field's width and must stay one less than the size of `carbon_to`,
// which needs room for the terminator.
constexpr char name_mask[] = "___________________________________"; // 35

// The fields write straight into these buffers, so the struct must live as long as the form runs.
// Five digits and a terminator hold the largest 16-bit number, 65535.
struct MoveForm {
    char number[6] = "";
    char area[6] = "";
    char forward[2] = "-";
    char carbon[2] = "-";
    char delete_original[2] = "Y";
    char carbon_to[36] = "";
};

// Puts the label and the field on one row and ties a help topic to the field. The topics passed in
// are padded with blanks to ten characters. Null when the field could not be added.
ui::FormField *labelled_field(ui::PopupWindow *w, int row, const char *label, int column,
                              const char *mask, char *buffer, char type, const char *topic) {
    ui::put_label(w, 2, row, label);
    ui::FormField *f = ui::add_field(w, column, row, mask, buffer, type);
    if (f)
        ui::set_field_help(f, topic, 10, 3);
    return f;
}

bool build_move_form(ui::PopupWindow *w, MoveForm &form, std::uint16_t count) {
    char label[32];
    std::snprintf(label, sizeof label, "Message #(1-%u):", count);
    ui::FormField *fields[] = {
        labelled_field(w, 1, label, 24, "_____", form.number, 'N', "movemess  "),
        labelled_field(w, 2, "To Area #:", 24, "_____", form.area, 'N', "movearea  "),
        labelled_field(w, 3, "Forward: [ ]", 12, "_", form.forward, 'O', "forward   "),
        labelled_field(w, 4, "Carbon:  [ ]", 12, "_", form.carbon, 'O', "carbon    "),
        labelled_field(w, 5, "Delete Original:", 24, "_", form.delete_original, 'A', "deleteorig"),
        labelled_field(w, 6, "If carbon, to whom?", 24, name_mask, form.carbon_to, 'a',
                       "carbonto  "),
    };
    // One missing field gives up the whole dialog: move_message then returns with nothing moved
    // and the choices unchanged.
    for (ui::FormField *f : fields)
        if (!f)
            return false;
    // Index 4 is the delete question, by its place in the list above; a row put in before it must
    // shift this number.
    fields[4]->validate = ui::check_yes_no;
    return true;
}

// Checks the answers on F10; a refusal shows why and the form goes on.
bool move_form_accepted(MoveForm &form, std::uint16_t count) {
    // The fields were padded, so a name of blanks alone has to be cut to an empty one before the
    // carbon check can notice it.
    cut_trailing_blanks(form.carbon_to);
    const char *error = nullptr;
    // The limits below, 1 to the message count and 1 to 4095, also make the later casts to 16 bits
    // exact. In an empty area no message number passes.
    long number = ui::leading_number(form.number);
    long area = ui::leading_number(form.area);
    if (form.carbon[0] == 'X' && form.carbon_to[0] == '\0')
        error = " Don't know who carbon's for! ";
    else if (number < 1 || number > count)
        error = " Invalid message # ";
    else if (area < 1 || area > 4095)
        error = " Invalid area # ";
    if (!error)
        return true;
    ui::show_error(error);
    ui::wait_key_and_dismiss();
    return false;
}

// Offers the current message and the area after the current one, going round at the end: from area
// 12 it offers 13, from 4095 it offers 1. The one-letter answers replace just the first character,
// so their terminators stay.
void fill_move_form(MoveForm &form, const MoveChoices &choices,
                    const msgbase::MessageBaseState &b) {
    std::snprintf(form.number, sizeof form.number, "%u", b.current_message);
    unsigned next = b.current_area + 1u;
    std::snprintf(form.area, sizeof form.area, "%u", next > 4095 ? 1u : next);
    form.forward[0] = choices.forward ? 'X' : '-';
    form.carbon[0] = choices.carbon ? 'X' : '-';
    form.delete_original[0] = choices.delete_original;
    std::snprintf(form.carbon_to, sizeof form.carbon_to, "%s", choices.carbon_to.c_str());
}

// Copies back the answers that carry over to the next move; the message and area numbers are not
// among them, as they are worked out anew each time.
void keep_move_choices(const MoveForm &form, MoveChoices &choices) {
    choices.forward = form.forward[0] == 'X';
    choices.carbon = form.carbon[0] == 'X';
    choices.delete_original = form.delete_original[0];
    choices.carbon_to = form.carbon_to;
}

} // namespace

void move_message(MoveContext &ctx, MoveChoices &choices) {
    msgbase::MessageBaseState &b = *ctx.base;
    ui::OwnedWindow w = ui::open_window(4, ui::screen().height - 7, 11, 62);
    if (!w)
        return;
    ui::set_window_title(w.get(), " Move/Forward/CC Message ");
    ui::show_window(w.get());
    ui::put_label(w.get(), 2, 8, " F10 to move or ESC to abort");
    MoveForm form;
    fill_move_form(form, choices, b);
    if (!build_move_form(w.get(), form, b.message_count))
        return;
    ui::pad_fields(w.get());
    for (;;) {
        // Escape moves nothing, yet the answers are kept for the next time. Any other key that
        // ends the form leads to the checks, and a refusal runs the form again with what was
        // typed.
        if (ui::run_form(w.get()) == ui::key_escape) {
            keep_move_choices(form, choices);
            return;
        }
        if (move_form_accepted(form, b.message_count))
            break;
    }
    keep_move_choices(form, choices);
    // The dialog is closed before the move, which can open the header form or a message of its
    // own. The numbers are still at hand, as `form` is a local and not part of the window.
    w.reset();
    static_cast<void>(move_message_to(ctx, choices,
                                      static_cast<std::uint16_t>(ui::leading_number(form.number)),
                                      static_cast<std::uint16_t>(ui::leading_number(form.area))));
}

} // namespace writer
