// Offering the sender of a netmail the receipt it asked for, once: the request is cleared
// whatever the answer.
#pragma once

#include "msgbase/area_table.h"
#include "msgbase/message_base.h"

#include <string>
#include <string_view>

namespace writer {

struct ReceiptContext {
    void *hook_context = nullptr; // handed to the hooks below as their first argument
    msgbase::MessageBaseState *base = nullptr;
    const msgbase::Identity *identity = nullptr;
    // The posting path over a work file holding the receipt's text, with its header.
    void (*delete_work_files)(void *context) = nullptr;
    void (*post_message)(void *context, const std::string &work_file,
                         const msgbase::MessageHeader &header) = nullptr;
    std::string work_file = "MSGTMP";
};

// Turns the parent's header into its receipt's (addressed back to the sender, from us,
// dated `today`) and gives the receipt's text.
[[nodiscard]] std::string make_receipt(msgbase::MessageHeader &h, const msgbase::Identity &identity,
                                       std::string_view today);

// Asks, posts a receipt on Y, then clears the request on the current message. Only in net
// areas and only for a message that asks.
void offer_return_receipt(ReceiptContext &ctx);

} // namespace writer
