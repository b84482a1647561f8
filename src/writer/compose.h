// The ways into writing: a new message, a reply, a net reply to an echo message and
// editing a stored message's text again. Each prepares the header and the work file and
// hands over to the posting.
#pragma once

#include "writer/message_info.h"
#include "writer/writer_context.h"

namespace writer {

// Fills the current header for a new message, reply or net reply and runs the header
// form; false when the form was left with Escape.
[[nodiscard]] bool prepare_new_header(WriterContext &c, ComposeMode mode,
                                      const ParentTexts &parent);

void new_message(WriterContext &c);
void reply(WriterContext &c);
void net_reply_to_echo(WriterContext &c);
void edit_message_text(WriterContext &c);

} // namespace writer
