// Moving, forwarding and carbon-copying a stored message into another area: the copy loses
// the old origin, gets the banners and a new origin where asked, and the source can be
// marked deleted.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/message_base.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace writer {

// The dialog's answers, kept from one move to the next during a run.
struct MoveChoices {
    bool forward = false;
    bool carbon = false;
    char delete_original = 'Y';
    std::string carbon_to;
};

struct MoveContext {
    void *hook_context = nullptr; // handed to the hooks below as their first argument
    msgbase::MessageBaseState *base = nullptr;
    const msgbase::AreaTable *areas = nullptr;
    const msgbase::AreaSettings *settings = nullptr;
    msgbase::Identity *identity = nullptr;
    std::string default_origin;
    std::uint16_t new_attributes = 385; // ATTRIBUTES: what a new netmail starts with
    // The header form over a new message in `target`, the area it goes to, with that
    // area's identity; changes `h` in place when the user accepts.
    void (*edit_new_header)(void *context, msgbase::MessageBaseState &target,
                            const msgbase::Identity &identity, msgbase::MessageHeader &h) = nullptr;
};

struct MoveTexts {
    std::string prefix1;
    std::string prefix2;
    std::string suffix;
};

// The text up to the carriage return before its origin line (which goes with the SEEN-BY
// and PATH lines after it); the whole text when it has none.
[[nodiscard]] std::string_view cut_at_origin(std::string_view text);

// Turns the source header into the copy's header for `target` and gives the banners and
// origin the copy is stored with. `source_area` is "area: name" as the banner shows it.
[[nodiscard]] MoveTexts prepare_copy(msgbase::MessageHeader &h, const msgbase::AreaEntry &target,
                                     const MoveChoices &choices, std::string_view source_area,
                                     const msgbase::Identity &identity,
                                     std::string_view default_origin, std::uint16_t new_attributes,
                                     std::string_view today);

// Copies message `number` of the current area into `target_area` as the choices say and
// comes back to the current area and message. The copy's number in the target area, or -1
// when nothing was stored (after its message).
[[nodiscard]] int move_message_to(MoveContext &ctx, const MoveChoices &choices,
                                  std::uint16_t number, std::uint16_t target_area);

// The dialog over the current message, then the move.
void move_message(MoveContext &ctx, MoveChoices &choices);

} // namespace writer
