// Answers can arrive before what they answer and a damaged REPLY can point in a circle,
// so parents are taken only as long as they lead to a root.
#include "reader/thread_tree.h"

#include "layout/text_prepare.h"
#include "msgbase/charset.h"
#include "platform/ascii.h"
#include "reader/reader_moves.h"
#include "reader/scan_headers.h"
#include "reader/selection_dialogs.h"
#include "reader/text_search.h"
#include "ui/help.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/select_line.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>

namespace reader {

namespace {

// Deeper answers are drawn at this depth, so a long chain keeps its senders on screen.
constexpr std::size_t max_drawn_depth = 16;

// Both the keys of by_subject and the lookups go through this, so the two sides fold alike.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char &c : out)
        c = platform::ascii_lower(c);
    return out;
}

// Gives each entry the index of its parent, or -1 for a root. Message links are tried first, then
// subjects, and circles are cut last. Afterwards following parents from any entry ends at -1,
// which the climb to the root in thread_tree depends on.
std::vector<int> parents_of(const std::vector<ThreadEntry> &entries) {
    const int n = static_cast<int>(entries.size());
    std::unordered_map<std::string, int> by_msgid;
    std::unordered_map<std::string, int> by_subject;
    for (int i = 0; i < n; ++i) {
        // emplace keeps the first entry for a key, so with duplicate ids or subjects the earliest
        // index is the parent.
        if (!entries[i].msgid.empty())
            by_msgid.emplace(entries[i].msgid, i);
        by_subject.emplace(lower(entries[i].subject), i);
    }
    std::vector<int> parent(n, -1);
    std::vector<char> by_link(n, 0);
    for (int i = 0; i < n; ++i) {
        const ThreadEntry &e = entries[i];
        // A link may point to a later entry, so there is no order test as there is for subjects. A
        // message that names itself is refused and falls through to the subject guess.
        if (!e.reply.empty())
            if (auto it = by_msgid.find(e.reply); it != by_msgid.end() && it->second != i) {
                parent[i] = it->second;
                by_link[i] = 1;
                continue;
            }
        // An answer whose parent is not in the area (or names none): the first message of
        // the same subject, when earlier. A message that is no answer starts a thread.
        if (e.subject.empty() || (!e.answer && e.reply.empty()))
            continue;
        // The first message of a subject finds itself here and stays a root. As guesses only point
        // backwards, a circle needs at least one link.
        if (auto it = by_subject.find(lower(e.subject)); it != by_subject.end() && it->second < i)
            parent[i] = it->second;
    }
    // A circle is cut at a guess by subject if it has one, else where the walk met itself.
    std::vector<char> state(n, 0); // 0 not seen, 1 on the walk, 2 leads to a root
    std::vector<int> walk;
    for (int i = 0; i < n; ++i) {
        walk.clear();
        int at = i;
        // The walk stops at a root, at an entry already settled, or at one of its own entries,
        // which means a circle. Settled entries are not walked again, so the work stays linear.
        while (at >= 0 && state[at] == 0) {
            state[at] = 1;
            walk.push_back(at);
            at = parent[at];
        }
        if (at >= 0 && state[at] == 1) {
            // Suppose 0 links to 2, 2 links to 1, and 1 was guessed under 0. The walk from 0
            // returns to 0, the loop finds 1 as the guess, and cutting there leaves 1 as root with
            // 2 below it and 0 below 2.
            int cut = at;
            for (int k = parent[at]; k != at; k = parent[k])
                if (!by_link[k])
                    cut = k;
            if (!by_link[at])
                cut = at;
            parent[cut] = -1;
        }
        // Entries that merely led into the circle are settled too, since the cut gave it a root.
        for (int w : walk)
            state[w] = 2;
    }
    return parent;
}

} // namespace

// Finds the current message, climbs to its root and lists the whole tree from there, so messages
// beside and above the current one appear as well. The result is empty when current is not among
// the entries.
std::vector<TreeLine> thread_tree(const std::vector<ThreadEntry> &entries, std::uint16_t current) {
    std::vector<TreeLine> lines;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const ThreadEntry &e) { return e.number == current; });
    if (found == entries.end())
        return lines;
    const std::vector<int> parent = parents_of(entries);
    int root = static_cast<int>(found - entries.begin());
    while (parent[root] >= 0)
        root = parent[root];
    // Indexes are added in ascending order, so answers to one message keep the order of the
    // entries.
    std::vector<std::vector<int>> children(entries.size());
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (parent[i] >= 0)
            children[parent[i]].push_back(i);

    // Depth first without recursion: a chain of thousands of answers is no deep call.
    struct Step {
        // An index into entries, not a message number.
        int entry;
        std::string lead; // what the levels above draw in front of this one's branch
        // Whether no sibling follows, which selects the branch and what is drawn below it.
        bool last;
        bool is_root;
    };
    std::vector<Step> stack{{root, "", true, true}};
    while (!stack.empty()) {
        // The step must be moved out first, because pop_back destroys it and the pushes below may
        // reallocate the stack.
        Step step = std::move(stack.back());
        stack.pop_back();
        TreeLine line;
        line.number = entries[step.entry].number;
        std::string below = step.lead;
        if (!step.is_root) {
            line.branches = step.lead + (step.last ? "\xC0\xC4" : "\xC3\xC4");
            // Each level adds two bytes, so the lead stops growing at 32 bytes, after 16 levels;
            // deeper answers share that indent.
            if (below.size() < 2 * max_drawn_depth)
                below += step.last ? "  " : "\xB3 ";
        }
        lines.push_back(std::move(line));
        const std::vector<int> &kids = children[step.entry];
        // Pushed in reverse so that the first answer is popped first: for three answers the order
        // is 2, 1, 0, and answer 0 is listed with everything below it before answer 1.
        for (std::size_t k = kids.size(); k-- > 0;)
            stack.push_back({kids[k], below, k + 1 == kids.size(), false});
    }
    return lines;
}

// Collects the messages of the current area in number order. It stops at the first header that
// cannot be read and returns what it has so far, or nothing if the headers cannot be opened.
std::vector<ThreadEntry> thread_entries(Session &s, std::uint16_t last_read) {
    msgbase::MessageBaseState &b = *s.base;
    std::vector<ThreadEntry> entries;
    {
        auto headers = msgbase::header_scan_open(b.current_path, b.current_area);
        if (!headers)
            return entries;
        // Without the texts the entries have no ids or reply links, and threads are built from
        // subjects alone.
        auto texts = msgbase::text_scan_open(b.current_path, b.current_area);
        msgbase::MessageHeader h;
        // After 65535 the 16-bit n wraps to 0, and the n != 0 test then ends the loop.
        for (std::uint16_t n = 1; n != 0 && n <= b.message_count; ++n) {
            if (!msgbase::header_scan_read(*headers, n, h))
                break;
            // The current message is kept even if deleted, since thread_tree has to find it.
            if ((h.attr2 & msgbase::attr2_deleted) && n != b.current_message)
                continue;
            ThreadEntry e;
            // Skipped messages make positions and numbers differ, so the number is stored.
            e.number = n;
            const std::string_view core = subject_core(h.subj);
            e.subject = std::string(trim_trailing_blanks(core));
            e.answer = core.size() != h.subj.size();
            e.from = h.from;
            e.unread = n > last_read;
            if (texts && h.text_length != 0)
                if (auto probe = probe_text(*texts, h, b.current_area_entry)) {
                    e.msgid = layout::msgid_value(*probe);
                    e.reply = layout::reply_value(*probe);
                }
            entries.push_back(std::move(e));
        }
        if (texts)
            msgbase::text_scan_close(*texts);
        msgbase::header_scan_close(*headers);
    }
    return entries;
}

// Only the numbers are used, so the last-read value 0 does not matter. The tree order is lost by
// sorting: 5, 9, 7 becomes 5, 7, 9.
std::vector<std::uint16_t> thread_numbers(Session &s) {
    std::vector<std::uint16_t> numbers;
    for (const TreeLine &t : thread_tree(thread_entries(s, 0), s.base->current_message))
        numbers.push_back(t.number);
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// True means a line was chosen and is now the current message; on false the current message is
// unchanged.
bool thread_view(Session &s, std::uint16_t last_read) {
    msgbase::MessageBaseState &b = *s.base;
    const std::vector<ThreadEntry> entries = thread_entries(s, last_read);
    const std::vector<TreeLine> tree = thread_tree(entries, b.current_message);
    if (tree.empty())
        return false;

    // The pointers refer into entries, which must stay unchanged while the map is used.
    std::unordered_map<std::uint16_t, const ThreadEntry *> by_number;
    for (const ThreadEntry &e : entries)
        by_number.emplace(e.number, &e);
    std::vector<std::vector<platform::Cell>> lines;
    // Lines count from 1, so the size just after adding the current message's line is its number.
    int lit = 1;
    for (const TreeLine &t : tree) {
        const ThreadEntry &e = *by_number.at(t.number);
        char head[16];
        std::snprintf(head, sizeof head, "%c%05u ", e.unread ? '*' : ' ',
                      static_cast<unsigned>(t.number));
        std::vector<platform::Cell> line;
        ui::append_text_cells(line, head + t.branches);
        const std::string_view from = trim_trailing_blanks(e.from);
        ui::append_text_cells(line, msgbase::header_field_charset(from, b.current_area), from);
        ui::append_text_cells(line, "  ");
        ui::append_text_cells(line, msgbase::header_field_charset(e.subject, b.current_area),
                              e.subject);
        lines.push_back(std::move(line));
        if (t.number == b.current_message)
            lit = static_cast<int>(lines.size());
    }

    ui::set_help_topic("threadtree", 0, 0);
    // The window refers to this buffer and reopens with it after a resize, so it is declared
    // before the window and outlives it.
    char title[80];
    std::snprintf(title, sizeof title, " Thread in Area#%u: %zu messages, * unread ",
                  static_cast<unsigned>(b.current_area), lines.size());
    ListWindow owned = open_list_window(title);
    ui::PopupWindow *w = owned.get();
    if (!w)
        return false;
    unsigned laid_out = ui::screen_size_serial();
    for (;;) {
        // A resize destroys the old window, so w must be fetched again; the prepared lines are
        // reused.
        if (list_window_resized(owned, laid_out) && !(w = owned.get()))
            return false;
        int r = 0;
        {
            const ui::ResizeKeyScope follow_size(laid_out);
            r = ui::select_cells_of(w, lines, lit, nullptr);
        }
        if (r == ui::key_resized)
            continue;
        if (r == 0)
            return false;
        if (r >= 1 && r <= static_cast<int>(tree.size())) {
            // tree and lines run in parallel, so line r belongs to tree[r - 1].
            b.current_message = tree[static_cast<std::size_t>(r - 1)].number;
            return true;
        }
        ui::beep();
    }
}

Next open_thread_tree(ReaderRun &r, int) {
    // The larger of the stored pointer and r.highest decides what is marked unread; without a
    // last-read table the pointer counts as 0.
    const std::uint16_t pointer =
        r.s.lastread ? msgbase::lastread_get(*r.s.lastread, r.s.base->current_area) : 0;
    (void)thread_view(r.s, std::max(pointer, r.highest));
    return Next::show;
}

} // namespace reader
