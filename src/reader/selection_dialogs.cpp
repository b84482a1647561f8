// Both dialogs keep the form open after a wrong entry and say why, so what was typed can
// be corrected in place.
#include "reader/selection_dialogs.h"

#include "platform/ascii.h"
#include "ui/form.h"
#include "ui/keys.h"
#include "ui/popup.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace reader {

namespace {

// Asks for a message number or an area in a one-field form, makes a valid answer current in
// s.base, and opens the screen-wide window that lists draw in. The message dialog keeps one window
// through its retries, while the area dialog calls ask_area again, which opens a new one. Typed
// digits pass through leading_number, which bounds them before they are narrowed to 16 bits. When
// the area changes, its message count and number are stored first, because select_current_area
// works from the number it finds in the state.
constexpr std::uint32_t highest_area_number = 4095;

// Runs the form until Escape (false) or F10 (true).
bool run_until_f10(ui::PopupWindow *w) {
    // Another key that ends run_form just starts the form again.
    for (;;) {
        const int key = ui::run_form(w);
        if (key == ui::key_escape)
            return false;
        if (key == ui::key_f10)
            return true;
    }
}

ui::OwnedWindow open_area_window(const Session &s) {
    ui::OwnedWindow owned = ui::open_window(3, screen_height() - 7, 7, 36);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return owned;
    ui::set_frame_style(w, 3);
    ui::set_window_attr(w, 4, 0x0F);
    ui::set_window_attr(w, 1, 0x07);
    ui::set_window_attr(w, 0, 0x78);
    ui::set_window_title(w, " Area Selection ");
    ui::show_window(w);
    ui::window_gotoxy(w, 0, 0);
    ui::window_puts(w, " F10 to change or ESC to abort\n");
    // The temporary string lives until the end of this full expression, so its c_str() stays valid
    // for the call.
    ui::window_printf(w, "\n  Current: %s",
                      area_attribute_string(s.base->current_area_entry.attr).c_str());
    return owned;
}

// The text typed, or nothing on Escape.
std::optional<std::string> ask_area(const Session &s) {
    ui::OwnedWindow owned = open_area_window(s);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return std::nullopt;
    // Twelve field positions and the terminator.
    char text[13];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(s.base->current_area));
    ui::put_label(w, 1, 4, "Area #/name:");
    ui::FormField *f = ui::add_field(w, 20, 4, "____________", text, 'A');
    ui::set_field_help(f, "areas     ", 40, 6);
    ui::pad_fields(w);
    const bool go = run_until_f10(w);
    // The window can go before the text is read, because the form edits the local buffer.
    owned.reset();
    if (!go)
        return std::nullopt;
    return std::string(platform::trim_blanks(text));
}

// The last table entry of that name, in any letter case; 0 when none has it.
std::uint16_t area_named(const msgbase::AreaTable &table, std::string_view name) {
    // There is no break on a hit, so a later entry overwrites an earlier one of the same name.
    std::uint16_t found = 0;
    for (const msgbase::AreaEntry &e : table.entries)
        if (platform::equal_nocase(e.name, name))
            found = e.number;
    return found;
}

// The result may refer to scratch, so the caller must keep scratch alive while using it.
msgbase::Identity &identity_of(Session &s, msgbase::Identity &scratch) {
    return s.identity ? *s.identity : scratch;
}

void select_current_area(Session &s) {
    msgbase::Identity scratch;
    msgbase::MessageBaseState &b = *s.base;
    (void)msgbase::select_area(*s.areas, s.area_settings, b.current_area, b.current_area_entry,
                               identity_of(s, scratch));
}

} // namespace

std::uint32_t leading_number(std::string_view text) {
    text = platform::trim_blanks(text);
    std::uint32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // Capping at each digit keeps n * 10 + 9 far inside 32 bits however long the text is:
        // "70000" reaches 7000, then 65536, and stays there.
        n = std::min<std::uint32_t>(n * 10 + static_cast<std::uint32_t>(c - '0'), 65536);
    }
    return n;
}

std::string area_attribute_string(std::uint16_t attr) {
    std::string s = "[";
    // Bit 0 comes first, the reverse of written binary: 0x0005 puts an X in the first and third
    // places.
    for (int bit = 0; bit < 16; ++bit)
        s += (attr >> bit) & 1 ? 'X' : '-';
    return s + "]";
}

DialogChoice message_number_dialog(Session &s) {
    msgbase::MessageBaseState &b = *s.base;
    ui::OwnedWindow owned = ui::open_window(3, screen_height() - 7, 5, 46);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return {false, b.current_message};
    ui::set_frame_style(w, 3);
    ui::set_window_attr(w, 0, 0x70);
    ui::set_window_title(w, " Message Selection ");
    ui::show_window(w);
    ui::window_gotoxy(w, 0, 0);
    ui::window_puts(w, " F10 to change or ESC to abort");
    // A five-digit count makes 19 characters plus the terminator.
    char label[24];
    std::snprintf(label, sizeof label, "Message #(1-%u):", static_cast<unsigned>(b.message_count));
    ui::put_label(w, 2, 2, label);
    char number[6];
    std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(b.current_message));
    ui::FormField *f = ui::add_field(w, 25, 2, "_____", number, 'N');
    ui::set_field_help(f, "messages  ", 40, 6);
    ui::pad_fields(w);
    // This is the answer if Escape ends the loop: not chosen, current message unchanged.
    DialogChoice choice{false, b.current_message};
    while (run_until_f10(w)) {
        const std::uint32_t n = leading_number(number);
        // With a message count of 0 no number passes, and Escape is the way out.
        if (n >= 1 && n <= b.message_count) {
            b.current_message = static_cast<std::uint16_t>(n);
            choice = {true, b.current_message};
            break;
        }
        ui::show_error(" Invalid ");
        ui::wait_input_and_dismiss();
    }
    return choice;
}

DialogChoice area_number_dialog(Session &s) {
    msgbase::MessageBaseState &b = *s.base;
    std::optional<std::string> text;
    std::uint32_t n = 0;
    // Escape leaves at once; a number such as 5000 asks again with the current area filled in.
    do {
        text = ask_area(s);
        if (!text)
            return {false, b.current_area};
        n = leading_number(*text);
    } while (n > highest_area_number);
    // A typed 0 also gives n == 0, so the first character tells it from a name. It selects the
    // current area again and reports no choice.
    if (n == 0 && !text->empty() && text->front() == '0') {
        select_current_area(s);
        return {false, b.current_area};
    }
    // A name is looked up only when the text has no leading number; one that starts with digits is
    // taken as that number.
    if (n == 0)
        n = area_named(*s.areas, *text);
    if (n != 0) {
        // The new number is passed directly, since current_area still holds the old one here.
        b.message_count = msgbase::count_messages(b.current_path, static_cast<std::uint16_t>(n));
        b.current_area = static_cast<std::uint16_t>(n);
    }
    select_current_area(s);
    // Message 0 stands for an empty area, which has no header to read.
    b.current_message = b.message_count ? 1 : 0;
    if (b.message_count)
        (void)msgbase::read_header(b, false);
    return {true, b.current_area};
}

// As a unique_ptr deleter this runs on reset, reassignment and scope exit, but not for an empty
// ListWindow.
void ListWindowCloser::operator()(ui::PopupWindow *w) const {
    ui::close_pending_popup();
    ui::close_window(w);
}

bool list_window_resized(ListWindow &owned, unsigned &laid_out) {
    if (laid_out == ui::screen_size_serial())
        return false;
    laid_out = ui::screen_size_serial();
    // The title has to be fetched before reset() destroys the window that holds the pointer.
    const char *title = owned ? owned->title : "";
    owned.reset();
    owned = open_list_window(title);
    // True is returned even if the new window could not be opened, so callers must test owned
    // again.
    return true;
}

int select_list_line(ui::PopupWindow *w, int start_line, unsigned laid_out) {
    // The scope object must live through the select_line call below.
    const ui::ResizeKeyScope follow_size(laid_out);
    return ui::select_line(w, start_line, nullptr);
}

ListWindow open_list_window(const char *title) {
    ui::close_pending_popup();
    ListWindow owned(ui::create_window(0, 0, screen_height(), screen_width()));
    if (ui::PopupWindow *w = owned.get()) {
        ui::set_frame_style(w, 1);
        ui::set_window_title(w, title);
        ui::show_window(w);
    }
    return owned;
}

} // namespace reader
