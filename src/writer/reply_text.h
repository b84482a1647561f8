// Writing a stored message's text into a work file: quoted for a reply or a net reply,
// or plain for editing it again, recovering the parent's address from its control lines.
#pragma once

#include "msgbase/message_header.h"
#include "writer/writer_context.h"

#include <optional>
#include <string>
#include <string_view>

namespace writer {

// Writes the current message's text into `target` (appended). False when the file cannot
// be opened or the text cannot be read or is empty.
[[nodiscard]] bool write_reply_text(WriterContext &c, const std::string &target,
                                    ReplyTextMode mode);

// The set a reply is stored in: the area's own while every letter it takes from the
// parent fits there, else the parent's, else UTF-8, so quoting never loses a letter.
[[nodiscard]] platform::Charset reply_text_set(const platform::Charset &area_set,
                                               const platform::Charset &parent_set,
                                               std::u32string_view letters);

// The set of the current message's text, as stored (its CHRS line, else the area's set).
[[nodiscard]] platform::Charset stored_text_set(WriterContext &c);

// " A> " style: a blank, the first letters of the two first names, "> ".
[[nodiscard]] std::string default_quote_string(std::string_view from,
                                               const platform::Charset &set = {});

struct QuoteChoice {
    std::string quote; // empty: lines are not prefixed
    bool no_quote = false;
};
// The " Quote String " dialog, starting from the default quote string for `from`.
[[nodiscard]] QuoteChoice quote_string_dialog(WriterContext &c, std::string_view from);

// What a MSGID value says of its origin: "zone:net/node[.point][@domain] serial", with an
// optional "domain#" before the address.
struct MsgidAddress {
    std::optional<std::uint16_t> zone;
    std::uint16_t net = 0, node = 0, point = 0;
    std::optional<std::string> domain;
};
[[nodiscard]] std::optional<MsgidAddress> parse_msgid_address(std::string_view value);

} // namespace writer
