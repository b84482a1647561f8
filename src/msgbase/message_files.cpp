// Names of an area's files and counting its messages from the header file's size.
#include <cstdio>

#include "msgbase/message_base.h"
#include "msgbase/reporter.h"

namespace msgbase {
namespace {

std::string area_file_name(const std::string &path, const char *base, std::uint16_t area) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%03x", static_cast<unsigned>(area));
    return path + base + ext;
}

} // namespace

std::string header_file_name(const std::string &path, std::uint16_t area) {
    return area_file_name(path, "MDATA", area);
}

std::string text_file_name(const std::string &path, std::uint16_t area) {
    return area_file_name(path, "MTEXT", area);
}

std::string dups_file_name(const std::string &path, std::uint16_t area) {
    return area_file_name(path, "MDUPS", area);
}

std::uint16_t count_messages_quietly(const std::string &path, std::uint16_t area) {
    auto size = platform::file_size(header_file_name(path, area));
    if (!size || *size < header_record_size || !platform::file_exists(text_file_name(path, area)))
        return 0;
    // Message numbers are 16-bit; records beyond the last number cannot be reached.
    std::uint64_t n = *size / header_record_size;
    return static_cast<std::uint16_t>(n > 0xffff ? 0xffff : n);
}

std::uint16_t count_messages(const std::string &path, std::uint16_t area) {
    std::uint16_t n = count_messages_quietly(path, area);
    if (n == 0) {
        char text[48];
        std::snprintf(text, sizeof text, " No messages in area #%u ", static_cast<unsigned>(area));
        report_note(text);
    }
    return n;
}

} // namespace msgbase
