// Return receipts: a short netmail back to the sender, through the normal posting path so
// the user can still edit or abort it.
#include "writer/return_receipt.h"

#include "platform/clock.h"
#include "platform/files.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "writer/writer_context.h"

#include <cctype>

namespace writer {
namespace {

// Private, Kill, Local and Receipt.
constexpr std::uint16_t receipt_attributes = 0x2181;

// Truncates, so nothing of an older file remains behind a shorter receipt. The close stands before
// the && so the file is closed even when the write came up short.
bool write_work_file(const std::string &name, const std::string &text) {
    auto o =
        platform::file_open_owned(name, platform::Access::read_write, platform::Share::deny_none,
                                  platform::open_create | platform::open_truncate);
    if (!o.ok())
        return false;
    bool written = platform::file_write(o.file.get(), text.data(), text.size()) ==
                   static_cast<long>(text.size());
    return o.file.close() && written;
}

// False when the receipt could not even be prepared (after its message): the request
// then stays, to be answered again.
bool send_receipt(ReceiptContext &ctx) {
    // Made from a copy: the parent stays the current message with its header.
    msgbase::MessageHeader receipt = ctx.base->current_header;
    std::string today = msgbase::header_date_text(platform::clock().local_time());
    std::string text = make_receipt(receipt, *ctx.identity, today);
    if (ctx.delete_work_files)
        ctx.delete_work_files(ctx.hook_context);
    const bool written = write_work_file(ctx.work_file, text);
    if (!written) {
        ui::show_error(" Can't write the receipt into " + ctx.work_file + " ");
        ui::wait_key_and_dismiss();
    } else if (ctx.post_message) {
        ctx.post_message(ctx.hook_context, ctx.work_file, receipt);
    }
    return written;
}

} // namespace

// Works in place, so the order counts: the old date goes into the text before it is replaced, the
// sender becomes the addressee before our name takes its place, and the origin is copied to the
// destination before our address overwrites it.
std::string make_receipt(msgbase::MessageHeader &h, const msgbase::Identity &identity,
                         std::string_view today) {
    std::string text = "\rMsg dated " + h.date + " was received.\r";
    h.attr = receipt_attributes;
    // The addressee's name is cut to 35 characters.
    h.to = h.from.substr(0, 35);
    h.from = identity.current_user_name;
    h.date = std::string(today);
    h.dest_zone = h.orig_zone;
    h.dest_net = h.orig_net;
    h.dest_node = h.orig_node;
    h.dest_point = h.orig_point;
    h.orig_zone = identity.current_address.zone;
    h.orig_net = identity.current_address.net;
    h.orig_node = identity.current_address.node;
    h.orig_point = identity.current_address.point;
    return text;
}

void offer_return_receipt(ReceiptContext &ctx) {
    msgbase::MessageBaseState &b = *ctx.base;
    if ((b.current_header.attr & msgbase::attr_rreq) == 0 || !is_net_area(b.current_area_entry))
        return;
    ui::show_note(" Return Receipt Requested...shall I send one? (y/N) ");
    int key = ui::get_key();
    ui::close_pending_popup();
    if (key >= 0 && key < 128 && std::toupper(key) == 'Y' && !send_receipt(ctx))
        return;
    // A failure has shown its message.
    static_cast<void>(msgbase::change_current_header(
        b, msgbase::header_bits_change(0, msgbase::attr_rreq, 0, 0)));
}

} // namespace writer
