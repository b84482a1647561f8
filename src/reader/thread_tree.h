// The thread of the current message as a tree: who answered whom, by the MSGID and REPLY
// values of the texts, by subject where a message names no parent found in the area.
#pragma once

#include "reader/reader_loop.h"
#include "reader/session.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reader {

struct ThreadEntry {
    std::uint16_t number = 0;
    std::string msgid;
    std::string reply;
    std::string subject; // without its reply prefix
    std::string from;
    bool unread = false;
    bool answer = false; // the subject had a reply prefix
};

struct TreeLine {
    std::uint16_t number = 0;
    std::string branches; // code page 437 line drawing in front of the sender
};

// The lines of the thread `current` belongs to, parents before their answers and answers
// in message order; empty when `current` is not among the entries (given in number order).
[[nodiscard]] std::vector<TreeLine> thread_tree(const std::vector<ThreadEntry> &entries,
                                                std::uint16_t current);

// The messages of the current area that are not deleted (and the current one), with the
// thread values of their texts; unread: numbered above last_read.
[[nodiscard]] std::vector<ThreadEntry> thread_entries(Session &s, std::uint16_t last_read);
// The numbers of the current message's thread, ascending.
[[nodiscard]] std::vector<std::uint16_t> thread_numbers(Session &s);

// The thread window over the current message; Enter makes the lit message current.
// Returns whether one was chosen.
bool thread_view(Session &s, std::uint16_t last_read);

Next open_thread_tree(ReaderRun &r, int key); // Alt-H

} // namespace reader
