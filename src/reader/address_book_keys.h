// The reader's address book commands: the sender of the message shown into the book, and
// the book's editor window.
#pragma once

#include "reader/viewer.h"

namespace reader {

Outcome add_sender_to_book(Viewer &v, int key); // Alt-K
Outcome open_address_book(Viewer &v, int key);  // Alt-E

} // namespace reader
