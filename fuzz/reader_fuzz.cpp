// The reader over arbitrary message texts (they come from other systems): the display-code
// expansion of MCI lines, the control values and SEEN-BY cutting of a loaded text, and
// laying it out and paging through it as plain and as MCI pages.
#include "layout/display_codes.h"
#include "layout/line_layout.h"
#include "layout/pager.h"
#include "layout/text_prepare.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void check(bool ok) {
    if (!ok)
        __builtin_trap();
}

void expand_lines(std::string_view text, std::string_view user) {
    layout::DisplayCodeContext context;
    context.user_name = user;
    context.bell = true;
    context.year = 2026;
    context.month = 3;
    context.day = 1;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = text.find('\r', at);
        if (end == std::string_view::npos)
            end = text.size();
        const layout::ExpandedLine e =
            layout::expand_display_codes(text.substr(at, end - at), context);
        check(e.text.size() >= 2 && e.text.compare(e.text.size() - 2, 2, "\r\n") == 0);
        check(e.slow_from == std::string::npos || e.slow_from <= e.text.size());
        at = end + 1;
    }
}

// Every line start the pager records lies inside the text, and paging ends.
void page_through(std::string_view text, int height, bool mci, bool control_lines) {
    layout::OwnedLineTable table = layout::make_line_table(300);
    layout::Pager p;
    p.text = text;
    p.table = &table.table;
    p.geometry.width = 80;
    p.geometry.height = height;
    p.geometry.mci = mci;
    p.geometry.show_control_lines = control_lines;
    p.sink.draw_line = [](void *, int, std::string_view line, layout::LineKind) {
        check(line.size() <= 81);
        return 1;
    };
    layout::pager_start(p);
    for (int pages = 0; pages < 2000 && layout::pager_page_down(p) == layout::PageResult::stayed;
         ++pages)
        check(p.position <= text.size());
    layout::pager_line_up(p);
    (void)layout::pager_page_up(p);
    layout::pager_home(p);
    layout::pager_end(p);
    check(p.position <= text.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::size_t cut = size > 0 ? data[0] % 16 : 0;
    const std::string_view user = bytes.substr(0, std::min(cut, bytes.size()));
    std::string text(bytes.substr(user.size()));

    expand_lines(text, user);
    (void)layout::urgent_notice(text);
    (void)layout::msgid_value(text);
    (void)layout::reply_value(text);
    (void)layout::assoc_value(text);
    layout::cut_at_text_end(text);
    std::string hidden = text;
    layout::cut_seen_by(hidden);
    check(hidden.size() <= text.size());
    layout::remove_trailing_returns(hidden);
    page_through(hidden, 25, false, false);
    page_through(text, 20, true, true);
    return 0;
}
