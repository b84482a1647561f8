// The four header rows, the flags line, the position indicator and the reader's status
// line of the message screen, drawn from a view of the message base that the reader and
// the writer's save prompt both fill.
#pragma once

#include "layout/line_layout.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "platform/charset.h"
#include "ui/window.h"

#include <cstdint>
#include <string>

namespace layout {

// The colours of the message screen; the reader's Ctrl-F1 .. Ctrl-F7 change some of them.
struct MessageColours {
    TextColours text;
    std::uint8_t head_fore = 3, head_back = 0;
    std::uint8_t stat_fore = 0, stat_back = 3;
};

// What the header rows show: the current message of base, whether it is new by lastread,
// the thread mark and the character set its names are shown in.
struct HeaderView {
    const msgbase::MessageBaseState *base = nullptr;
    const msgbase::LastReadTable *lastread = nullptr; // none: no message shows as new
    MessageColours colours;
    std::uint16_t thread_anchor = 0; // where the followed thread started; 0 none
    platform::Charset shown_charset;
    bool marked = false;            // the message is among the marked ones
    std::uint32_t marked_count = 0; // marked messages of the area
};

// Whether the area's messages carry addresses: a netmail area, plain or alternate.
[[nodiscard]] bool is_net_area(const msgbase::AreaEntry &a);
void show_header(const HeaderView &v, bool with_flags);
void show_flags_line(const HeaderView &v);
// The names and the subject again, in the character set of the text shown (the header
// is drawn before its text tells the set).
void show_header_fields(const HeaderView &v);
[[nodiscard]] std::string flags_line_text(const HeaderView &v, int width);
void show_position(const HeaderView &v, const char *indicator, unsigned index);
void show_status_line(const HeaderView &v, std::uint16_t highest_read);
[[nodiscard]] std::string status_line_text(const HeaderView &v, std::uint16_t highest_read);

// A name or subject of a header whose text is not at hand (lists, the scanner) at the
// window's output position, in its own set: cut to columns, padded when pad.
void window_put_header_field(ui::PopupWindow *w, std::string_view field, std::uint16_t area,
                             int columns, bool pad = true);

// Blanks rows first .. last (1-based) in the text colour.
void clear_text_rows(const MessageColours &colours, int first, int last);
[[nodiscard]] std::uint8_t text_attribute(const MessageColours &colours);

} // namespace layout
