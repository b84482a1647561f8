// ORIGINS.BBS is written by the sysop and read by the BBS too, so its lines are taken as
// the BBS takes them: the first line of the area wins and only 66 characters count.
#include "writer/origins.h"

#include "platform/ascii.h"
#include "platform/files.h"
#include "ui/form.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/screen.h"

#include <cstring>

namespace writer {

namespace {

// Finds the origin text an area is to use in a line-based file, and lets the user edit the default
// origin held in memory. The lookup reads the whole file, cuts it at the end-of-file byte, walks
// the lines until one starts with the area's number, and sorts the rest of that line into flags
// and text. No result means that the file did not open or has no such line, which differs from a
// line with an empty text.
constexpr std::size_t counted_length = 66;
constexpr std::size_t origin_field = 59;

std::optional<unsigned long> leading_number(std::string_view line) {
    if (line.empty() || line[0] < '0' || line[0] > '9')
        return std::nullopt;
    unsigned long n = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + static_cast<unsigned long>(c - '0');
        // The limit ends the loop long before the sum could overflow and keeps to 16-bit area
        // numbers: 65535 passes, 65536 gives no value.
        if (n > 0xffff)
            return std::nullopt;
    }
    return n;
}

AreaOrigin classify(std::string_view line) {
    AreaOrigin o;
    const std::size_t sep = line.find_first_of("; ");
    if (sep == std::string_view::npos)
        return o; // only the number: an empty origin text
    const std::string_view rest = line.substr(sep + 1);
    if (rest == "NOORIGIN") {
        o.no_origin = true;
    } else if (rest == "NOORIGIN/NOTEAR") {
        o.no_origin = o.no_tear = true;
    } else if (rest.size() >= 6 && platform::equal_nocase(rest.substr(0, 6), "NOTEAR")) {
        // NOTEAR is matched in either case, unlike the two words above. The text starts one
        // character after it, so "NOTEAR Hello" leaves "Hello", and NOTEAR alone leaves an empty
        // text.
        o.no_tear = true;
        if (rest.size() > 7)
            o.text = std::string(rest.substr(7));
    } else {
        o.text = std::string(rest);
    }
    return o;
}

} // namespace

std::string origins_file_name(const std::string &path) {
    return path + "ORIGINS.BBS";
}

std::optional<AreaOrigin> find_area_origin(std::string_view file_text, std::uint16_t area) {
    std::size_t pos = 0;
    while (pos < file_text.size()) {
        std::size_t end = file_text.find('\n', pos);
        if (end == std::string_view::npos)
            end = file_text.size();
        std::string_view line = file_text.substr(pos, end - pos);
        pos = end + 1;
        // The number and its separator count towards the limit, so a line starting "12;" has 63
        // characters left for its text.
        line = line.substr(0, counted_length);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        // A line without a leading number yields no value, which never equals the area, so such
        // lines are passed over.
        if (leading_number(line) == area)
            return classify(line);
    }
    return std::nullopt;
}

std::optional<AreaOrigin> lookup_area_origin(const std::string &path, std::uint16_t area) {
    auto r = platform::file_open_owned(origins_file_name(path), platform::Access::read,
                                       platform::Share::deny_none);
    if (!r.ok())
        return std::nullopt;
    std::string text;
    char buf[4096];
    for (;;) {
        const long n = platform::file_read(r.file.get(), buf, sizeof buf);
        // A read error ends the loop just as the end of the file does; what came in before it is
        // still searched.
        if (n <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    // Text mode: a byte 26 ends the file.
    if (const std::size_t eof = text.find('\x1a'); eof != std::string::npos)
        text.resize(eof);
    return find_area_origin(text, area);
}

void edit_default_origin(std::string &default_origin) {
    ui::set_help_topic("changeorig", 0, 0);
    ui::OwnedWindow owned = ui::open_window(3, ui::screen().height - 7, 6, 76);
    ui::PopupWindow *w = owned.get();
    if (w == nullptr)
        return;
    ui::set_window_title(w, " Default Origin ");
    ui::show_window(w);
    ui::window_puts(w, " F10 to change or ESC to exit");
    char buffer[origin_field + 1];
    std::memset(buffer, ' ', origin_field);
    buffer[origin_field] = '\0';
    // Copying no closing zero keeps the blank fill behind a short origin; one longer than 59
    // characters is cut.
    std::memcpy(buffer, default_origin.data(), std::min(default_origin.size(), origin_field));
    static const std::string mask(origin_field, '_');
    ui::put_label(w, 1, 2, "* Origin:");
    if (ui::add_field(w, 11, 2, mask.c_str(), buffer, 'a') != nullptr) {
        ui::draw_fields(w);
        int key = 0;
        while (key != ui::key_f10 && key != ui::key_escape)
            key = ui::run_form(w);
        const std::string_view typed = platform::trim_blanks(buffer);
        // A field that only lost its trailing blanks but kept leading ones stays as typed.
        std::string_view text(buffer);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        // A field left blank keeps the old origin.
        if (!typed.empty())
            default_origin = std::string(text);
    }
}

} // namespace writer
