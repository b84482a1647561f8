// Presses in the viewer become keys: the header fields open their commands, the status
// line's symbols are the keys they picture, and any other character stands for itself.
#include "reader/message_view.h"

#include "ui/key_codes.h"

namespace reader {

namespace {

struct GlyphKey {
    std::uint8_t glyph;
    int key;
};

constexpr GlyphKey glyph_keys[] = {
    {16, ui::key_page_down},
    {17, ui::key_page_up},
    {18, 176 /*Alt-B*/},
    {19, ui::key_f6},
    {24, ui::key_up},
    {25, ui::key_down},
    {26, ui::key_ctrl_page_down},
    {27, ui::key_ctrl_page_up},
    {29, 161 /*Alt-F*/},
    {173, 12 /*Ctrl-L*/},
    {237, 4 /*Ctrl-D*/},
    {242, 6 /*Ctrl-F*/},
    {243, 2 /*Ctrl-B*/},
    {247, ui::key_ctrl_f1 + 5 /*Ctrl-F6*/},
    {251, 166 /*Alt-L*/},
};

PressMeaning glyph_meaning(std::uint8_t ch) {
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    for (const GlyphKey &g : glyph_keys)
        if (g.glyph == ch)
            return {g.key, nullptr};
    if (ch == '?')
        return {0, "readkeys  "};
    if (ch == 168)
        return {0, "mousekeys "};
    if (ch == ' ' || ch == 0)
        return {};
    return {ch, nullptr};
}

} // namespace

PressMeaning viewer_press_key(int button, int column, int row, int width, int height,
                              std::uint8_t shown_char) {
    if (button == 1)
        return {ui::key_escape, nullptr};
    if (button == 2)
        return {ui::key_page_down, nullptr};
    if (row <= 1)
        return {'/', nullptr};
    if (row == height - 1 && column == 0)
        return {ui::key_page_down, nullptr};
    if (row == height - 1 && column == width - 1)
        return {ui::key_page_up, nullptr};
    if (row == 3 && column > 60)
        return {158 /*Alt-A*/, nullptr};
    if (row == 2 && column >= 30 && column <= 43)
        return {166 /*Alt-L*/, nullptr};
    if (row <= 3)
        return {ui::key_f7, nullptr};
    if (row == 4)
        return {14 /*Ctrl-N*/, nullptr};
    return glyph_meaning(shown_char);
}

} // namespace reader
