// The viewer's state while one message is shown, and the commands that act inside it.
// Each command is a ViewerAction named by a line of the reader key table.
#pragma once

#include "reader/message_loading.h"
#include "reader/session.h"

#include <cstdint>
#include <optional>

namespace reader {

struct Viewer {
    Session &s;
    std::uint16_t &highest;
    bool personal;
    ShownMessage m;
    bool urgent_pending = false;
    int result = 0; // the key handed back
    // New mail while waiting: when the header file was last looked at, and its size then.
    bool looked = false;
    std::uint64_t looked_ms = 0;
    std::optional<std::uint64_t> header_size;
};

// stay: wait for the next key; laid_out: a page or line was laid out; give_back: the
// viewer ends and hands `result` to the reader loop.
enum class Outcome { stay, laid_out, give_back };

using ViewerAction = Outcome (*)(Viewer &v, int key);

// Hands the key to the reader loop.
Outcome hand_back(Viewer &v, int key);
// " Not available yet "; the key that removes it is the next command.
Outcome viewer_not_yet(Viewer &v, int key);
// Loads and draws the message again.
void reload(Viewer &v);
// Runs the command of a key as if it was typed (the menu bar's choice).
Outcome run_viewer_key(Viewer &v, int key);

Outcome do_nothing(Viewer &v, int key);
Outcome page_down(Viewer &v, int key);
Outcome page_up(Viewer &v, int key);
Outcome line_down(Viewer &v, int key);
Outcome line_up(Viewer &v, int key);
Outcome to_top(Viewer &v, int key);
Outcome to_end(Viewer &v, int key);
Outcome first_message(Viewer &v, int key);
Outcome last_message(Viewer &v, int key);
Outcome delete_message(Viewer &v, int key);
Outcome view_assoc(Viewer &v, int key);
Outcome print_message(Viewer &v, int key);
Outcome toggle_deleted(Viewer &v, int key);
Outcome toggle_origin(Viewer &v, int key);
Outcome toggle_wrap(Viewer &v, int key);
Outcome edit_default_origin(Viewer &v, int key);
Outcome toggle_control_lines(Viewer &v, int key);
Outcome stop_thread(Viewer &v, int key);
Outcome start_thread(Viewer &v, int key);
Outcome load_pointers(Viewer &v, int key);
Outcome save_pointers(Viewer &v, int key);
Outcome exit_now(Viewer &v, int key);
Outcome command_shell(Viewer &v, int key);
Outcome run_function_key(Viewer &v, int key);
Outcome open_menu_bar(Viewer &v, int key);
Outcome area_step(Viewer &v, int key);
Outcome edit_nodelist(Viewer &v, int key);
Outcome show_origin_node_info(Viewer &v, int key);
Outcome review_nodelist(Viewer &v, int key);
Outcome echo_breakdown(Viewer &v, int key);
Outcome send_complaint(Viewer &v, int key);

} // namespace reader
