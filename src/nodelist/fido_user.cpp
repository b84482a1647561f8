// Searching FidoUser.LST by name.
#include "nodelist/fido_user.h"

#include "platform/ascii.h"
#include "platform/files.h"

#include <charconv>
#include <cstdio>
#include <cstring>

namespace nodelist {
namespace {

// Turns a typed name into a "Last, First" key, finds the matching line of a sorted text list and
// copies its address into form buffers. find_fido_user drives the screen side: user_search_key
// makes the key, search_user_list does the file work, and the result decides which note is shown.
// The search seeks to the offset from letter_offset and reads forward through LineReader, so it
// relies on the list being in name order. Nothing read from the files is kept between searches.
std::uint16_t leading_u16(std::string_view s) {
    // Stays 0 when the text does not begin with a digit, a blank included. The conversion ends at
    // the first other character, so "5020/9" gives 5020.
    unsigned long v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return static_cast<std::uint16_t>(v);
}

// The start offset for the key's letter; 0 without an index, or for an entry that
// points nowhere (a letter with no names may be marked -1).
std::int64_t letter_offset(const std::string &dir, const std::string &key) {
    // The key must not be empty here; find_fido_user returns before the search when it is.
    char c = platform::ascii_upper(key[0]);
    if (c < 'A' || c > 'Z')
        return 0;
    auto r = platform::file_open_owned(platform::resolve_name(user_index_file_name(dir)),
                                       platform::Access::read, platform::Share::deny_none);
    if (!r.ok())
        return 0;
    unsigned char b[4] = {};
    // One 4-byte entry per letter: 'C' is read at offset 8. A short read falls back to the start
    // of the list, which costs time but loses no names.
    if (platform::file_pread(r.file.get(), b, 4, static_cast<std::uint64_t>(c - 'A') * 4) != 4)
        return 0;
    // Low byte first: 10 27 00 00 (hex) is 10000. The top byte is widened to unsigned before its
    // shift because a value of 128 or more would not fit a signed int.
    auto v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | b[1] << 8 | b[2] << 16 |
                                       static_cast<std::uint32_t>(b[3]) << 24);
    return v < 0 ? 0 : v;
}

// Reads the list as lines of at most user_line_max characters, as a fixed line buffer
// would: a longer line comes in pieces.
class LineReader {
  public:
    explicit LineReader(platform::File &f) : file_(f) {}
    bool next(std::string &line) {
        line.clear();
        for (;;) {
            // Both positions start at 0, so the first call fills the buffer. At the end of the
            // file a last line without a line end is still returned, and the call after it returns
            // false.
            if (pos_ == len_ && !fill())
                return !line.empty();
            char c = buffer_[pos_++];
            if (c == '\n')
                break;
            line += c;
            // The rest of a long line stays in the buffer for the next call. A line of exactly
            // user_line_max characters is therefore followed by an empty one, made by its own line
            // end.
            if (line.size() == user_line_max)
                break;
        }
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        return true;
    }

  private:
    bool fill() {
        long n = platform::file_read(file_, buffer_, sizeof buffer_);
        pos_ = 0;
        // A read error counts as the end of the file.
        len_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        return len_ > 0;
    }
    platform::File &file_;
    char buffer_[8192];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

} // namespace

// No separator is added, so nodelist_dir must end with its own.
std::string user_list_file_name(const std::string &nodelist_dir) {
    return nodelist_dir + "FidoUser.LST";
}

std::string user_index_file_name(const std::string &nodelist_dir) {
    return nodelist_dir + "FidoUser.IDX";
}

std::string user_search_key(std::string_view name) {
    name = platform::trim_blanks(name.substr(0, 111));
    auto word = [&name]() {
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        std::size_t end = name.find(' ');
        // Without a further blank, end is npos and substr takes all that is left. A name of one
        // word thus leaves second empty.
        std::string_view w = name.substr(0, end);
        name.remove_prefix(w.size());
        return w;
    };
    std::string_view first = word();
    std::string_view second = word();
    if (second.empty())
        return std::string(first);
    return std::string(second) + ", " + std::string(first);
}

msgbase::NetAddress user_line_address(std::string_view line, std::uint16_t home_zone) {
    msgbase::NetAddress a;
    // The length test keeps substr from throwing on a short line, which then yields the home zone
    // and net 0.
    std::string_view addr =
        line.size() > user_address_column ? line.substr(user_address_column) : std::string_view{};
    while (!addr.empty() && addr.front() == ' ')
        addr.remove_prefix(1);
    a.zone = home_zone;
    // "2:5020/9" gives zone 2, and the text is cut to "5020/9" for the net and node. Without a
    // colon the home zone stands.
    if (std::size_t colon = addr.find(':'); colon != std::string_view::npos) {
        a.zone = leading_u16(addr);
        addr.remove_prefix(colon + 1);
    }
    a.net = leading_u16(addr);
    if (std::size_t slash = addr.find('/'); slash != std::string_view::npos)
        a.node = leading_u16(addr.substr(slash + 1));
    return a;
}

UserFound search_user_list(const std::string &dir, const std::string &key,
                           std::uint16_t home_zone) {
    UserFound out;
    std::int64_t start = letter_offset(dir, key);
    auto r = platform::file_open_owned(platform::resolve_name(user_list_file_name(dir)),
                                       platform::Access::read, platform::Share::deny_none);
    if (!r.ok()) {
        out.result = UserSearch::no_list;
        return out;
    }
    // The result is still not_found here, so a failed seek reads as an unsuccessful search and not
    // as a missing list.
    if (platform::file_seek(r.file.get(), start) < 0)
        return out;
    LineReader reader(r.file.get());
    std::string line;
    const auto key_first = static_cast<unsigned char>(key[0]);
    while (reader.next(line)) {
        // The whole name must match, not just its beginning; only upper and lower case are treated
        // alike.
        std::string_view name = platform::trim_blanks(std::string_view(line).substr(0, 39));
        if (platform::equal_nocase(name, key)) {
            out.result = UserSearch::found;
            out.address = user_line_address(line, home_zone);
            return out;
        }
        // Empty lines are passed over, as they have no first character. The test is by byte value:
        // a key in lower case ranks above capital letters, so it reads further before stopping but
        // does not miss its line.
        if (!line.empty() && key_first < static_cast<unsigned char>(line[0]))
            break;
    }
    return out;
}

} // namespace nodelist
