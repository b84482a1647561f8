// Presses in the viewer become keys: the header fields open their commands, the status
// line's symbols are the keys the reader key table gives them, and any other character
// stands for itself.
#include "reader/message_view.h"

#include "reader/reader_keys.h"
#include "ui/key_codes.h"

namespace reader {

namespace {

// Symbols that ask for help instead of a key.
constexpr std::uint8_t glyph_question = '?';
constexpr std::uint8_t glyph_inverted_question = 0xA8;

PressMeaning glyph_meaning(std::uint8_t ch) {
    if (ch >= 'a' && ch <= 'z')
        ch = static_cast<std::uint8_t>(ch - 'a' + 'A');
    if (const int key = key_for_glyph(ch))
        return {key, nullptr};
    if (ch == glyph_question)
        return {0, "readkeys  "};
    if (ch == glyph_inverted_question)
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
        return {ui::key_alt_a, nullptr};
    if (row == 2 && column >= 30 && column <= 43)
        return {ui::key_alt_l, nullptr};
    if (row <= 3)
        return {ui::key_f7, nullptr};
    if (row == 4)
        return {ui::key_ctrl_n, nullptr};
    return glyph_meaning(shown_char);
}

} // namespace reader
