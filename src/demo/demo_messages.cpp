// Messages of the demo base: threads of questions and answers with MSGID and REPLY lines
// and quotes of the message answered, echomail with tear, origin, SEEN-BY and PATH lines,
// netmail with addresses, long reports stored compressed, and a few deleted, kept and
// urgent messages.
#include "demo/demo_messages.h"

#include "demo/demo_text.h"
#include "msgbase/area_table.h"
#include "msgbase/compression.h"
#include "msgbase/message_base.h"
#include "msgbase/new_message.h"
#include "platform/output.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace app::demo {

using msgbase::MessageHeader;

// The write functions below repeat these area numbers as literals in their Writer, so renumbering
// an area means changing both places. Areas 3 and 7 carry area_comp_ok and are also the two
// written with compress set. No step stores anything in area 8, which is what keeps it empty.
const DemoArea demo_areas[] = {
    {1, "Local chat", msgbase::area_private | msgbase::area_public},
    {2, "Netmail", msgbase::area_net | msgbase::area_private},
    {3, "FidoNet chatter", msgbase::area_echo | msgbase::area_public | msgbase::area_comp_ok},
    {4, "ANSI gallery", msgbase::area_ansi | msgbase::area_public},
    {5, "MCI lounge", msgbase::area_mci | msgbase::area_public},
    {6, "File announce", msgbase::area_assoc | msgbase::area_echo | msgbase::area_public},
    {7, "Long articles", msgbase::area_comp_ok | msgbase::area_public},
    {8, "Empty area", msgbase::area_public},
};
const int demo_area_count = static_cast<int>(std::size(demo_areas));

namespace {

// Every article and report is requested at 2500 bytes or more, so all of them exceed this size,
// while ordinary thread messages are usually shorter.
constexpr std::size_t compress_threshold = 2048;

// State of one area while it is being filled. The write functions build it in field order, as in
// {path, 3, true, 0}, so a field added in the middle would shift those values.
struct Writer {
    std::string path;
    std::uint16_t area = 0;
    bool compress = false;
    // Counts store() calls, not message numbers. It feeds the date, so messages of one area are
    // spaced 37 minutes apart.
    int stored = 0;
};

// Turns a counter into a fixed date, so the base does not depend on the clock. For n = 400, the
// first message of area 1, minutes is 480 + 14800 = 15280, which gives 11 March 2026, 14:40:40.
platform::LocalTime when(int n) {
    platform::LocalTime t;
    const int minutes = 8 * 60 + n * 37;
    t.year = 2026;
    t.month = 3;
    // The modulo keeps the day between 1 and 28, valid in any month. Dates wrap between areas:
    // area 2 starts on day 21, but area 3 on day 4.
    t.day = 1 + (minutes / (24 * 60)) % 28;
    t.hour = (minutes / 60) % 24;
    t.minute = minutes % 60;
    t.second = (n * 13) % 60;
    return t;
}

// Appends one message and reduces the result to 0 or -1, the convention the write functions pass
// upwards. The header is taken by value, so the caller's copy stays as it was.
int store(Writer &w, MessageHeader h, const std::string &text) {
    msgbase::AppendOptions o;
    // Packed as the reader packs a saved message longer than COMPRESS.
    if (w.compress)
        o.pack_over = compress_threshold - 2;
    // Each area gets a block of 400 counter values. An area with more messages than that would run
    // into the dates of the next one; the echo, the largest, uses 220.
    o.dated = when(w.area * 400 + w.stored);
    const int number = msgbase::append_message(w.path, w.area, {&h, 1}, text, o);
    ++w.stored;
    return number < 0 ? -1 : 0;
}

// Builds an address followed by eight hex digits. Area 3 and n = 17 give 0x5a000000 + 0x3000 +
// 0x11, printed as 5a003011. Ids stay distinct between areas as long as n is below 4096.
std::string msgid(const char *address, int area, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %08x", address,
                  0x5a000000u + static_cast<unsigned>(area * 4096 + n));
    return buf;
}

// Starts each message as going from 2:250/1 to 2:250/1. Netmail and the echo then overwrite the
// node of the remote side.
MessageHeader header(const std::string &from, const std::string &to, const std::string &subj) {
    MessageHeader h;
    h.from = from;
    h.to = to;
    h.subj = subj;
    h.orig_zone = h.dest_zone = 2;
    h.orig_net = h.dest_net = 250;
    h.orig_node = h.dest_node = 1;
    return h;
}

// One thread per topic: each message answers the one before it in the same thread.
struct Thread {
    // Points into the static topic table, so it stays valid when the vector copies or moves its
    // threads.
    const Topic *topic = nullptr;
    // Empty means that nobody has written in the thread yet. The callers and thread_message() both
    // test this to choose between an opening and a reply.
    std::string last_id;
    std::string last_author;
    std::string last_body;
};

// Without a space, find() returns npos and substr() yields the whole name.
std::string first_name(const std::string &name) {
    return name.substr(0, name.find(' '));
}

// Ends an echo message. The node passed in should be the one in the header and MSGID, because the
// origin, SEEN-BY and PATH lines all repeat it.
std::string echo_trailer(Random &r, int node) {
    char origin[128];
    std::snprintf(origin, sizeof origin, " * Origin: %s's point of view (2:250/%d)\r", pick_name(r),
                  node);
    char seen[160];
    std::snprintf(seen, sizeof seen,
                  "SEEN-BY: 250/1 2 3 %d 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24\r"
                  "SEEN-BY: 251/1 5 7 252/1\r\x01PATH: 250/%d 1\r",
                  node, node);
    return "--- Brevora demo\r" + std::string(origin) + seen;
}

// A message of a thread as people write one: a greeting, the lines it answers quoted, the
// answer (or the question that opens the thread) and a signature. Leaves the thread
// pointing at it, so the next message answers this one.
std::string thread_message(Random &r, Thread &t, const std::string &id, const std::string &from,
                           const std::string &to, int quote_lines) {
    // Has to be read before last_id is replaced further down, or the opening message would count
    // as a reply to itself.
    const bool reply = !t.last_id.empty();
    std::string text = "\x01MSGID: " + id + "\r";
    if (reply)
        text += "\x01REPLY: " + t.last_id + "\r";
    const std::string body = reply ? answer(r, *t.topic) : t.topic->opening;
    text += (to == "All" ? "Hello All" : "Hi " + first_name(to)) + ",\r\r";
    if (reply)
        text += quote_of(t.last_body, t.last_author, quote_lines);
    text += body + "\r\r" + (r.below(2) ? "Cheers,\r" : "Regards,\r") + first_name(from) + "\r";
    t.last_id = id;
    t.last_author = from;
    // Stores the bare body without greeting, quote or signature, so the next reply quotes just
    // what this author wrote.
    t.last_body = body;
    return text;
}

// Local chat: a few subjects of the board's own users.
int write_local(const std::string &path) {
    Writer w{path, 1, false, 0};
    // A fixed seed repeats the same sequence of draws on each run. Adding or removing a draw
    // changes everything chosen after it in this area.
    Random r{101};
    std::vector<Thread> threads;
    for (int subject : {3, 9, 7, 4, 1})
        threads.push_back({&topic(subject), "", "", ""});
    for (int n = 1; n <= 40; ++n) {
        Thread &t = threads[static_cast<std::size_t>(r.below(5))];
        // Taken before thread_message() updates the thread, so that subject and addressee agree
        // with the text it builds.
        const bool reply = !t.last_id.empty();
        const std::string from = pick_name(r);
        const std::string to = n % 5 == 0 ? demo_user : reply ? t.last_author : "All";
        MessageHeader h =
            header(from, to, reply ? std::string("Re: ") + t.topic->subject : t.topic->subject);
        h.attr = msgbase::attr_local;
        if (n == 3 || n == 7)
            h.attr2 |= msgbase::attr2_deleted;
        if (n == 4)
            h.attr2 |= msgbase::attr2_keep;
        const std::string text = thread_message(r, t, msgid("2:250/1", 1, n), from, to, 4);
        if (store(w, h, text) < 0)
            return -1;
    }
    return 0;
}

int write_netmail(const std::string &path) {
    static const char *const subjects[] = {
        "Nodelist segment",  "Meeting notes", "Returned mail", "Modems for the swap",
        "Your point number", "DEMO.ZIP",      "Call me back",  "Route test"};
    Writer w{path, 2, false, 0};
    Random r{202};
    for (int n = 1; n <= 15; ++n) {
        // Messages 4, 8 and 12 go out from the demo user; the others come in.
        const bool outgoing = n % 4 == 0;
        const std::string other = pick_name(r);
        // The subjects and netmail_body() use the same index, n - 1, and both lists have eight
        // entries, so subject and text belong together. Message 6 is DEMO.ZIP with the text about
        // an attached archive, which is why it gets attr_file below.
        MessageHeader h = header(outgoing ? demo_user : other, outgoing ? other : demo_user,
                                 subjects[(n - 1) % 8]);
        const int node = 2 + r.below(20);
        (outgoing ? h.dest_node : h.orig_node) = static_cast<std::uint16_t>(node);
        h.attr = msgbase::attr_private | (outgoing ? msgbase::attr_local | msgbase::attr_sent : 0);
        if (n == 6)
            h.attr |= msgbase::attr_file;
        if (n % 5 == 0)
            h.attr |= msgbase::attr_crash;
        if (n == 9)
            h.attr2 |= msgbase::attr2_keep;
        h.attr2 |= msgbase::attr2_net;
        char intl[64];
        // INTL names the destination first and the origin second, so the nodes must be set in the
        // header before this line.
        std::snprintf(intl, sizeof intl, "\x01INTL 2:250/%u 2:250/%u\r", h.dest_node, h.orig_node);
        std::string text = intl;
        text += "\x01MSGID: " + msgid(outgoing ? "2:250/1" : "2:250/2", 2, n) + "\r";
        // Both numbers land on the "Call me back" subject, since 6 % 8 and 14 % 8 are 6.
        if (n == 7 || n == 15)
            text += "\x01URGENT Please call me back before the weekend!\r";
        text += "Hi " + first_name(h.to) + ",\r\r" + netmail_body(n - 1) + "\r\rRegards,\r" +
                first_name(h.from) + "\r";
        if (store(w, h, text) < 0)
            return -1;
    }
    return 0;
}

// The echo: threads on every subject, now and then a long report of its own.
int write_echo(const std::string &path) {
    Writer w{path, 3, true, 0};
    Random r{303};
    std::vector<Thread> threads;
    for (int subject = 0; subject < 10; ++subject)
        threads.push_back({&topic(subject), "", "", ""});
    for (int n = 1; n <= 220; ++n) {
        const bool report = n % 17 == 0;
        // Drawn for reports too, although they leave the thread untouched. The next message in
        // that thread therefore still answers the last real one.
        Thread &t = threads[static_cast<std::size_t>(r.below(10))];
        const bool reply = !report && !t.last_id.empty();
        const std::string from = n % 29 == 0 ? demo_user : pick_name(r);
        const std::string to = n % 7 == 0 ? demo_user : reply ? t.last_author : "All";
        // Message 17 becomes kind 1, issue 1 and message 51 kind 0, issue 3. The same kind must go
        // to long_text() below, or subject and text would disagree.
        const std::string subject = report  ? long_subject(n / 17 % 3, n / 17)
                                    : reply ? std::string("Re: ") + t.topic->subject
                                            : t.topic->subject;
        MessageHeader h = header(from, to, subject);
        const int node = 2 + r.below(30);
        h.orig_node = static_cast<std::uint16_t>(node);
        h.attr2 = msgbase::attr2_echo;
        // Deleted and kept never meet on one message here, as 23 * 31 is beyond 220.
        if (n % 23 == 0)
            h.attr2 |= msgbase::attr2_deleted;
        if (n % 31 == 0)
            h.attr2 |= msgbase::attr2_keep;
        if (n < 150)
            h.attr |= msgbase::attr_sent;
        const std::string id = msgid(("2:250/" + std::to_string(node)).c_str(), 3, n);
        std::string text;
        if (report)
            text = "\x01MSGID: " + id + "\r\x01PID: Brevora demo\r" +
                   long_text(r, n / 17 % 3, 3000 + static_cast<std::size_t>(r.below(6000)));
        else
            text = thread_message(r, t, id, from, to, 2 + r.below(4));
        text += "\r" + echo_trailer(r, node);
        if (store(w, h, text) < 0)
            return -1;
    }
    return 0;
}

int write_screen_code_areas(const std::string &path) {
    Writer ansi{path, 4, false, 0};
    for (int n = 0; n < 5; ++n) {
        MessageHeader h = header("Pixel Painter", "All", ansi_title(n));
        if (store(ansi, h, ansi_picture(n)) < 0)
            return -1;
    }
    Writer mci{path, 5, false, 0};
    for (int n = 0; n < 6; ++n) {
        MessageHeader h = header("Lounge Host", n % 2 ? demo_user : "All", mci_subject(n));
        if (store(mci, h, mci_notice(n)) < 0)
            return -1;
    }
    return 0;
}

int write_file_announce(const std::string &path) {
    Writer w{path, 6, false, 0};
    Random r{606};
    const char *const files[] = {"NEWS.TXT", "README.TXT", "PATCH.TXT", "GONE.TXT", "TIPS.TXT"};
    const char *const about[] = {
        "What happened on the board this month, and what comes next.",
        "Start here: how to find your way around the board and where help is.",
        "A patch for the door game. It changes nothing you would notice; try deleting it.",
        "This one was removed from the file area after the announcement went out.",
        "Small tips for the reader, one per line, collected from the chatter echo.",
    };
    for (int n = 0; n < 5; ++n) {
        MessageHeader h = header("File Robot", "All", std::string("New file: ") + files[n]);
        h.attr2 = msgbase::attr2_echo;
        // The literal is split after \x01 because a hex escape takes every hex digit that follows;
        // joined, the A of ASSOC would become part of the character.
        std::string text = "\x01MSGID: " + msgid("2:250/1", 6, n) +
                           "\r\x01"
                           "ASSOC: " +
                           files[n] + "\r";
        text += std::string("The file ") + files[n] +
                " has arrived in the file area.\r"
                "Press V to view it.\r\r" +
                about[n] + "\r\r" + echo_trailer(r, 1);
        if (store(w, h, text) < 0)
            return -1;
    }
    return 0;
}

int write_long_articles(const std::string &path) {
    Writer w{path, 7, true, 0};
    Random r{707};
    // Minimum sizes, not exact ones: long_text() finishes its current entry and adds a closing
    // line.
    const std::size_t sizes[] = {2500, 5000, 9000, 16000, 24000, 32000, 48000, 60000};
    const char *const authors[] = {"Eva Falk", "Nodelist Clerk", "Mail Statistics"};
    for (std::size_t n = 0; n < std::size(sizes); ++n) {
        // Selects author, subject and text together. The fifth article, n = 4, is kind 1, issue 2:
        // "Nodelist changes" by the Nodelist Clerk.
        const int kind = static_cast<int>(n % 3);
        MessageHeader h = header(authors[kind], n % 3 == 0 ? demo_user : "All",
                                 long_subject(kind, static_cast<int>(n / 3) + 1));
        h.attr = msgbase::attr_local;
        if (store(w, h, long_text(r, kind, sizes[n])) < 0)
            return -1;
    }
    return 0;
}

} // namespace

int write_demo_messages(const std::string &path) {
    // The compressor's progress lines would only clutter the command's output.
    const platform::OutputSink sink = platform::output_sink();
    // The sink is shared by the whole program, so the saved one is put back after the loop, also
    // when a step returned an error.
    platform::output_sink() = platform::silent_output_sink();
    int rc = 0;
    for (int (*step)(const std::string &) :
         {write_local, write_netmail, write_echo, write_screen_code_areas, write_file_announce,
          write_long_articles}) {
        // After a failure the remaining steps are skipped and the first error is returned.
        // Messages already stored stay in the base.
        if (rc == 0)
            rc = step(path);
    }
    platform::output_sink() = sink;
    return rc;
}

} // namespace app::demo
