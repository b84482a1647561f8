// Messages of the demo base: threads with MSGID and REPLY lines, quotes, echomail with
// tear, origin, SEEN-BY and PATH lines, netmail with addresses, long texts stored
// compressed, and a few deleted, kept and urgent messages.
#include "app/demo_messages.h"

#include "app/demo_text.h"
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

// The first number is the area a Writer below is given: 1 to 7 are filled, 8 gets no messages. The
// two areas with area_comp_ok, 3 and 7, are the ones whose Writer has compress set, so flag and
// Writer must be changed together.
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

// A text must be longer than this to be packed, and only where the Writer asks for it; exactly
// 2048 bytes stays plain.
constexpr std::size_t compress_threshold = 2048;

struct Writer {
    std::string path;
    std::uint16_t area = 0;
    bool compress = false;
    int stored = 0;
};

// Turns a running number into a time, in steps of 37 minutes from 08:00 on 1 March. For n = 400,
// the first message of area 1, minutes is 15280, which gives day 11, 14:40:40. The day wraps after
// 28 to stay valid, so a higher area may start earlier: area 2 on day 21, area 3 on day 4.
platform::LocalTime when(int n) {
    platform::LocalTime t;
    const int minutes = 8 * 60 + n * 37;
    t.year = 2026;
    t.month = 3;
    t.day = 1 + (minutes / (24 * 60)) % 28;
    t.hour = (minutes / 60) % 24;
    t.minute = minutes % 60;
    t.second = (n * 13) % 60;
    return t;
}

// Negative only when the packed text can't be written over the plain one. When nothing can be read
// back, or compress_text gives no result, it returns 0 and store() goes on with the plain text.
int finish_packed(msgbase::NewMessage &m, MessageHeader &h) {
    const auto back = msgbase::new_message_read_back(m, h);
    if (!back)
        return 0;
    const auto packed = msgbase::compress_text(*back);
    if (!packed)
        return 0;
    return msgbase::new_message_overwrite_text(
        m, std::string_view(packed->data.get(), packed->size), h);
}

// Returns 0 or -1. The header comes by value, so changes made to it here never reach the caller. A
// message that fails before new_message_finish is abandoned; after a failed open there is nothing
// to abandon.
int store(Writer &w, MessageHeader h, const std::string &text) {
    auto m = msgbase::new_message_open(w.path, w.area);
    if (!m)
        return -1;
    if (msgbase::new_message_write(*m, text) < 0 || msgbase::new_message_end_text(*m, h) < 0) {
        msgbase::new_message_abandon(*m);
        return -1;
    }
    // The callers leave text_length unset, so it is tested only after new_message_end_text has had
    // the header. Packing has to stay between that call and new_message_finish.
    if (w.compress && h.text_length > compress_threshold && finish_packed(*m, h) < 0) {
        msgbase::new_message_abandon(*m);
        return -1;
    }
    // With 400 numbers per area, no two messages share one while an area holds at most 400; the
    // largest here has 220.
    const int number = msgbase::new_message_finish(*m, h, when(w.area * 400 + w.stored));
    ++w.stored;
    return number < 0 ? -1 : 0;
}

// The area number lands above the lowest three hex digits, so identifiers differ between areas
// while n is below 4096: area 1 with n = 3 gives 5a001003.
std::string msgid(const char *address, int area, int n) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s %08x", address,
                  0x5a000000u + static_cast<unsigned>(area * 4096 + n));
    return buf;
}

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

// One thread per topic: each message answers the one before it in the same topic.
struct Thread {
    std::string subject;
    // Empty until the thread has its first message, which is how the writers tell an opening
    // message from a reply.
    std::string last_id;
    std::string last_author;
    // Only the author's own paragraphs, without greeting, quotes or trailer, so a reply never
    // quotes a quote.
    std::string last_body;
};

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

int write_local(const std::string &path) {
    Writer w{path, 1, false, 0};
    Random r{101};
    std::vector<Thread> threads(5);
    for (int n = 1; n <= 40; ++n) {
        Thread &t = threads[static_cast<std::size_t>(r.below(5))];
        const bool reply = !t.last_id.empty();
        const std::string from = pick_name(r);
        const std::string to = n % 5 == 0 ? demo_user : reply ? t.last_author : "All";
        if (t.subject.empty())
            t.subject = pick_topic(r);
        MessageHeader h = header(from, to, reply ? "Re: " + t.subject : t.subject);
        h.attr = msgbase::attr_local;
        if (n == 3 || n == 7)
            h.attr2 |= msgbase::attr2_deleted;
        if (n == 4)
            h.attr2 |= msgbase::attr2_keep;
        const std::string id = msgid("2:250/1", 1, n);
        std::string text = "\x01MSGID: " + id + "\r";
        if (reply)
            text += "\x01REPLY: " + t.last_id + "\r";
        const std::string body = paragraph(r, 20 + r.below(120)) + "\r\r" + paragraph(r, 15) + "\r";
        text += "Hello " + to + ",\r\r";
        // The previous body is two paragraphs with an empty line between them, three lines in all,
        // so the limit of 4 yields two quoted lines.
        if (reply)
            text += quote_of(t.last_body, t.last_author, 4);
        text += body + "\rCheers, " + from + "\r";
        if (store(w, h, text) < 0)
            return -1;
        // Has to follow the REPLY line and the quote, which still need the previous message. The
        // bare subject is carried over, so the thread keeps its first topic and "Re: " is never
        // doubled.
        t = {t.subject, id, from, body};
    }
    return 0;
}

int write_netmail(const std::string &path) {
    Writer w{path, 2, false, 0};
    Random r{202};
    for (int n = 1; n <= 15; ++n) {
        const bool outgoing = n % 4 == 0;
        const std::string other = pick_name(r);
        // Message 6 is a file attach, where FidoNet puts the file name in the subject; attr_file
        // below goes with it.
        MessageHeader h = header(outgoing ? demo_user : other, outgoing ? other : demo_user,
                                 n == 6 ? "DEMO.ZIP" : pick_topic(r));
        // The far end gets a node from 2 to 21: the destination for messages 4, 8 and 12, which go
        // out, the origin for the rest. The demo user's end keeps node 1 from header().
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
        // INTL names the destination before the origin, and both nodes must be set in the header
        // by now.
        std::snprintf(intl, sizeof intl, "\x01INTL 2:250/%u 2:250/%u\r", h.dest_node, h.orig_node);
        std::string text = intl;
        text += "\x01MSGID: " + msgid(outgoing ? "2:250/1" : "2:250/2", 2, n) + "\r";
        if (n == 2 || n == 11)
            text += "\x01URGENT Please call me back before the weekend!\r";
        text += "Hi " + h.to + ",\r\r" + paragraph(r, 40 + r.below(80)) + "\r\r" +
                paragraph(r, 25) + "\r\rRegards,\r" + h.from + "\r";
        if (store(w, h, text) < 0)
            return -1;
    }
    return 0;
}

int write_echo(const std::string &path) {
    Writer w{path, 3, true, 0};
    Random r{303};
    std::vector<Thread> threads(12);
    for (int n = 1; n <= 220; ++n) {
        Thread &t = threads[static_cast<std::size_t>(r.below(12))];
        const bool reply = !t.last_id.empty();
        const std::string from = n % 29 == 0 ? demo_user : pick_name(r);
        const std::string to = n % 7 == 0 ? demo_user : reply ? t.last_author : "All";
        if (t.subject.empty())
            t.subject = pick_topic(r);
        MessageHeader h = header(from, to, reply ? "Re: " + t.subject : t.subject);
        const int node = 2 + r.below(30);
        h.orig_node = static_cast<std::uint16_t>(node);
        // Assigned, not or-ed, so it has to come before the deleted and keep marks are added.
        h.attr2 = msgbase::attr2_echo;
        if (n % 23 == 0)
            h.attr2 |= msgbase::attr2_deleted;
        if (n % 31 == 0)
            h.attr2 |= msgbase::attr2_keep;
        if (n < 150)
            h.attr |= msgbase::attr_sent;
        const std::string id = msgid(("2:250/" + std::to_string(node)).c_str(), 3, n);
        std::string text = "\x01MSGID: " + id + "\r";
        if (reply)
            text += "\x01REPLY: " + t.last_id + "\r";
        text += "\x01PID: Brevora demo\r";
        // Every 17th message, 12 in all, carries an article of at least 3000 bytes, which takes it
        // over compress_threshold.
        const std::string body = n % 17 == 0
                                     ? article(r, 3000 + static_cast<std::size_t>(r.below(6000)))
                                     : paragraph(r, 30 + r.below(150)) + "\r";
        text += "Hi " + to + ",\r\r";
        if (reply)
            text += quote_of(t.last_body, t.last_author, 3 + r.below(4));
        text += body + "\r" + echo_trailer(r, node);
        if (store(w, h, text) < 0)
            return -1;
        t = {t.subject, id, from, body};
    }
    return 0;
}

// Both loops count from 0, and the subjects add one just as ansi_picture and mci_greeting do, so
// subject and text show the same number.
int write_screen_code_areas(const std::string &path) {
    Writer ansi{path, 4, false, 0};
    for (int n = 0; n < 5; ++n) {
        MessageHeader h = header("Pixel Painter", "All", "ANSI picture " + std::to_string(n + 1));
        if (store(ansi, h, ansi_picture(n)) < 0)
            return -1;
    }
    Writer mci{path, 5, false, 0};
    for (int n = 0; n < 6; ++n) {
        MessageHeader h =
            header("Lounge Host", n % 2 ? demo_user : "All", "Greetings " + std::to_string(n + 1));
        if (store(mci, h, mci_greeting(n)) < 0)
            return -1;
    }
    return 0;
}

int write_file_announce(const std::string &path) {
    Writer w{path, 6, false, 0};
    Random r{606};
    const char *const files[] = {"NEWS.TXT", "README.TXT", "PATCH.TXT", "GONE.TXT", "TIPS.TXT"};
    for (int n = 0; n < 5; ++n) {
        MessageHeader h = header("File Robot", "All", std::string("New file: ") + files[n]);
        h.attr2 = msgbase::attr2_echo;
        // The literal is split because A is a hex digit: in one piece the escape would take it in
        // and give \x1a instead of \x01 and a letter.
        std::string text = "\x01MSGID: " + msgid("2:250/1", 6, n) +
                           "\r\x01"
                           "ASSOC: " +
                           files[n] + "\r";
        text += std::string("The file ") + files[n] +
                " has arrived in the file area.\r"
                "Press V to view it.\r\r" +
                paragraph(r, 30) + "\r\r" + echo_trailer(r, 1);
        if (store(w, h, text) < 0)
            return -1;
    }
    return 0;
}

int write_long_articles(const std::string &path) {
    Writer w{path, 7, true, 0};
    Random r{707};
    const std::size_t sizes[] = {2500, 5000, 9000, 16000, 24000, 32000, 48000, 60000};
    for (std::size_t n = 0; n < std::size(sizes); ++n) {
        MessageHeader h = header(pick_name(r), n % 3 == 0 ? demo_user : "All",
                                 "Article of " + std::to_string(sizes[n]) + " bytes");
        h.attr = msgbase::attr_local;
        // Every size is over compress_threshold. The subject states the size asked for; the text
        // is at least that long, since article() completes its last paragraph.
        if (store(w, h, article(r, sizes[n])) < 0)
            return -1;
    }
    return 0;
}

} // namespace

int write_demo_messages(const std::string &path) {
    // The compressor's progress lines would only clutter the command's output.
    const platform::OutputSink sink = platform::output_sink();
    platform::output_sink() = platform::silent_output_sink();
    int rc = 0;
    // After a failure the remaining steps are skipped but the function doesn't return early, so
    // the saved sink is still put back. Messages stored before the failure are left in the base.
    for (int (*step)(const std::string &) :
         {write_local, write_netmail, write_echo, write_screen_code_areas, write_file_announce,
          write_long_articles}) {
        if (rc == 0)
            rc = step(path);
    }
    platform::output_sink() = sink;
    return rc;
}

} // namespace app::demo
