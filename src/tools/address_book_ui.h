// The address book's windows: the pick list the header form's To field opens, the editor
// window the reader opens to change and delete entries, and adding a sender. The book is
// UTF-8; the windows show its names in their own letters.
#pragma once

#include "msgbase/address_book.h"

#include <optional>
#include <string>

namespace tools {

// The book of a message base folder (a prefix ending in "/", or "" for here).
[[nodiscard]] std::string address_book_path(const std::string &base_path);

// The entry lit when Enter was pressed; none for Escape, an empty or unreadable book (said).
[[nodiscard]] std::optional<msgbase::AddressEntry> pick_address_entry(const std::string &path);

// The list of entries and " New entry ": Enter edits the lit one in a form (F10 stores it,
// F9 deletes it after a question), Escape leaves. Every change is written at once.
void edit_address_book(const std::string &path);

// Adds the entry and says so, or says that it was there already or could not be written.
void add_to_address_book(const std::string &path, const msgbase::AddressEntry &e);

} // namespace tools
