// The set of the message being written when it has to change: an addressee's own set, or
// UTF-8 for letters the chosen set lacks. Nothing typed or quoted may be lost on the way.
#pragma once

#include "writer/writer_context.h"

#include <string>
#include <string_view>

namespace writer {

// The message becomes UTF-8: its header's names and subject are converted (cut to their
// room at a character's end), with a note naming the set that lacked the letters.
void message_set_to_utf8(WriterContext &c);

// Keeps the message's set when it holds every letter, else makes the message UTF-8.
void message_set_make_room(WriterContext &c, std::u32string_view letters);

// A header field converted into another set, cut to `size` - 1 bytes at a character's end.
void convert_header_field(std::string &field, std::size_t size, const platform::Charset &from,
                          const platform::Charset &to);

} // namespace writer
