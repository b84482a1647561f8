// The reader's menu: every command of the reader under seven titles, the Spawn
// list built from the FKEY commands, and the three items that are no key.
#include "ui/menu.h"

#include "ui/ansi_console.h"
#include "ui/key_codes.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace ui {

// Builds the reader's menu from fixed tables, the bookmark slots and the caller's function key
// commands, then runs it. Each entry pairs its item texts with codes by position, and reader_menu
// passes the chosen code back to its caller. Three codes are handled here instead, through the
// hooks kept in this single shared object, and the caller then gets 0, just as after Escape.
ReaderMenuHooks &reader_menu_hooks() {
    static ReaderMenuHooks hooks;
    return hooks;
}

namespace {

// The text is shown as written, blanks included, and the key in brackets is only a label: the code
// alone decides what the choice does, so the two must be changed together.
struct Item {
    const char *text;
    int code;
};

// Letters, signs and control keys carry their ASCII codes, such as 86 for V, 43 for + and 6 for
// ^F. Keep a table to 25 rows or fewer, because run_lists does not accept higher item numbers.
const Item msgs_items[] = {
    {" Point & Shoot (aL) ", 166},   {" Enter New # (F9) ", 195},   {" Next (^PGDN) ", 246},
    {" Previous (^PGUP) ", 132},     {" Thread Forward (^F) ", 6},  {" Thread Back (^B) ", 2},
    {" Selective (F6) ", 192},       {" Next Match (^L) ", 12},     {" Delete (^D) ", 4},
    {" Node Info. (^N) ", 14},       {" Edit Hdr (F7) ", 193},      {" Export Msg (^E) ", 5},
    {" Print Msgs (+) ", 43},        {" Move/Forward (F10) ", 196}, {" Scan Msgs (F2) ", 188},
    {" First Msg (^HOME) ", 247},    {" Last Msg (^END) ", 245},    {" View Assoc File (V) ", 86},
    {" Reverse Search (^F6) ", 227},
};

const Item areas_items[] = {
    {" Point & Shoot (aA) ", 158},
    {" Enter New # (F8) ", 194},
    {" Next (>)", 62},
    {" Previous (<) ", 60},
};

const Item post_items[] = {
    {" Reply (R) ", 82},
    {" Edit Text (F3) ", 189},
    {" Edit Hdr (F7) ", 193},
    {" New Msg (W) ", 87},
    {" Net Reply To Echo Msg (^R) ", 18},
};

// The last three rows have codes that reader_menu acts on itself; the others go back to the caller
// as key codes.
const Item misc_items[] = {
    {" Quit/Cont (ESC) ", 27},
    {" Toggle Wrap (^W) ", 23},
    {" Toggle Origin (^O) ", 15},
    {" Edit Default Origin (aO) ", 152},
    {" Toggle Kludge Lines (^T) ", 20},
    {" Save LMRs (^S) ", 19},
    {" Load LMRs (^A) ", 1},
    {" Kill Junk (^K) ", 11},
    {" Toggle Current Name (aT) ", 148},
    {" Toggle Delete View (aD) ", 160},
    {" Change Address (aC) ", 174},
    {" NodeList Review (aN) ", 177},
    {" DOS Shell (aJ) ", 164},
    {" Exit NOW (aX) ", 173},
    {" Breakdown Echo ", menu_code_echo_breakdown},
    {" Edit nodelist entry ", menu_code_edit_nodelist},
    {" Send complaint to author ", menu_code_complaint},
};

// N is deduced from the table, so a new row needs no count, and pushing text and code together
// keeps the two vectors in step.
template <std::size_t N> MenuEntry entry(const char *title, const Item (&items)[N]) {
    MenuEntry e{title, {}, {}};
    for (const Item &i : items) {
        e.items.emplace_back(i.text);
        e.codes.push_back(i.code);
    }
    return e;
}

// Bookmark slots: Alt-0, Alt-1 ... Alt-8, Alt-9 store; the digits go back.
MenuEntry position_entry(const char *title, bool save) {
    MenuEntry e{title, {}, {}};
    for (int slot = 0; slot <= 9; ++slot) {
        e.items.push_back("Pos " + std::to_string(slot));
        // Only Alt-1 to Alt-8 are taken as consecutive codes; slots 0 and 9 have their own
        // constants. Slot 3 stores with key_alt_1 + 2 and is restored with '0' + 3, which is 51.
        int store = slot == 0 ? key_alt_0 : slot == 9 ? key_alt_9 : key_alt_1 + slot - 1;
        e.codes.push_back(save ? store : '0' + slot);
    }
    return e;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    // The length test comes first because std::equal reads prefix.size() characters of text.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // The cast keeps characters above 127 from reaching toupper as negative values, for
               // which its behaviour is undefined.
               return std::toupper(static_cast<unsigned char>(a)) ==
                      std::toupper(static_cast<unsigned char>(b));
           });
}

const char refund_text[] =
    "\x1b[2J\n\x1b[0;2;37m $0.00 <=-Here's your refund.  Don't use it anymore.\n";

} // namespace

std::string spawn_label(std::string_view command) {
    if (command.empty())
        return " Unused ";
    constexpr std::string_view shell_prefix = "COMMAND.COM /C";
    // One character more than the 14 of the prefix is dropped, to take the blank after it:
    // "command.com /c list" becomes " list ". The min covers a command that is the bare prefix,
    // which leaves a label of two blanks.
    if (starts_with_ignoring_case(command, shell_prefix))
        command.remove_prefix(std::min(command.size(), shell_prefix.size() + 1));
    // Thirteen characters and two blanks keep a label to 15 columns at most.
    return " " + std::string(command.substr(0, 13)) + " ";
}

// Ten spawn items are made however many commands are given; a missing or empty one reads " Unused
// " but still returns its key code. The codes rely on key_alt_f1 and the nine after it being
// consecutive.
MenuDefinition reader_menu_definition(const std::vector<std::string> &function_key_commands) {
    MenuEntry spawn{" Spawn ", {}, {}};
    for (int slot = 0; slot < 10; ++slot) {
        std::size_t i = static_cast<std::size_t>(slot);
        spawn.items.push_back(spawn_label(i < function_key_commands.size()
                                              ? std::string_view(function_key_commands[i])
                                              : std::string_view()));
        spawn.codes.push_back(key_alt_f1 + slot);
    }
    return {entry(" Msgs ", msgs_items),        entry(" Areas ", areas_items),
            entry(" Post ", post_items),        spawn,
            position_entry(" Save Pos ", true), position_entry(" Rstr Pos ", false),
            entry(" Misc ", misc_items)};
}

int reader_menu(const std::vector<std::string> &function_key_commands) {
    // The temporary definition lives until run_menu_bar returns, which is as long as the bar
    // refers to it.
    int code = run_menu_bar(" You rang? ", reader_menu_definition(function_key_commands));
    const ReaderMenuHooks &hooks = reader_menu_hooks();
    switch (code) {
    case menu_code_complaint:
        console_write(refund_text);
        if (hooks.end_program)
            hooks.end_program(255, refund_text);
        else
            std::exit(255);
        // Reached only if the end_program hook returns.
        return 0;
    case menu_code_edit_nodelist:
        if (hooks.edit_nodelist)
            hooks.edit_nodelist();
        return 0;
    case menu_code_echo_breakdown:
        if (hooks.echo_breakdown)
            hooks.echo_breakdown();
        return 0;
    default:
        return code;
    }
}

} // namespace ui
