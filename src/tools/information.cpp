// The three information pages. Page 1 is a fixed text over the program's state; F2 and F3
// open the other two, which always lead back to page 1.
#include "tools/information.h"

#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/text_format.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/window.h"

#include <charconv>
#include <cstdio>

namespace tools {
namespace {

using platform::format;

// The %lu in the format strings needs exactly an unsigned long, which std::uint64_t is not on
// every platform.
unsigned long as_ulong(std::uint64_t v) {
    return static_cast<unsigned long>(v);
}

// The words of each set bit, in the order the screen lists them; null starts a new line.
struct AttributeWord {
    std::uint16_t bit;
    const char *word;
};
// The order here is the display order and need not follow the bit values. The last word of each
// line has no trailing blank, and a bit without an entry shows no word.
constexpr AttributeWord attribute_words[] = {
    {msgbase::area_no_origins, "NoOrigins "},
    {msgbase::area_ansi, "ANSI "},
    {msgbase::area_private, "Private "},
    {msgbase::area_public, "Public "},
    {msgbase::area_echo, "Echo "},
    {msgbase::area_net, "Net"},
    {0, nullptr},
    {msgbase::area_mci, "MCI "},
    {msgbase::area_read_only, "ReadOnly "},
    {msgbase::area_alternate, "Alternate "},
    {msgbase::area_alt_echo, "Alt Echo "},
    {msgbase::area_anonymous, "Anonymous "},
    {msgbase::area_real, "Real"},
    {0, nullptr},
    {msgbase::area_extern, "Extern "},
    {msgbase::area_force, "Force "},
    {msgbase::area_assoc, "Assoc "},
    {msgbase::area_comp_ok, "CompOK"},
};

std::string nodelist_text(const InformationSources &s) {
    // Without nodes the directory is not looked at, so no file is probed.
    if (s.nodelist_nodes == 0)
        return "\n No nodelist in use\n";
    std::string t = format("\n  %lu Nodes listed in nodelist", as_ulong(s.nodelist_nodes));
    if (!s.nodelist_dir.empty())
        t += format(" in path:\n %s", s.nodelist_dir.c_str());
    // The file name is appended directly, so nodelist_dir must end with a separator; when empty,
    // the file is looked for in the working directory.
    t += platform::file_exists(s.nodelist_dir + "FidoUser.IDX") ? "\n  Indexed" : "\n  Unindexed";
    // Only the negative is added here; the closing words are shared, so the sentence reads either
    // "No FidoUser.Lst is available" or the same without "No".
    if (!platform::file_exists(s.nodelist_dir + "FidoUser.LST"))
        t += " No ";
    return t + " FidoUser.Lst is available";
}

std::string identity_text(const InformationSources &s) {
    std::string t;
    const msgbase::AreaEntry &a = s.area;
    // Both indexes count from 1, with 0 meaning none: alias_index 1 picks user_names[0]. An index
    // beyond its list leaves the line out instead of reading past the end.
    if (a.alias_index > 0 && a.alias_index <= s.user_names.size())
        t += format("  Area alias: \"%s\"\n", s.user_names[a.alias_index - 1u].c_str());
    if (a.address_index > 0 && a.address_index <= s.own_addresses.size()) {
        const msgbase::NetAddress &n = s.own_addresses[a.address_index - 1u];
        t += format("  Area addr: %u:%u/%01u.%01u@%s", unsigned{n.zone}, unsigned{n.net},
                    unsigned{n.node}, unsigned{n.point}, n.domain.c_str());
    }
    return t;
}

// The caller must hold the returned window in a local for as long as the page is to stay up.
ui::OwnedWindow open_page(int left, int top, int height, int width, const char *title) {
    ui::OwnedWindow w = ui::open_window(left, top, height, width);
    ui::set_window_title(w.get(), title);
    ui::show_window(w.get());
    return w;
}

void show_function_keys(const InformationSources &s) {
    const ui::Screen &screen = ui::screen();
    ui::set_help_topic("infof2    ", 10, 2);
    ui::OwnedWindow w = open_page(1, 1, screen.height - 1, screen.width - 1, " ALT-FKeys ");
    // Unset keys are skipped but numbering follows the position, so with only the first and third
    // set the list shows "01." and "03.".
    for (std::size_t i = 0; i < s.function_keys.size() && i < 10; ++i)
        if (!s.function_keys[i].empty())
            ui::window_puts(w.get(), format("%02u. ", static_cast<unsigned>(i + 1)) +
                                         s.function_keys[i] + "\n");
    ui::show_note(" Any key ");
    ui::wait_key_and_dismiss();
}

// The area number is the last three characters read as hexadecimal: "MDATA.01F" gives 31. Three
// digits reach at most 4095, so the narrowing cast loses nothing.
std::uint16_t area_of(const std::string &header_name) {
    unsigned number = 0;
    std::string_view digits = header_name;
    if (digits.size() >= 3)
        digits.remove_prefix(digits.size() - 3);
    // from_chars stops at the first character that is no hex digit and leaves number at 0 when
    // there is none at the start.
    std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
    return static_cast<std::uint16_t>(number);
}

// The More? prompt: false when the listing should end.
bool more_wanted() {
    ui::show_note(" More? (Y-n) ");
    int key = ui::wait_prompt_key(ui::pending_popup());
    ui::close_pending_popup();
    // Yes is the default: any key but "n", "N" or Escape goes on.
    return key != 'n' && key != 'N' && key != ui::key_escape;
}

void show_area_analysis(const InformationSources &s) {
    const ui::Screen &screen = ui::screen();
    ui::set_help_topic("infof3    ", 10, 2);
    ui::OwnedWindow w = open_page(1, 1, screen.height - 1, screen.width - 1, " Msg Area Analysis ");
    // current_path is put straight before the pattern, so it must already end with a separator.
    const auto headers = platform::dir_search(s.current_path + "MDATA.*");
    if (headers.empty()) {
        ui::show_note("No message areas");
        ui::wait_key_and_dismiss();
        return;
    }
    // Each area's text takes four lines: the heading, the two files and the total. A screen of 25
    // rows gives (25 - 2) / 4 = 5 areas between prompts.
    const int per_page = (screen.height - 2) / 4;
    std::uint64_t grand_total = 0;
    unsigned listed = 0;
    int on_page = 0;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        AreaAnalysis a = analyse_area(s.current_path, headers[i].name, headers[i].size, s.areas);
        ui::window_puts(w.get(), a.text);
        // Added only once the area is listed, so after an early "n" the closing note covers just
        // the areas shown.
        grand_total += a.total;
        ++listed;
        // Leaves before the prompt and the line feed, so "More?" is not asked when nothing
        // follows.
        if (i + 1 == headers.size())
            break;
        if (++on_page >= per_page) {
            on_page = 0;
            if (!more_wanted())
                break;
        }
        // An area's text ends without a line end; this one starts the next area on a fresh line.
        ui::window_puts(w.get(), "\n");
    }
    ui::show_note(format("%u message areas occupy %lu bytes", listed, as_ulong(grand_total)));
    ui::wait_key_and_dismiss();
}

enum class Next { stay, function_keys, analysis, leave };

// Page Up and Page Down stand in for F2 and F3, as do the digits. Of the remaining keys only "1"
// stays on the page; any other ends the information screens.
Next next_page(int key) {
    if (key == ui::key_f2 || key == ui::key_page_up || key == '2')
        return Next::function_keys;
    if (key == ui::key_f3 || key == ui::key_page_down || key == '3')
        return Next::analysis;
    return key == '1' ? Next::stay : Next::leave;
}

// Page 1 until a key leaves it: what that key asks for next.
Next show_state_page(const InformationSources &s) {
    ui::set_help_topic("infof1    ", 10, 2);
    ui::OwnedWindow w =
        open_page(2, ui::screen().height - 7, 25, 69, " Quick Information on Brevora ");
    ui::window_puts(w.get(), "\n  Brevora is a message reader for the MORB(no tm) message base."
                             "\n  MTOS version 1.9 or higher is needed for FIDO(tm) net/echo mail."
                             "\n\t\t  A FidoNet compatible mailer is also required");
    // Built once per visit, so the memory figure stays as it was when the page opened; coming back
    // from another page builds it anew.
    ui::window_puts(w.get(), information_state_text(s, platform::memory_available()));
    for (;;) {
        ui::show_note(" F1, F2, F3 or Any Key ");
        int key = ui::wait_prompt_key(ui::pending_popup());
        ui::close_pending_popup();
        Next next = next_page(key);
        if (next != Next::stay)
            return next;
        // Reached for Next::stay only, that is for "1"; after the help the prompt is put up again.
        ui::show_help();
    }
}

} // namespace

// Gives 18 characters for any value, with bit 0 leftmost: 5 has bits 0 and 2 set and becomes
// "[X-X-------------]".
std::string area_attribute_picture(std::uint16_t attr) {
    std::string p = "[";
    for (int bit = 0; bit < 16; ++bit)
        p += (attr >> bit) & 1 ? 'X' : '-';
    return p + "]";
}

std::string area_attribute_words(std::uint16_t attr) {
    std::string t;
    for (const auto &w : attribute_words) {
        // The line break is written even when no word of the line is set, so the text keeps its
        // three lines. The blank after it matches the indent the caller puts before the first
        // line.
        if (!w.word)
            t += "\n ";
        else if (attr & w.bit)
            t += w.word;
    }
    return t + "\n";
}

// The memory figure is a parameter, but the nodelist part still looks at the disk, so the text
// also depends on which files exist.
std::string information_state_text(const InformationSources &s, std::uint64_t memory_free) {
    std::string t = format("\n\n  Memory remaining: %lu bytes", as_ulong(memory_free));
    t += format("\n  Line pointers: %u", unsigned{s.lines});
    t += format("\n  Current Message Directory:\n %s", s.current_path.c_str());
    t += nodelist_text(s);
    t += format("\n\n  Current area attributes: %s (%u)\n\n ",
                area_attribute_picture(s.area.attr).c_str(), unsigned{s.area.attr});
    t += area_attribute_words(s.area.attr);
    return t + identity_text(s);
}

AreaAnalysis analyse_area(const std::string &path, const std::string &header_name,
                          std::uint64_t header_size, const msgbase::AreaTable *areas) {
    const std::uint16_t number = area_of(header_name);
    AreaAnalysis a;
    // The header file counts from the start; the text and dups files are added below only when
    // their sizes can be had.
    a.total = header_size;
    // Records have a fixed size, so the message count is the file size divided by it; the integer
    // division drops an incomplete record at the end.
    a.text = format("Area #%04u: %s: %lu bytes (%lu msgs)", unsigned{number}, header_name.c_str(),
                    as_ulong(header_size), as_ulong(header_size / msgbase::header_record_size));
    // Stays null when there is no table or the number isn't in it, and both cases read as not
    // listed. With duplicate numbers the first entry is kept.
    const msgbase::AreaEntry *entry = nullptr;
    if (areas)
        for (const auto &e : areas->entries)
            if (e.number == number && !entry)
                entry = &e;
    // The precision cuts the area's name to 12 characters.
    a.text += entry ? format(" [%1.12s]", entry->name.c_str()) : " [Not in MSGAREAS.MRB]";
    const std::string text_name = msgbase::text_file_name(path, number);
    // The test is whether a size came back, not its value, so an empty file is listed with 0 bytes
    // and not as missing.
    if (auto size = platform::file_size(text_name)) {
        a.text += format("\n            %s: %lu bytes\n", text_name.c_str(), as_ulong(*size));
        a.total += *size;
    } else {
        a.text += "\n            Missing MTEXT\n";
    }
    const std::string dups_name = msgbase::dups_file_name(path, number);
    if (auto size = platform::file_size(dups_name)) {
        a.text += format("            %s: %lu bytes\n", dups_name.c_str(), as_ulong(*size));
        a.total += *size;
    } else {
        a.text += "           Missing MDUPS\n";
    }
    // No line end follows, because the caller adds one only between areas.
    a.text += format("Total size area #%04u: %lu bytes", unsigned{number}, as_ulong(a.total));
    return a;
}

// Each page's window belongs to its own function and is gone when that returns, so pages don't
// pile up. After page 2 or 3 the loop opens page 1 again, and only leaving page 1 ends it.
void show_information(const InformationSources &sources) {
    for (;;) {
        Next next = show_state_page(sources);
        if (next == Next::function_keys)
            show_function_keys(sources);
        else if (next == Next::analysis)
            show_area_analysis(sources);
        else
            break;
    }
    // Every page sets its own help topic and none restores the previous one, so it is cleared once
    // here.
    ui::set_help_topic("", 0, 0);
}

} // namespace tools
