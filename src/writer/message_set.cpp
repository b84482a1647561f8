// A UTF-8 field cut inside a letter would leave a broken byte that every reader shows as
// garbage: fields are cut before the letter instead.
#include "writer/message_set.h"

#include "msgbase/message_header.h"
#include "ui/keys.h"
#include "ui/popup.h"

namespace writer {

void convert_header_field(std::string &field, std::size_t size, const platform::Charset &from,
                          const platform::Charset &to) {
    field = platform::charset_convert(from, to, field);
    if (field.size() < size)
        return;
    std::size_t end = size - 1;
    if (to.kind == platform::CharsetKind::utf8)
        while (end > 0 && (static_cast<unsigned char>(field[end]) & 0xC0) == 0x80)
            --end;
    field.resize(end);
}

void message_set_to_utf8(WriterContext &c) {
    const platform::Charset utf8 = *platform::charset_named("UTF-8");
    msgbase::MessageHeader &h = c.base->current_header;
    convert_header_field(h.from, msgbase::from_field_size, c.text_set, utf8);
    convert_header_field(h.to, msgbase::to_field_size, c.text_set, utf8);
    convert_header_field(h.subj, msgbase::subj_field_size, c.text_set, utf8);
    ui::show_note(" Letters " + c.text_set.name + " lacks: the message is stored in UTF-8 ");
    ui::wait_key_and_dismiss();
    c.text_set = utf8;
}

void message_set_make_room(WriterContext &c, std::u32string_view letters) {
    if (!platform::charset_holds_all(c.text_set, letters))
        message_set_to_utf8(c);
}

} // namespace writer
