// Opening the message base from brevutil's options.
#include "brevutil/base_access.h"

#include <charconv>
#include <cstdio>

#include "config/config.h"
#include "config/console.h"
#include "msgbase/area_change.h"
#include "msgbase/reporter.h"
#include "platform/output.h"

namespace app::brevutil {
namespace {

void to_stderr(void *, std::string_view text) {
    // Written by length, since a string_view need not end in a zero byte.
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

// Pop-ups become lines on the error output; there is nobody to wait for.
msgbase::Reporter stderr_reporter() {
    return msgbase::Reporter{nullptr, to_stderr, to_stderr, [](void *) {}, [](void *) {}};
}

std::optional<std::uint16_t> parse_number(const std::string &text, unsigned highest) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end test refuses trailing characters such as "12x", and ec covers empty text and values
    // too large for unsigned. Callers keep highest at 65535 or below, so the cast loses nothing.
    if (ec != std::errc() || end != text.data() + text.size() || v == 0 || v > highest)
        return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

} // namespace

std::optional<ProgramState> open_base(const Options &options) {
    // Reporter and output sink are set before the configuration is read, so that its failures
    // already go to the error output.
    msgbase::reporter() = stderr_reporter();
    platform::output_sink() = platform::error_output_sink();
    Configuration config;
    if (load_configuration(options.config_file, options.application, config) != config_ok)
        return std::nullopt;
    app::console_err("\n");
    ProgramState state;
    apply_configuration(state, std::move(config));
    // Without a PATH entry the path stays empty. In the same way the identity keeps its default
    // name and address when the configuration lists none.
    state.base.current_path = state.message_paths.empty() ? "" : state.message_paths.front();
    if (!state.user_names.empty())
        state.identity.current_user_name = state.user_names.front();
    if (!state.own_addresses.empty())
        state.identity.current_address = state.own_addresses.front();
    // Comes last because it needs both the applied settings and the message path.
    state.area_table = msgbase::load_areas(area_settings(state), state.base.current_path);
    return state;
}

void select_base_area(ProgramState &state, std::uint16_t area) {
    auto &base = state.base;
    (void)msgbase::change_area(base, state.area_table, area_settings(state), state.identity, area);
    // Must follow change_area, which brings the count up to date. Messages count from 1, so 0
    // stands for an empty area.
    base.current_message = base.message_count > 0 ? 1 : 0;
}

namespace {

// Takes an unsigned char so that bytes from 128 up compare as such: 127 to 159 count as controls,
// 160 and above as text.
bool is_control(unsigned char c) {
    return c < 32 || (c >= 127 && c < 160);
}

void put_escaped(std::string &out, unsigned char c) {
    // Needs five bytes: backslash, x, two digits and the closing zero. An escape byte, 27, becomes
    // \x1b.
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\x%02x", c);
    out += esc;
}

} // namespace

std::string printable_field(const std::string &field) {
    std::string out;
    for (unsigned char c : field) {
        if (is_control(c))
            put_escaped(out, c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

std::string printable_text(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            out += '\n';
            // Skips the second half of a CR LF pair, so "a", CR, LF, "b" gives one line end and
            // not two. The bound matters for a CR at the very end.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c != '\t' && is_control(c)) {
            put_escaped(out, c);
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

std::optional<std::uint16_t> parse_area_number(const std::string &text) {
    return parse_number(text, 4095);
}

std::optional<std::uint16_t> parse_message_number(const std::string &text) {
    return parse_number(text, 65535);
}

} // namespace app::brevutil
