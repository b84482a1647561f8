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
#include <random>

namespace writer {

namespace {

// Counts from the start of the line, so the area number and its separator use up some of it: after
// "12;" there is room for 63 characters of text.
constexpr std::size_t counted_length = 66;
constexpr std::size_t origin_field = 59;

// Reads the area number a line starts with. A line that starts with anything but a digit, a blank
// included, has none and so belongs to no area.
std::optional<unsigned long> leading_number(std::string_view line) {
    if (line.empty() || line[0] < '0' || line[0] > '9')
        return std::nullopt;
    unsigned long n = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + static_cast<unsigned long>(c - '0');
        // Checked after each digit, so the number cannot overflow however many digits follow:
        // "70000" is refused at its last digit and is not taken for a smaller area.
        if (n > 0xffff)
            return std::nullopt;
    }
    return n;
}

// Splits at the first semicolon or blank and sorts what follows. "12;NOORIGIN" must match exactly,
// while NOTEAR is taken in any case and may have a text after it: "12;notear My place" gives no
// tear line and the text "My place".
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
        o.no_tear = true;
        if (rest.size() > 7)
            o.text = std::string(rest.substr(7));
    } else {
        o.text = std::string(rest);
    }
    return o;
}

} // namespace

// The name is joined on directly, so `path` must already end with its separator.
std::string origins_file_name(const std::string &path) {
    return path + "ORIGINS.BBS";
}

namespace {

// Calls `take` with each line of the area until it returns false.
template <class Take>
void each_area_line(std::string_view file_text, std::uint16_t area, Take take) {
    std::size_t pos = 0;
    while (pos < file_text.size()) {
        std::size_t end = file_text.find('\n', pos);
        if (end == std::string_view::npos)
            end = file_text.size();
        std::string_view line = file_text.substr(pos, end - pos);
        pos = end + 1;
        // Cut before the line end is trimmed and before the line is sorted, so a keyword beyond
        // the limit is not seen whole.
        line = line.substr(0, counted_length);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.remove_suffix(1);
        // A line without a number compares unequal to every area, so it is passed over without a
        // check of its own.
        if (leading_number(line) == area && !take(classify(line)))
            return;
    }
}

// The whole file as text mode reads it: a byte 26 ends it. None when it cannot be opened.
std::optional<std::string> read_text_file(const std::string &name) {
    auto r = platform::file_open_owned(name, platform::Access::read, platform::Share::deny_none);
    if (!r.ok())
        return std::nullopt;
    std::string text;
    char buf[4096];
    for (;;) {
        const long n = platform::file_read(r.file.get(), buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
    }
    // The file is read as raw bytes, so the end mark has to be applied by hand; the mark and all
    // after it are dropped.
    if (const std::size_t eof = text.find('\x1a'); eof != std::string::npos)
        text.resize(eof);
    return text;
}

} // namespace

// Returning false stops the walk at the first line of the area, so later ones have no effect.
std::optional<AreaOrigin> find_area_origin(std::string_view file_text, std::uint16_t area) {
    std::optional<AreaOrigin> found;
    each_area_line(file_text, area, [&](AreaOrigin o) {
        found = std::move(o);
        return false;
    });
    return found;
}

// Returning true keeps the walk going, which collects the area's lines in file order.
std::vector<AreaOrigin> find_area_origins(std::string_view file_text, std::uint16_t area) {
    std::vector<AreaOrigin> all;
    each_area_line(file_text, area, [&](AreaOrigin o) {
        all.push_back(std::move(o));
        return true;
    });
    return all;
}

// None means either that the file could not be opened or that no line names the area. In a random
// pick a NOORIGIN line has the same chance as a line with text.
std::optional<AreaOrigin> lookup_area_origin(const std::string &path, std::uint16_t area,
                                             bool random) {
    const std::optional<std::string> text = read_text_file(origins_file_name(path));
    if (!text)
        return std::nullopt;
    if (!random)
        return find_area_origin(*text, area);
    std::vector<AreaOrigin> all = find_area_origins(*text, area);
    // Needed before the draw, as random_below cannot take zero.
    if (all.empty())
        return std::nullopt;
    return std::move(all[random_below(all.size())]);
}

// Cleans each line in steps: control bytes out, blanks trimmed, cut to the allowed length, and
// lines with nothing left dropped, so that a random pick cannot land on an empty one. Tabs are
// removed, not turned into blanks.
std::vector<std::string> tagline_lines(std::string_view file_text) {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < file_text.size()) {
        std::size_t end = file_text.find('\n', pos);
        if (end == std::string_view::npos)
            end = file_text.size();
        std::string line;
        // A control byte would start a control line or end the stored text.
        for (char c : file_text.substr(pos, end - pos))
            if (static_cast<unsigned char>(c) >= 32 && c != '\x7f')
                line += c;
        pos = end + 1;
        std::string_view kept = platform::trim_blanks(line);
        kept = kept.substr(0, tagline_length);
        // Trimmed a second time because the cut can fall just behind a blank inside the line.
        while (!kept.empty() && kept.back() == ' ')
            kept.remove_suffix(1);
        if (!kept.empty())
            lines.emplace_back(kept);
    }
    return lines;
}

// An empty result stands for no tagline: no file named, none that opens, or no usable line in it.
std::string random_tagline(const std::string &file) {
    if (file.empty())
        return {};
    const std::optional<std::string> text = read_text_file(file);
    if (!text)
        return {};
    std::vector<std::string> lines = tagline_lines(*text);
    if (lines.empty())
        return {};
    return std::move(lines[random_below(lines.size())]);
}

// Gives 0 to n - 1 with equal chances. `n` must be at least 1, since 0 - 1 would wrap to the
// largest value. The engine is seeded once and then shared by all calls.
std::size_t random_below(std::size_t n) {
    static std::mt19937_64 engine{std::random_device{}()};
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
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
    // The field is filled with blanks to its full width and the present origin laid over them; an
    // origin longer than 59 characters is cut to that.
    std::memset(buffer, ' ', origin_field);
    buffer[origin_field] = '\0';
    std::memcpy(buffer, default_origin.data(), std::min(default_origin.size(), origin_field));
    static const std::string mask(origin_field, '_');
    ui::put_label(w, 1, 2, "* Origin:");
    if (ui::add_field(w, 11, 2, mask.c_str(), buffer, 'a') != nullptr) {
        ui::draw_fields(w);
        int key = 0;
        // Other keys that end the form just start it again with the same buffer.
        while (key != ui::key_f10 && key != ui::key_escape)
            key = ui::run_form(w);
        // Used only to see whether anything but blanks was entered; an empty field leaves the old
        // origin in place.
        const std::string_view typed = platform::trim_blanks(buffer);
        // A field that only lost its trailing blanks but kept leading ones stays as typed.
        std::string_view text(buffer);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        if (!typed.empty())
            default_origin = std::string(text);
    }
}

} // namespace writer
