// The address book: names with an address and an optional subject and character set, kept
// in a plain text file of the message base folder, one entry a line, fields split by tabs,
// in UTF-8. Lines it cannot read (and comments) are kept as they are, so a sysop's own
// lines survive every write; each change reads the file again and replaces it whole.
#pragma once

#include "msgbase/net_address.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

inline constexpr const char *address_book_file = "ADDRBOOK.TXT";

struct AddressEntry {
    std::string name; // UTF-8
    NetAddress address;
    std::string subject; // UTF-8; "" keeps the form's
    std::string charset; // a CHRS name; "" for the area's set
};

[[nodiscard]] inline bool operator==(const AddressEntry &a, const AddressEntry &b) {
    return a.name == b.name && same_node_and_point(a.address, b.address) &&
           a.address.domain == b.address.domain && a.subject == b.subject && a.charset == b.charset;
}

struct AddressBook {
    std::vector<AddressEntry> entries;
    std::vector<std::string> kept; // comments and lines that are no entry, in file order
    // For each kept line, how many entries stood above it: a sysop's comments stay over
    // the entries they head.
    std::vector<std::size_t> kept_after;
};

// "zone:net/node[.point][@domain]"; none for anything else.
[[nodiscard]] std::optional<NetAddress> parse_net_address(std::string_view text);
// The same form back; the point and domain only when set.
[[nodiscard]] std::string net_address_text(const NetAddress &a);

[[nodiscard]] AddressBook parse_address_book(std::string_view text);
// The file's text: the kept lines where they stood among the entries, one line per entry
// (entries added come last). Tabs and line ends
// inside fields become blanks, so every entry reads back as itself.
[[nodiscard]] std::string address_book_text(const AddressBook &book);

// The book in `path`; an empty one when the file does not exist, none when it cannot be
// read (nothing may then be written over it).
[[nodiscard]] std::optional<AddressBook> load_address_book(const std::string &path);
// Replaces the file whole: a failed write leaves the old one.
[[nodiscard]] bool save_address_book(const std::string &path, const AddressBook &book);

enum class BookChange { done, unchanged, unreadable, not_written };
// Each reads the file again, so entries another copy of the program added meanwhile stay.
// Adds the entry unless one of the same name and address is there (unchanged).
[[nodiscard]] BookChange add_address_entry(const std::string &path, const AddressEntry &e);
// Replaces `old` by `now`; removes it when `now` is none. Unchanged when `old` is gone.
[[nodiscard]] BookChange change_address_entry(const std::string &path, const AddressEntry &old,
                                              const std::optional<AddressEntry> &now);

} // namespace msgbase
