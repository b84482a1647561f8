// The writer's view of the program state, and the writing commands the main menu and the
// reader start. The writer keeps a few things for the whole run (the quote string, the
// MSGID counter), so its context lives in the environment and is brought up to date
// before each use.
#pragma once

#include "app/environment.h"
#include "state/program_state.h"
#include "writer/writer_context.h"

namespace app {

// Where the last MSGID serial is kept: beside the message files, so every copy of the
// program on one base sees it.
inline constexpr const char *msgid_serial_file = "BRVMSGID.DAT";

// The writer's context over the environment's state, with its hooks filled in.
[[nodiscard]] writer::WriterContext &writer_context(Environment &env);

// The writing commands over the environment.
void write_new_message(Environment &env);
void write_reply(Environment &env);
void write_net_reply(Environment &env);
void write_edited_text(Environment &env);
void write_default_origin(ProgramState &state);
// The main menu's [W]rite: the header first (false on Escape), then, with the menu
// closed, the posting.
[[nodiscard]] bool prepare_menu_message(Environment &env);
void post_menu_message(Environment &env);
// For the reader's hooks: the same over the environment their context points at. Each
// works over the environment's writing copy, so the reader's message stays current.
void writer_new_message(void *context);
void writer_reply(void *context);
void writer_net_reply(void *context);
void writer_edit_text(void *context);
void writer_edit_origin(void *context);
// The posting of a prepared work file, and the offer of a receipt for the message shown.
void writer_post_file(void *context, const std::string &work_file,
                      const msgbase::MessageHeader &header);
void writer_return_receipt(void *context);
// Move, forward or carbon-copy a message of the current area (the reader's F10).
void writer_move_message(void *context);
// The marked messages of the current area moved, copied or forwarded in one step.
std::vector<std::uint16_t> writer_move_marked(void *context,
                                              const std::vector<std::uint16_t> &numbers,
                                              reader::MarkedMove mode);

} // namespace app
