// The terminal type check, apart from the backend: term.h defines macros (bell, lines,
// columns ...) that would clash with the backend's names.
#include "terminal/terminal_ncurses.h"

#include <curses.h>
#include <term.h>

namespace platform {

// Asked before the screen opens: newterm would fail on an unknown type and the program
// would carry on as if it had no terminal, and a type without cursor addressing draws
// every line over the last.
TerminalType terminal_type_check() {
    int error = 0;
    if (setupterm(nullptr, 1, &error) != OK)
        return TerminalType::unknown;
    const char *move = tigetstr(const_cast<char *>("cup"));
    const bool moves = move && move != reinterpret_cast<const char *>(-1);
    TERMINAL *checked = cur_term;
    set_curterm(nullptr);
    del_curterm(checked);
    return moves ? TerminalType::usable : TerminalType::cannot_move_cursor;
}

} // namespace platform
