// Control-line values and SEEN-BY cutting work on the text as stored: lines end with a
// carriage return, control lines start with the byte 1.
#include "layout/text_prepare.h"

#include "platform/ascii.h"

namespace layout {

namespace {

using platform::trim_blanks;

// The text up to its first NUL.
std::string_view text_proper(std::string_view text) {
    const std::size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

} // namespace

std::string control_value(std::string_view text, std::string_view marker, std::size_t skip,
                          std::size_t max_len) {
    text = text_proper(text);
    const std::string needle = std::string(1, '\x01') + std::string(marker);
    const std::size_t at = text.find(needle);
    if (at == std::string_view::npos || at + skip > text.size())
        return {};
    std::string_view value = text.substr(at + skip, max_len);
    value = value.substr(0, value.find('\r'));
    return std::string(trim_blanks(value));
}

std::string urgent_notice(std::string_view text) {
    return control_value(text, "URGENT", 8, 78);
}

std::string msgid_value(std::string_view text) {
    return control_value(text, "MSGID:", 7, 79);
}

std::string reply_value(std::string_view text) {
    return control_value(text, "REPLY:", 7, 79);
}

std::string assoc_value(std::string_view text) {
    return control_value(text, "ASSOC:", 7, 79);
}

void cut_seen_by(std::string &text) {
    const std::size_t origin = text.rfind("\r * Origin:");
    if (origin == std::string::npos)
        return;
    std::size_t seen = text.find("\rSEEN-BY:", origin);
    if (seen == std::string::npos)
        seen = text.find("\r\x01SEEN-BY:", origin);
    if (seen == std::string::npos)
        return;
    // The PATH line is looked for after the SEEN-BY lines, so a PATH line that comes
    // first never makes the cut run backwards.
    const std::size_t path = text.find("\r\x01PATH:", seen);
    if (path == std::string::npos)
        text.resize(seen);
    else
        text.erase(seen, path - seen);
}

void cut_at_text_end(std::string &text) {
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos)
        text.resize(nul);
}

void remove_trailing_returns(std::string &text) {
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
}

} // namespace layout
