// Control lines follow the FidoNet conventions, so tossers and mailers elsewhere route
// and thread what we write; their formats are fixed byte for byte.
#include "writer/stored_text.h"

#include "platform/ascii.h"

#include <cstdarg>
#include <cstdio>

namespace writer {

namespace {

constexpr unsigned char soft_return = 141;
constexpr std::size_t piece_size = 80;

// For lines with numbers and short strings. vsnprintf returns the full length even when the text
// did not fit, so that value must not be used as the number of bytes to copy: a result of 600
// appends the 511 that are in the buffer. A negative result appends nothing.
__attribute__((format(printf, 2, 3))) void add(std::string &out, const char *fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n > 0)
        out.append(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n)
                                                                 : sizeof buf - 1);
}

// Takes a finished string, so reply ids and names of any length go in uncut, unlike with add().
void add_control(std::string &out, const std::string &line) {
    out += '\x01';
    out += line;
}

} // namespace

std::string control_lines(const msgbase::MessageHeader &h, const ControlLineInput &in) {
    std::string out;
    const bool net = is_net_area(in.area);
    // The \x01 needs a literal of its own because a hex escape takes every hex digit that follows:
    // "\x01FMPT" would begin with byte 1F and lose the F.
    if (net && h.orig_point != 0 && !in.no_point)
        add(out,
            "\x01"
            "FMPT %u\r",
            h.orig_point);
    if (net && h.dest_point != 0 && !in.no_point)
        add(out,
            "\x01"
            "TOPT %u\r",
            h.dest_point);
    // Written only between two different zones that are both known (not 0), with the destination
    // first: from 2:10/20 to 1:30/40 it reads "INTL 1:30/40 2:10/20".
    if (net && h.dest_zone != h.orig_zone && h.dest_zone != 0 && h.orig_zone != 0 && !in.no_intl)
        add(out,
            "\x01"
            "INTL %u:%u/%u %u:%u/%u\r",
            h.dest_zone, h.dest_net, h.dest_node, h.orig_zone, h.orig_net, h.orig_node);
    if (net && !platform::equal_nocase(in.destination_domain, in.own_domain) && !in.no_intl)
        add(out,
            "\x01"
            "DOMAIN %s %u:%u/%u.%u %s %u:%u/%u.%u\r",
            in.destination_domain.c_str(), h.dest_zone, h.dest_net, h.dest_node, h.dest_point,
            in.own_domain.c_str(), h.orig_zone, h.orig_net, h.orig_node, h.orig_point);
    add(out,
        "\x01"
        "MSGID: %u:%u/%u.%u@%s %lx\r",
        h.orig_zone, h.orig_net, h.orig_node, h.orig_point, in.own_domain.c_str(),
        static_cast<unsigned long>(in.serial));
    if (!in.reply_id.empty())
        add_control(out, "REPLY: " + in.reply_id + "\r");
    // Carbons and bombed nodes share this one text, so a single destination address in it would be
    // wrong for all but one of them.
    if (net && !in.has_carbons && !in.has_bomb)
        add(out,
            "\x01"
            "MSGTO: %u:%u/%u.%u@%s\r",
            h.dest_zone, h.dest_net, h.dest_node, h.dest_point, in.destination_domain.c_str());
    // These are the echo areas where compose_text leaves out the tear and origin lines.
    if (is_echo_area(in.area) && (in.area.attr & msgbase::area_no_origins))
        add_control(out, std::string("PID: ") + program_id + "\r");
    if (!in.assoc_name.empty() && (in.area.attr & msgbase::area_assoc))
        add_control(out, "ASSOC: " + in.assoc_name + "\r");
    return out;
}

std::string charset_line(const platform::Charset &set, const platform::Charset &area_set) {
    if (platform::charset_is_cp437(set) && platform::charset_is_cp437(area_set))
        return {};
    return "\x01"
           "CHRS: " +
           set.name + " " + std::to_string(set.level) + "\r";
}

bool append_clean_body(std::string_view work, std::string &out, std::size_t &running,
                       bool soft_returns) {
    std::size_t pos = 0;
    unsigned char before = 0; // the work file's byte before the current one
    bool after_cr = false;    // a carriage return ended the last piece
    while (pos < work.size()) {
        if (running > body_limit)
            return false;
        std::size_t end = pos;
        while (end < work.size() && end - pos < piece_size && work[end] != '\n')
            ++end;
        if (end < work.size() && end - pos < piece_size)
            ++end; // the line feed belongs to its piece
        std::size_t stored = 0;
        for (std::size_t i = pos; i < end; ++i) {
            const auto c = static_cast<unsigned char>(work[i]);
            const unsigned char prev = before;
            before = c;
            if (c == '\n' && after_cr) {
                after_cr = false;
                continue;
            }
            after_cr = c == '\r';
            if (c == '\r' || c == '\n') {
                out += '\r';
            } else if (c == soft_return && soft_returns) {
                if (prev == ' ' && i > 0)
                    continue;
                out += ' ';
            } else if (c == 26) {
                continue;
            } else if (c == 0) {
                out += ' '; // a NUL would end the stored text there
            } else {
                out += static_cast<char>(c);
            }
            ++stored;
        }
        running += stored;
        pos = end;
    }
    return true;
}

std::string tear_and_origin(const msgbase::MessageHeader &h,
                            const std::optional<AreaOrigin> &origin,
                            std::string_view default_origin, std::string_view tagline) {
    std::string out;
    char address[64];
    if (h.orig_point != 0)
        std::snprintf(address, sizeof address, " (%u:%u/%u.%u)\r", h.orig_zone, h.orig_net,
                      h.orig_node, h.orig_point);
    else
        std::snprintf(address, sizeof address, " (%u:%u/%u)\r", h.orig_zone, h.orig_net,
                      h.orig_node);
    // The tagline takes the blank line the tear line brings and the tear line follows it.
    std::string_view tear = tear_line;
    if (!tagline.empty()) {
        out.append("\r\n... ").append(tagline).append("\r");
        tear.remove_prefix(2);
    }
    if (!origin) {
        out.append(tear).append(origin_label).append(default_origin).append(address);
        return out;
    }
    if (!origin->no_tear)
        out += tear;
    if (origin->no_origin)
        out += '\r';
    else
        out.append(origin_label).append(origin->text).append(address);
    return out;
}

std::string carbon_lines(const msgbase::MessageHeader &h, const CarbonList &carbons) {
    std::string out;
    if (carbons.empty())
        return out;
    // write_headers changes the name only in its copies of the header, so every addressee reads
    // the same first name and the same list here.
    out += "Original: " + h.to + "\r";
    for (const CarbonEntry &c : carbons)
        out += "CC:       " + c.name + "\r";
    return out;
}

} // namespace writer
