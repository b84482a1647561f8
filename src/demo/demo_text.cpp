// What the people of the demo base write. Paragraphs are stored as one line each, as many
// readers store them, so the viewer's wrapping shows; quotes are wrapped as a reader
// writes them.
#include "demo/demo_text.h"

#include <cstdio>
#include <string_view>

namespace app::demo {

namespace {

// Each name is two words with one space, which gives first_name() a greeting and initials() a
// two-letter quote mark. pick_name() takes the count from the array, so names can be added freely,
// though that changes who writes what.
const char *const names[] = {"Anna Berg",    "Carl Dahl", "Eva Falk",  "Gus Holm",
                             "Ida Jansson",  "Kurt Lind", "Maja Nord", "Olle Pihl",
                             "Rita Sjoberg", "Tore Ulf",  "Vera Wik",  "Bo Ek"};

// The position of a topic matters: write_local() picks 3, 9, 7, 4 and 1, and write_echo() uses the
// first ten. Each topic needs six answers, because answer() and faq() draw an index from 0 to 5.
// Texts hold no line breaks, so quote_of() sees one long paragraph and wraps it.
const Topic topics[] = {
    {"Modem speeds",
     "I finally got hold of a 14400 modem from a friend who moved to ISDN. Is it worth setting "
     "it up for the board, or will most callers still connect at 2400 anyway? The phone bill is "
     "what worries me, not the speed.",
     {"Set it up. Even if half your callers stay at 2400, the mail sessions with your hub will "
      "be over in a fraction of the time, and that is where the phone bill comes from.",
      "Mine connects at 14400 with the hub every night and the whole session takes under a "
      "minute. Before that it was close to five.",
      "Check that the serial port has a 16550 UART first. With the old 8250 you will lose "
      "characters above 9600 and blame the modem.",
      "Which brand is it? Some of the cheap ones need an init string before they will talk to "
      "anything but themselves.",
      "Lock the port at 38400 and let the modem sort out the rest. That fixed all my odd "
      "disconnects.",
      "Don't expect miracles on a noisy line. Mine falls back to 9600 whenever it rains, no "
      "joke."}},
    {"Best tosser setup",
     "After three years with the same tosser I am thinking of switching. What do you all run, "
     "and how long does the toss of a normal night's mail take on your system?",
     {"I toss straight into the message base after every mail session. A night's mail here is "
      "about four hundred messages and it is done before the modem has hung up.",
      "Whatever you choose, keep a copy of the inbound packets for a week. The one time a toss "
      "goes wrong you will be glad you did.",
      "Run it from the mail batch file, not by hand. The day you forget is the day somebody "
      "complains that the echo is dead.",
      "The speed hardly matters any more. What matters is that it never loses a packet when "
      "the disk fills up.",
      "Does yours catch dupes? I had the same fifty messages come in twice last month and it "
      "stored every one of them.",
      "Stay with what works. Three years without trouble is worth more than a faster toss."}},
    {"Nodelist updates",
     "The weekly nodelist diff arrived late again and my compiled list is two weeks old now. "
     "How do you keep yours current without doing it by hand every Friday?",
     {"Put the unpacking, the diff and the compiler into the event after the Friday mail. I "
      "have not touched mine in a year.",
      "Keep the last full list around. When a diff goes missing, ask the hub for the full one "
      "and start again from there.",
      "The compiled index takes a few seconds to build, so I rebuild it every night whether a "
      "diff came in or not.",
      "Does your hub send the diff as a file attach, or do you pick it up yourself? Ours only "
      "sends it when asked.",
      "Two weeks is not that bad. Most of the changes are phone numbers of nodes you will never "
      "call.",
      "Watch out for a diff that arrives before the list it applies to. The compiler will "
      "happily build garbage from it."}},
    {"Weekend meeting",
     "We are thinking of a sysop meeting at the usual place on Saturday the 14th, from two in "
     "the afternoon. Who is coming? Bring your own floppies, as always.",
     {"Count me in. I will bring the old 2400 modem for anyone who wants one, it still works.",
      "I can only make it after four, my daughter has a football match. Save me a seat.",
      "Can someone bring a spare keyboard? Mine died last week and I want to try a few before "
      "buying one.",
      "Last time we ran out of coffee by three. I will bring a second thermos.",
      "Sounds good. Is there parking near the place now, or do we still walk from the station?",
      "Not this time, sorry, we are away that weekend. Have a good one and post some notes "
      "afterwards."}},
    {"Old BBS software",
     "Cleaning the attic I found a box of floppies with the board software I ran in the "
     "eighties, manuals and all. Does anyone still have a machine that reads 5.25 inch disks?",
     {"I have a drive in the old XT in the basement. Bring the box to the meeting and we will "
      "see what is still readable.",
      "Keep the manuals even if the disks are dead. Those are the things nobody kept.",
      "Do you remember whether it had its own message format? I would love to see how they "
      "stored the texts back then.",
      "Most of those disks are fine if they were kept dry. Copy them as images first and only "
      "then start playing.",
      "I still run my board on software from 1991. If it works, it works.",
      "That brings back memories. My first board ran on a single floppy and a 300 baud "
      "modem."}},
    {"Echo rules",
     "A friendly reminder from your moderator: keep quotes short, stay on topic and take "
     "personal quarrels to netmail. The full rules are posted on the first of every month.",
     {"Thanks. Could we also agree not to quote origin and SEEN-BY lines? Some readers do that "
      "by default.",
      "Fair enough. How short is short, though? I usually keep the two or three lines I am "
      "answering.",
      "Seconded. Half the traffic last month was one thread that belonged in netmail.",
      "Where are the rules posted, in this echo or in the file area?",
      "Short quotes, yes please. Some of us still pay for every minute of the mail call.",
      "Noted. Sorry about last week, I got carried away."}},
    {"Point setup help",
     "I want to set up a point system so I can read the echoes offline at home. What do I need "
     "apart from the point number from my boss node?",
     {"A mailer, a tosser and a reader. Your boss node gives you a session password; put it "
      "into the mailer and you are nearly there.",
      "Use the boss node's address with your point number after the dot, like 2:250/1.7, and "
      "route everything through the boss.",
      "Start with two or three echoes. It is easy to subscribe to everything and then never "
      "read any of it.",
      "Will your boss node poll you, or do you call out? Calling out is simpler to get "
      "working.",
      "Set the mailer to call at night only. Points that call every ten minutes are not loved.",
      "Once it works, make a copy of the whole setup. You will not remember how you did it the "
      "next time."}},
    {"Printer trouble",
     "When I print a message from the reader, every line comes out on top of the last one on "
     "my new printer. The old one printed fine. What am I missing?",
     {"Your new printer wants a carriage return and a line feed. Look for a DIP switch called "
      "auto line feed, usually behind a small flap.",
      "Same here with mine. Switching auto line feed on fixed it in a minute.",
      "Check the cable too. A cheap cable without all the wires can do odd things.",
      "Is it a laser printer? Some wait for a full page before they print anything, so send a "
      "form feed at the end.",
      "Print a plain text file from the command line. If that comes out fine, the problem is in "
      "the reader's settings.",
      "I gave up and print to a file now. Saves paper as well."}},
    {"Zone 2 routing",
     "Netmail I send to zone 1 takes four days to arrive, and sometimes it never does. Is there "
     "a better route than through our net's hub?",
     {"The zone gate is the right way, but it only sends once a day. Four days means it stalls "
      "somewhere; ask for the PATH lines of a message that made it.",
      "Send it crash to the zone gate if you can afford the call. Otherwise it waits in the "
      "queue like everything else.",
      "Ask for a return receipt on the next one. Then you will at least know where it got to.",
      "I had the same last winter. It turned out a node on the way had a full disk for a week.",
      "How is your routing set up? A default route to the hub should do for everything outside "
      "the net.",
      "Four days is normal for zone 1 from here, I'm afraid. Be glad when it arrives at all."}},
    {"New members",
     "Welcome to the three new points who joined this week! Say hello, tell us what you run and "
     "where you are. Questions are welcome, nobody bites.",
     {"Thanks! I am a new point of the demo board, running a 486 with far too many floppies. "
      "Glad to be here.",
      "Welcome! If you need help with the setup, ask in the point echo, there are always people "
      "around.",
      "This is the first message from my new point, so hello to all. Please tell me if the "
      "origin line looks wrong.",
      "Welcome aboard. Read the rules first and keep the quotes short, and you will get along "
      "fine.",
      "Is there a list of the echoes this board carries? I found only half of them in the file "
      "area.",
      "Greetings from the west coast. Nice to see the net still growing."}},
};

// Both remark lists must keep four entries, the range written as a literal in answer().
const char *const remarks_before[] = {"Good question.", "I had the same problem last year.",
                                      "Interesting thread.", "Agreed with the above."};
const char *const remarks_after[] = {"Hope that helps.", "Let us know how it goes.",
                                     "Just my two cents.", "I will try that tonight myself."};

// Kept in the order of the subjects in write_netmail(), which uses the same index for both. Moving
// or inserting a text here without doing the same there would put it under the wrong subject.
const char *const netmail_bodies[] = {
    "Could you send me the latest nodelist segment for our net? Mine is out of date and the hub "
    "has been down since Tuesday.",
    "Thanks for hosting the meeting on Saturday. I have typed up the notes and will post them "
    "in the chatter echo tonight.",
    "My mail to you keeps coming back from the zone gate with no reason given. Could you look "
    "at your routing when you have a minute?",
    "I have a box of old modems for the swap meeting. Do you want the 2400 one for the board? "
    "It is yours for a coffee.",
    "Your point application is approved. Your number is 7; I will give you the session "
    "password by phone, not in a message.",
    "Here is the archive you asked for, sent as a file attach with this message. Tell me if it "
    "does not unpack.",
    "Please call me back before the weekend, the hub will be down on Saturday for the new "
    "disk.",
    "Just checking that my netmail reaches you through the new route. Reply when you get this.",
};

// Words wrapped into lines of at most `width` characters.
std::string wrap(std::string_view text, std::size_t width, const std::string &prefix) {
    // The line under construction is held without its prefix, so width counts the text alone and
    // the caller must subtract the prefix.
    std::string out, line;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view word = text.substr(pos, end - pos);
        // The 1 is the space before the word. With width 67, a line of 60 characters takes a word
        // of 6 (60 + 1 + 6 = 67) but not one of 7. The test for an empty line lets a word longer
        // than width through, on a line of its own and uncut.
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += prefix + line + "\r";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + std::string(word);
        // Steps over the space. After the last word this lies past the end of the text, which ends
        // the loop.
        pos = end + 1;
    }
    // The last line is seldom full, so the loop has not written it yet. Empty text produces no
    // line at all, not even a prefix.
    if (!line.empty())
        out += prefix + line + "\r";
    return out;
}

// Looks for the first '>' among the first six characters, which leaves room for a space and a few
// initials. In " AB> text" it is at index 3, so the line is a quote; in "speed is > 9600" it comes
// later and the line is ordinary text.
bool is_quote(std::string_view line) {
    const auto gt = line.find('>');
    return gt != std::string_view::npos && gt < 6;
}

} // namespace

// A linear congruential generator: the state is multiplied and added to, and bits 16 to 30 are
// returned, giving 0 to 32767. The low bits are dropped because they repeat with short periods in
// such a generator. From state 101 the first result is 29501.
std::uint32_t Random::next() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
}

// Yields 0 to n - 1, so n must be above zero. Following on from 29501, below(5) is 1. Values of n
// above 32768 could never be reached in full; the largest used here is 6000.
int Random::below(int n) {
    return static_cast<int>(next() % static_cast<std::uint32_t>(n));
}

// Uses up one draw and returns a pointer into the static table, which stays valid for the whole
// run.
const char *pick_name(Random &r) {
    return names[r.below(static_cast<int>(std::size(names)))];
}

// The index wraps, so faq() can count on without a limit: topic(10) is the first topic again. The
// reference is to static data, which lets a Thread keep its address.
const Topic &topic(int n) {
    return topics[static_cast<std::size_t>(n) % std::size(topics)];
}

// Picks one of the six answers and, two times in five, adds a remark before or after it so that
// repeated answers look less alike. It uses two draws without a remark and three with one, so the
// choice made here also shifts what later calls with the same generator return.
std::string answer(Random &r, const Topic &t) {
    // Has to be drawn before the remark, since the order of draws decides the text for a given
    // seed.
    std::string a = t.answers[static_cast<std::size_t>(r.below(6))];
    switch (r.below(5)) {
    case 0:
        return std::string(remarks_before[r.below(4)]) + " " + a;
    case 1:
        return a + " " + remarks_after[r.below(4)];
    default:
        return a;
    }
}

// Wraps after the eighth text, so the ninth netmail repeats the first one.
std::string netmail_body(int n) {
    return netmail_bodies[static_cast<std::size_t>(n) % std::size(netmail_bodies)];
}

// Takes the first character after the start or after a space: "Anna Berg" gives "AB". Runs of
// spaces add nothing, and an empty name gives an empty string.
std::string initials(const std::string &name) {
    std::string s;
    bool start = true;
    for (char c : name) {
        if (start && c != ' ')
            s += c;
        // Set for each character, so that several spaces in a row still count as one gap.
        start = c == ' ';
    }
    return s;
}

// Quotes a text the way a reader does, in lines marked with the author's initials. It first wraps
// all that may be quoted, then keeps the first max_lines wrapped lines. The limit thus counts
// lines on the screen and not paragraphs, so a long paragraph may be cut in the middle of a
// sentence.
std::string quote_of(const std::string &body, const std::string &author, int max_lines) {
    const std::string prefix = " " + initials(author) + "> ";
    std::string lines;
    std::size_t pos = 0;
    while (pos < body.size()) {
        std::size_t end = body.find('\r', pos);
        if (end == std::string::npos)
            end = body.size();
        // A view into body, which outlives it, so no paragraph is copied before wrapping.
        const std::string_view line(body.data() + pos, end - pos);
        // Empty lines, control lines starting with \x01 and lines that are quotes already are left
        // out, so quotes do not nest. For "Anna Berg" the prefix " AB> " takes 5 characters,
        // leaving 67 for text and 72 for the whole line.
        if (!line.empty() && line[0] != '\x01' && !is_quote(line))
            lines += wrap(line, 72 - prefix.size(), prefix);
        pos = end + 1;
    }
    // Moves cut just past one '\r' for each line kept. Since wrap() ends every line with '\r', the
    // search succeeds whenever cut is still inside the text. With fewer lines than max_lines, the
    // loop stops at the end and all of them are kept.
    std::size_t cut = 0;
    for (int n = 0; n < max_lines && cut < lines.size(); ++n)
        cut = lines.find('\r', cut) + 1;
    // The added '\r' makes a blank line between the quote and the answer. It is there even when
    // nothing was quoted.
    return lines.substr(0, cut) + "\r";
}

namespace {

// Adds numbered questions until the text has reached the wanted size. The size is tested before an
// entry and not within it, so the result is longer than bytes and ends with a complete entry and
// the closing line.
std::string faq(Random &r, std::size_t bytes) {
    std::string t = "This is the list of questions that come up again and again in this echo, "
                    "with the answers that helped most. Corrections by netmail, please.\r\r";
    for (int n = 0; t.size() < bytes; ++n) {
        // Entries run through the topics in order and start over after ten, so number 11 asks
        // about modem speeds again, usually with other answers.
        const Topic &top = topic(n);
        char head[96];
        std::snprintf(head, sizeof head, "%d. %s\r\r", n + 1, top.subject);
        t += head;
        t += std::string("Q: ") + top.opening + "\r\r";
        t += std::string("A: ") + top.answers[static_cast<std::size_t>(r.below(6))] + " " +
             top.answers[static_cast<std::size_t>(r.below(6))] + "\r\r";
    }
    return t + "That is all for this issue.\r";
}

// These three tables are indexed in nodelist_report() with literal ranges: 14 places, 12 boards
// and 8 changes. A shortened table would be read past its end, and an added entry would never be
// drawn until the number there is raised.
const char *const places[] = {"Stockholm", "Uppsala", "Gavle",     "Vasteras",  "Orebro",
                              "Goteborg",  "Boras",   "Malmo",     "Lund",      "Umea",
                              "Lulea",     "Kalmar",  "Jonkoping", "Norrkoping"};
const char *const boards[] = {"Night Owl BBS",   "Modem Museum",    "Echo Chamber", "Harbour Line",
                              "Point Central",   "West Coast Mail", "The Attic",    "Byte Shop",
                              "Northern Lights", "Coffee Break",    "Floppy Farm",  "Static Line"};
const char *const changes[] = {"new node",
                               "phone number changed",
                               "now 14400 baud",
                               "down for the summer",
                               "removed, no answer for 4 weeks",
                               "new sysop",
                               "moved to net 251",
                               "hours now 22:00-06:00"};

// Writes one block per net, starting at net 250 and counting up, until the size is reached. As in
// faq(), the last block is completed, so the text comes out somewhat longer than asked.
std::string nodelist_report(Random &r, std::size_t bytes) {
    std::string t = "Changes to the zone 2 nodelist this week, net by net. Check your routing "
                    "if one of your links is listed.\r\r";
    int net = 250;
    while (t.size() < bytes) {
        t += "Net " + std::to_string(net) + "\r";
        // The number of nodes, 3 to 10, is drawn once in the initialiser. Drawing it in the
        // condition would use up a random number on each pass and make short blocks more likely.
        for (int i = 0, n = 3 + r.below(8); i < n; ++i) {
            char line[160];
            // The padded fields line the columns up: the longest board name has 15 characters for
            // a width of 16, the longest place 10 for a width of 11. A full line is about 73
            // characters, well within the buffer.
            std::snprintf(line, sizeof line, "  2:%d/%-4d %-16s %-11s %s\r", net, 1 + r.below(300),
                          boards[r.below(12)], places[r.below(14)], changes[r.below(8)]);
            t += line;
        }
        t += "\r";
        ++net;
    }
    return t + "Nodes with no answer for four weeks are removed in next week's list.\r";
}

// Writes one block of four areas per day until the size is reached. Days are a plain counter, not
// calendar dates: a block is about 200 bytes, so a request for 9000 bytes runs to about day 45.
std::string statistics(Random &r, std::size_t bytes) {
    std::string t = "Mail through the demo board, day by day. The numbers are messages "
                    "tossed and bytes received.\r\r";
    // Names copied by hand from the area table, so a renamed area has to be changed here as well.
    const char *const areas[] = {"Local chat", "Netmail", "FidoNet chatter", "File announce"};
    for (int day = 1; t.size() < bytes; ++day) {
        char head[64];
        std::snprintf(head, sizeof head, "Day %d\r", day);
        t += head;
        for (const char *area : areas) {
            char line[96];
            // Kept in a variable because the line prints it and also derives the bytes from it.
            // With 5 to 404 messages of 900 to 1499 bytes, the largest total is 605596, which fits
            // the nine-character column.
            const int msgs = 5 + r.below(400);
            std::snprintf(line, sizeof line, "  %-18s %5d msgs %9d bytes\r", area, msgs,
                          msgs * (900 + r.below(600)));
            t += line;
        }
        t += "\r";
    }
    return t + "Busiest hour: 03:00, when the hub calls.\r";
}

} // namespace

// Chooses the report by kind, in the same order as the titles in long_subject() and the authors in
// write_long_articles(); the three lists must change together. The result is longer than bytes,
// which is a minimum.
std::string long_text(Random &r, int kind, std::size_t bytes) {
    switch (kind % 3) {
    case 0:
        return faq(r, bytes);
    case 1:
        return nodelist_report(r, bytes);
    default:
        return statistics(r, bytes);
    }
}

// Builds the title that goes with long_text() of the same kind: long_subject(1, 2) is "Nodelist
// changes, issue 2". Unlike long_text(), it uses kind as an array index, so kind must not be
// negative.
std::string long_subject(int kind, int issue) {
    static const char *const kinds[] = {"FAQ of the chatter echo", "Nodelist changes",
                                        "Mail statistics"};
    return std::string(kinds[kind % 3]) + ", issue " + std::to_string(issue);
}

namespace {

// One entry of a picture's palette: the letter used in the rows, the colour sequence sent before
// it and the character drawn. The glyph is a single byte, so a multi-byte character cannot be
// used.
struct Paint {
    char key;
    const char *sgr;
    char glyph;
};

// Rows of letters, each letter a colour and a character; SGR only where the colour changes.
std::string paint(std::initializer_list<const char *> rows, std::initializer_list<Paint> paints) {
    std::string t;
    for (const char *row : rows) {
        // Forgotten at each new row because the previous one ended with a colour reset; without
        // this a row starting in the same colour would be drawn uncoloured.
        const char *last = nullptr;
        t += "  ";
        for (const char *c = row; *c; ++c)
            for (const Paint &p : paints)
                if (p.key == *c) {
                    // Compares pointers, not text. That is enough here, since a run of one letter
                    // always uses the same palette entry; two letters with equal sequences may at
                    // worst send the colour twice. The row "bbs" sends one sequence for both b and
                    // another for s.
                    if (p.sgr != last)
                        t += p.sgr;
                    last = p.sgr;
                    // A letter missing from the palette draws nothing and so shifts the rest of
                    // its row to the left. A letter listed twice would draw two characters.
                    t += p.glyph;
                }
        // Resetting before the line break keeps the background colour from spilling into the rest
        // of the line or the next one.
        t += "\x1b[0m\r\n";
    }
    return t;
}

// A red roof that widens by four from row to row (2, 6, 10, 14), over a wall with yellow windows.
// The sequences start with 0 or 1 and name their colours in full: the 0 clears the brightness left
// by a star or window, and the ground line has no background so that it drops the blue.
std::string night_house() {
    return paint(
        {"bbbbbbsbbbbbbbbbbbbbsbbbbbbbbbbbmmbbbbbb", "bbbsbbbbbbbbbbbbbbbbbbbbbbbbbbbmmmmbbsbb",
         "bbbbbbbbbbbbbsbbbbbbbbbbbbbbbbbbmmbbbbbb", "bbbbbbbbbbbbrrbbbbbbbbbbbbsbbbbbbbbbbbbb",
         "bbbbbbbbbbrrrrrrbbbbbbbbbbbbbbbbbbbbbbbb", "bbbbbbbbrrrrrrrrrrbbbbbbbbbbbbbbbbbbbsbb",
         "bbbbbbrrrrrrrrrrrrrrbbbbbbbbbbbbbbbbbbbb", "bbbbbbbwwwwwwwwwwwwbbbbbbbbbtbbbbbbbbbbb",
         "bbbbbbbwyywwwwwwyywbbbbbbbbtttbbbbbbbbbb", "bbbbbbbwyywwddwwyywbbbbbbbtttttbbbbbbbbb",
         "bbbbbbbwwwwwddwwwwwbbbbbbbbbkbbbbbbbbbbb", "gggggggggggggggggggggggggggggggggggggggg"},
        {{'b', "\x1b[0;44m", ' '},
         {'s', "\x1b[1;33;44m", '*'},
         {'m', "\x1b[1;37;44m", '\xdb'},
         {'r', "\x1b[0;31;44m", '\xdb'},
         {'w', "\x1b[0;37;44m", '\xdb'},
         {'y', "\x1b[1;33;44m", '\xdb'},
         {'d', "\x1b[0;33;44m", '\xdb'},
         {'t', "\x1b[0;32;44m", '\xdb'},
         {'k', "\x1b[0;33;44m", '\xdb'},
         {'g', "\x1b[0;32m", '\xb1'}});
}

// Most of the sky and water is made of spaces, so there the background colour does the painting.
// The row of c and o is where the red sky meets the blue water: it has a red foreground on a blue
// background.
std::string sunset() {
    return paint(
        {"rrrrrrrrrrrrrrrrryyyyyyrrrrrrrrrrrrrrrrr", "mmmmmmmmmmmmmmmyyyyyyyyyymmmmmmmmmmmmmmm",
         "mmmmmmmmmmmmmmyyyyyyyyyyyymmmmmmmmmmmmmm", "ccccccccccccccoooooooooooocccccccccccccc",
         "bbbbbbwwbbbbbbbbooooooooobbbbbbbbwwbbbbb", "bbwwbbbbbbbbwwbbbbbbbbbbbbbwwbbbbbbbbbbb",
         "bbbbbbbbbbbbbbbbbwwbbbbbbbbbbbbbbbbbwwbb"},
        {{'r', "\x1b[0;31;41m", ' '},
         {'m', "\x1b[0;35;45m", ' '},
         {'y', "\x1b[1;33;41m", '\xdb'},
         {'c', "\x1b[0;31;44m", '\xdf'},
         {'o', "\x1b[1;33;44m", '\xb1'},
         {'b', "\x1b[0;34;44m", ' '},
         {'w', "\x1b[1;36;44m", '~'}});
}

// Two rows of eight foreground colours, first normal (0) and then bright (1), which makes the
// sixteen. Each is shown as a bar of five characters.
std::string colour_chart() {
    static const char *const colours[] = {"30", "31", "32", "33", "34", "35", "36", "37"};
    std::string t;
    for (const char *bright : {"0", "1"}) {
        t += "  ";
        for (const char *c : colours)
            t += std::string("\x1b[") + bright + ";" + c + "m\xdb\xdb\xdb\xdb\xdb";
        t += "\x1b[0m\r\n";
    }
    return t;
}

// Squares are three spaces wide and differ by background alone. A square is light when row + col
// is odd, so the top left one is dark and neighbours always differ. Colour codes are sent for each
// square, as every one differs from the last.
std::string chess_board() {
    std::string t;
    for (int row = 0; row < 8; ++row) {
        t += "  ";
        for (int col = 0; col < 8; ++col)
            t += (row + col) % 2 ? "\x1b[0;30;47m   " : "\x1b[0;37;40m   ";
        t += "\x1b[0m\r\n";
    }
    return t;
}

std::string welcome_box() {
    // The box is 36 columns wide inside, and each text line must fill exactly that or the right
    // border moves. The second line has 35 characters before the colour change and one space after
    // it. The colour sequences take no room on the screen and do not count.
    const std::string bar(36, '\xcd');
    return "  \x1b[1;36m\xc9" + bar + "\xbb\r\n" +
           "  \xba\x1b[1;33m      Welcome to the demo board     \x1b[1;36m\xba\r\n" +
           "  \xba\x1b[0;37m   messages, mail and files since  \x1b[1;36m \xba\r\n" +
           "  \xba\x1b[0;37m        1987, and still here       \x1b[1;36m \xba\r\n" + "  \xc8" +
           bar + "\xbc\x1b[0m\r\n";
}

} // namespace

// Shares its index with the picture list in ansi_picture(), so both must keep the same order and
// length. It serves as message subject and as heading of the picture.
std::string ansi_title(int which) {
    static const char *const titles[] = {"Night over the board", "Sunset at the harbour",
                                         "The sixteen colours", "Chess club board",
                                         "Welcome screen"};
    return titles[which % 5];
}

std::string ansi_picture(int which) {
    // Plain function pointers, so just the picture asked for is built.
    std::string (*const pictures[])() = {night_house, sunset, colour_chart, chess_board,
                                         welcome_box};
    // The heading is reset to normal colours before the picture starts, since a picture such as
    // the box begins with text of its own and sets its colours as it goes.
    std::string t = "\x1b[1;37m" + ansi_title(which) + "\x1b[0m\r\n\r\n";
    t += pictures[which % 5]();
    t += "\r\n\x1b[1;33mDrawn with the ANSI screen codes of the BBS by Pixel Painter.\x1b[0m\r\n";
    return t;
}

// The subjects follow the order of the lines in mci_notice(), so each notice opens with the line
// its subject announces.
std::string mci_subject(int which) {
    static const char *const subjects[] = {"Welcome to the lounge", "Board hours",
                                           "Your account",          "Time limits",
                                           "Colours in the lounge", "Slow lines"};
    return subjects[which % 6];
}

std::string mci_notice(int which) {
    // The codes stay in the stored text as typed; nothing here replaces them. Six lines are
    // expected by the loop and the modulo below.
    static const char *const lines[] = {
        "^A1Hello ^U1^A0, welcome to the MCI lounge!\r",
        "Today is ^D and the time is ^T. The board is open around the clock.\r",
        "Your full name on this system: ^A5^U^A0. Tell the sysop if it is wrong.\r",
        "Time left for this call: ^R. Please leave room for the next caller.\r",
        "^A3Notices come in yellow^AA and cyan^A0, ^U2.\r",
        "^SThis line is written slowly, letter by letter, as on a 300 baud line.\r",
    };
    std::string t = "Notice from the sysop.\r\r";
    // Starts at line which and wraps round, so every notice holds all six lines in a different
    // order. For which = 4 the order is 4, 5, 0, 1, 2, 3, which puts the line about colours first,
    // under the subject "Colours in the lounge".
    for (int i = 0; i < 6; ++i)
        t += lines[(which + i) % 6];
    return t + "\rLines without codes are shown as they are.\r\r-- The Lounge Host\r";
}

} // namespace app::demo
