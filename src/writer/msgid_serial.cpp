// The last serial is kept in a small file so that two quick runs, or two copies of the
// program on one base, never hand out the same one; without the file the run's memory
// still keeps serials unique within the run.
#include "writer/msgid_serial.h"

#include "platform/clock.h"
#include "platform/files.h"

#include <cstdio>

namespace writer {

namespace {

std::uint32_t parse_hex(const char *p, long n) {
    std::uint32_t v = 0;
    for (long i = 0; i < n; ++i) {
        const char ch = p[i];
        int d = -1;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        if (d < 0)
            break;
        v = v << 4 | static_cast<std::uint32_t>(d);
    }
    return v;
}

// Opens the serial file denying other writers, waiting a little while another copy of
// the program is between its read and its write.
platform::OwnedOpen open_serial_file(const std::string &name) {
    for (int tries = 0;; ++tries) {
        auto r = platform::file_open_owned(name, platform::Access::read_write,
                                           platform::Share::deny_read_write, platform::open_create);
        if (r.ok() || r.error != platform::OpenError::access_denied || tries >= 50)
            return r;
        platform::clock().sleep_ms(20);
    }
}

std::uint32_t next_after(std::uint32_t formula, std::uint32_t last) {
    return formula > last ? formula : last + 1;
}

} // namespace

std::uint32_t msgid_serial(WriterContext &c) {
    const auto seconds = static_cast<std::uint32_t>(platform::clock().now());
    const std::uint32_t formula = seconds << 4 | (c.msgid_counter & 15u);
    ++c.msgid_counter;
    std::uint32_t last = c.last_msgid_serial;
    if (c.serial_file.empty()) {
        c.last_msgid_serial = next_after(formula, last);
        return c.last_msgid_serial;
    }
    auto r = open_serial_file(c.serial_file);
    if (r.ok()) {
        char buf[16] = {};
        const long n = platform::file_pread(r.file.get(), buf, 8, 0);
        if (n > 0) {
            const std::uint32_t stored = parse_hex(buf, n);
            if (stored > last)
                last = stored;
        }
    }
    c.last_msgid_serial = next_after(formula, last);
    if (r.ok()) {
        char out[16];
        std::snprintf(out, sizeof out, "%08x", static_cast<unsigned>(c.last_msgid_serial));
        // Replaced whole while the open still keeps other copies out: a crash leaves the
        // old serial or the new one, never a torn one, and one that is on disk, so a
        // serial is never handed out twice. A copy waiting for the old file opens the new.
        (void)platform::file_replace(c.serial_file, std::string_view(out, 8));
    }
    return c.last_msgid_serial;
}

} // namespace writer
