// The stored form of a new message's text: network control lines, the body taken from
// the work file, the screen reset of ANSI areas, tear and origin lines, carbon lines.
#pragma once

#include "msgbase/message_header.h"
#include "platform/charset.h"
#include "writer/fixed_texts.h"
#include "writer/origins.h"
#include "writer/writer_context.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace writer {

// A stored text never needs more than 16 bits to count it; the body stops growing after
// the piece that passes this many bytes.
inline constexpr std::size_t body_limit = 65100;
inline constexpr const char *program_id = "MBrv 1.17";

// What decides the control lines besides the header.
struct ControlLineInput {
    msgbase::AreaEntry area;
    std::string own_domain;
    std::string destination_domain;
    std::string reply_id;
    std::string assoc_name;
    bool no_point = false;
    bool no_intl = false;
    bool has_carbons = false;
    bool has_bomb = false;
    std::uint32_t serial = 0;
};

// FMPT, TOPT, INTL, DOMAIN, MSGID, REPLY, MSGTO, PID and ASSOC, each when it applies.
[[nodiscard]] std::string control_lines(const msgbase::MessageHeader &h,
                                        const ControlLineInput &in);

// Appends the work file's bytes cleaned to `out`: every line end becomes one carriage
// return, soft returns after a blank go and others become blanks, byte 26 goes. Read in
// pieces of at most 80 bytes; copying stops after the piece that brings `running` (the
// bytes stored so far) above body_limit. Returns whether the whole file was taken. Byte
// 141 is a soft return only in code page 437 texts (soft_returns); elsewhere it is kept.
bool append_clean_body(std::string_view work, std::string &out, std::size_t &running,
                       bool soft_returns = true);

// The CHRS control line of a message stored in `set`; empty for code page 437 where that
// is also the area's set, which readers take for a text naming none.
[[nodiscard]] std::string charset_line(const platform::Charset &set,
                                       const platform::Charset &area_set = {});

// The tear and origin lines of an echo message. `origin` is the area's line of
// ORIGINS.BBS, none when the default origin is to be used. A tagline, when given, is a
// line of its own ("... " in front) between the body's blank line and the tear line.
[[nodiscard]] std::string tear_and_origin(const msgbase::MessageHeader &h,
                                          const std::optional<AreaOrigin> &origin,
                                          std::string_view default_origin,
                                          std::string_view tagline = {});

// "Original: ..." and one "CC: ..." line per carbon; empty without carbons.
[[nodiscard]] std::string carbon_lines(const msgbase::MessageHeader &h, const CarbonList &carbons);

} // namespace writer
