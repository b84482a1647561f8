// The order of writes, syncs, deletes and marks as the kernel sees them, traced with strace
// on the real brevutil: a packet is deleted only after every message-base file written for
// it is synced, and a message is marked only after the packets and flow files holding it
// (and the export journal) are.
#include "mail_fixture.h"
#include "mail_trace.h"
#include "msgbase/new_message.h"
#include "packet_builder.h"
#include "platform/process.h"
#include "support/stored_message.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

using namespace mailtest;

namespace {

struct Call {
    std::string name;   // the system call
    std::string path;   // the file of its descriptor or its first path
    std::string second; // a rename's new name
    bool done = true;   // it has returned (a sync counts from then on)
};

// Gives the text between the first open at or after from and the next close, or an empty string if
// either is missing. The second search starts one further on, because open and close may be the
// same quote character.
std::string between(const std::string &s, std::size_t from, char open, char close) {
    std::size_t a = s.find(open, from);
    if (a == std::string::npos)
        return {};
    std::size_t b = s.find(close, a + 1);
    return b == std::string::npos ? std::string() : s.substr(a + 1, b - a - 1);
}

// Reads one strace line (with -f: "PID call(...)"); calls split by another thread come as
// "<unfinished ...>" and "<... call resumed>".
std::optional<Call> parse(const std::string &line, std::map<std::string, Call> &pending) {
    std::size_t sp = line.find(' ');
    if (sp == std::string::npos)
        return std::nullopt;
    std::string pid = line.substr(0, sp);
    std::string rest = line.substr(line.find_first_not_of(' ', sp)); // pids come padded
    if (rest.starts_with("<... ")) {
        // A resumed line carries no path, so the call is taken from what its first half left. The
        // pid is enough as a key, as a thread can be in one system call at a time. Thus "12
        // fsync(5</b/MDATA.1> <unfinished ...>" and "12 <... fsync resumed>) = 0" give the same
        // call twice, first with done false and then with done true.
        auto hit = pending.find(pid);
        if (hit == pending.end())
            return std::nullopt;
        Call c = hit->second;
        pending.erase(hit);
        c.done = true;
        return c;
    }
    // Lines that are no calls, such as "+++ exited with 0 +++", have no parenthesis and are passed
    // over.
    std::size_t paren = rest.find('(');
    if (paren == std::string::npos)
        return std::nullopt;
    Call c;
    c.name = rest.substr(0, paren);
    // A descriptor comes as "5</path>" (-y); AT_FDCWD and paths as quoted names.
    std::size_t digits = paren + 1;
    while (digits < rest.size() && std::isdigit(static_cast<unsigned char>(rest[digits])))
        ++digits;
    // Both a number and a "<" are needed: in "write(5</b/MTEXT.1>, ..." the path is the
    // descriptor's, while "unlink("/in/1.pkt")" has no digits and takes the quoted name.
    if (digits > paren + 1 && digits < rest.size() && rest[digits] == '<')
        c.path = between(rest, paren, '<', '>');
    else {
        c.path = between(rest, paren, '"', '"');
        // The inner search finds the opening quote and the outer one the closing quote of the
        // first name, so the next quoted text is a rename's new name. With no quotes, npos + 1
        // wraps to 0 and the search again finds nothing.
        std::size_t end_first = rest.find('"', rest.find('"', paren) + 1);
        if (end_first != std::string::npos)
            c.second = between(rest, end_first + 1, '"', '"');
    }
    if (rest.find("<unfinished ...>") != std::string::npos) {
        c.done = false;
        // Kept as a copy for the resumed line; the caller also gets the unfinished call now, since
        // a write may change the file before it returns.
        pending[pid] = c;
    }
    return c;
}

bool is_sync(const std::string &name) {
    return name == "fsync" || name == "fdatasync";
}
bool is_write(const std::string &name) {
    // Cutting a file changes it as much as writing does, so it needs a sync too.
    return name == "write" || name == "pwrite64" || name == "ftruncate";
}
bool is_delete(const std::string &name) {
    return name == "unlink" || name == "unlinkat";
}
bool is_rename(const std::string &name) {
    return name.starts_with("rename");
}

std::string base_name(const std::string &path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
std::string upper(std::string s) {
    // The cast keeps toupper within its allowed range for bytes above 127. Upper case lets a
    // packet stored as .pkt match .PKT.
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Walks the trace keeping the files written and not yet synced; `check` sees each call
// with that set before the call takes effect.
template <typename Check> void walk(const std::vector<std::string> &lines, Check check) {
    // Files are known by their path alone, so syncing through another descriptor of the same file
    // also cleans it.
    std::set<std::string> dirty;
    std::map<std::string, Call> pending;
    for (const std::string &line : lines) {
        auto c = parse(line, pending);
        if (!c)
            continue;
        // A sync that has started but not returned is held back from check, as it promises nothing
        // yet.
        if (c->done || !is_sync(c->name))
            check(*c, dirty);
        // A write makes its file dirty from its start, a sync cleans it from its return. A delete
        // between the two halves of a sync therefore still finds the file dirty. Renaming a dirty
        // file moves the mark to the new name, since its data is no more on disk than before.
        if (is_write(c->name) && !c->path.empty())
            dirty.insert(c->path);
        else if (is_sync(c->name) && c->done)
            dirty.erase(c->path);
        else if (is_rename(c->name) && c->done && dirty.erase(c->path))
            dirty.insert(c->second);
    }
}

// Odd numbers become echomail and even ones netmail, so 30 messages from 0 on give 15 for each
// area. The number is also the MSGID serial; packets built from separate ranges share none, which
// matters because the configuration turns the duplicate record on.
std::string two_area_packet(int first, int count) {
    std::string p = raw_header({});
    for (int i = first; i < first + count; ++i) {
        RawMessage m;
        m.subj = "m" + std::to_string(i);
        m.text = (i % 2 ? "AREA:FIDO.CHAT\r\x01MSGID: 1:1/1 " + std::to_string(i) + "\r" : "") +
                 std::string(200, 'a') + "\r";
        p += raw_message(m);
    }
    return p + packet_end;
}

TEST(SyncOrder, an_import_deletes_a_packet_only_after_syncing_what_it_stored) {
    MailSystem sys;
    if (!strace_works(sys.root))
        GTEST_SKIP() << "strace cannot trace here";
    std::string config = write_trace_config(sys);
    ASSERT_TRUE(
        platform::write_whole_file(sys.settings.inbound + "00000001.pkt", two_area_packet(0, 30)));
    ASSERT_TRUE(
        platform::write_whole_file(sys.settings.inbound + "00000002.pkt", two_area_packet(30, 30)));
    auto lines = traced(sys, config, "import");
    int deletes = 0, area_syncs = 0;
    walk(lines, [&](const Call &c, const std::set<std::string> &dirty) {
        std::string name = upper(base_name(c.path));
        // Counted before the early return below, which drops all calls but packet deletes.
        if (is_sync(c.name) && (name.starts_with("MDATA.") || name.starts_with("MTEXT.")))
            ++area_syncs;
        if (!is_delete(c.name) || !name.ends_with(".PKT"))
            return;
        ++deletes;
        // Other dirty files, such as logs, do not matter here; message headers, texts and the
        // duplicate record must be on disk before their source goes.
        for (const std::string &d : dirty) {
            std::string dn = upper(base_name(d));
            EXPECT_FALSE(dn.starts_with("MDATA.") || dn.starts_with("MTEXT.") ||
                         dn.starts_with("MSGIDS."))
                << c.path << " deleted while " << d << " was not synced";
        }
    });
    // Without this count an empty trace would pass, as the check inside the walk would not have
    // run.
    EXPECT_EQ(deletes, 2) << lines.size() << " lines traced";
    // Two areas with a header file and a text file each make at least four syncs.
    EXPECT_GE(area_syncs, 4);
    EXPECT_EQ(sys.headers(1).size() + sys.headers(2).size(), 60u);
}

// Packets tossed together share their syncs: the headers wait until the texts of the whole
// group are synced, so each area file is synced once however many packets wrote to it.
TEST(SyncOrder, an_import_syncs_each_area_file_once_for_packets_tossed_together) {
    MailSystem sys;
    if (!strace_works(sys.root))
        GTEST_SKIP() << "strace cannot trace here";
    std::string config = write_trace_config(sys);
    // The ranges are 0 to 19, 20 to 39 and 40 to 59, so both areas get messages from all three
    // packets.
    for (int p = 0; p < 3; ++p)
        ASSERT_TRUE(platform::write_whole_file(sys.settings.inbound + "0000000" +
                                                   std::to_string(p + 1) + ".pkt",
                                               two_area_packet(p * 20, 20)));
    auto lines = traced(sys, config, "import");
    std::map<std::string, int> syncs;
    walk(lines, [&](const Call &c, const std::set<std::string> &) {
        std::string name = upper(base_name(c.path));
        if (is_sync(c.name) && (name.starts_with("MDATA.") || name.starts_with("MTEXT.")))
            ++syncs[name];
    });
    // Two files for each of the two areas. The size is checked as well because a file that was not
    // synced has no entry, and the loop below would miss it.
    EXPECT_EQ(syncs.size(), 4u);
    for (const auto &[name, n] : syncs)
        EXPECT_EQ(n, 1) << name;
    EXPECT_EQ(sys.headers(1).size() + sys.headers(2).size(), 60u);
}

TEST(SyncOrder, an_export_marks_only_after_syncing_packets_flow_files_and_its_journal) {
    MailSystem sys;
    if (!strace_works(sys.root))
        GTEST_SKIP() << "strace cannot trace here";
    std::string config = write_trace_config(sys);
    // Odd numbers go to the echo area and even ones to netmail, every fifth is a file request with
    // the file name as its subject, and the nodes run from 3 to 5. Number 20 is thus a netmail
    // request to node 3 + 2 = 5, which belongs in 00640005.REQ.
    for (int i = 0; i < 40; ++i) {
        msgbase::MessageHeader h;
        h.subj = i % 5 == 0 ? "FILES.ZIP" : "m" + std::to_string(i);
        h.dest_zone = 1;
        h.dest_net = 100;
        h.dest_node = static_cast<std::uint16_t>(3 + i % 3);
        h.attr = msgbase::attr_local | (i % 5 == 0 ? msgbase::attr_freq : 0);
        h.attr2 = i % 2 ? msgbase::attr2_echo : msgbase::attr2_net;
        ASSERT_GT(test_support::append_message(sys.settings.message_path, i % 2 ? 2 : 1, h,
                                               "Hello\r",
                                               platform::LocalTime{2026, 1, 2, 3, 4, 5, 6, 0}),
                  0);
    }
    auto lines = traced(sys, config, "export");
    int marks = 0;
    walk(lines, [&](const Call &c, const std::set<std::string> &dirty) {
        // Marks are recognised as positioned writes into a header file; other calls on it are not
        // counted.
        if (c.name != "pwrite64" || !upper(base_name(c.path)).starts_with("MDATA."))
            return;
        ++marks;
        // The set is taken before the mark itself takes effect, so it holds what was still
        // unsynced at that moment.
        for (const std::string &d : dirty) {
            std::string dn = upper(base_name(d));
            EXPECT_FALSE(d.starts_with(sys.settings.outbound) || dn.starts_with("EXPORT.RSM"))
                << "a header marked while " << d << " was not synced";
        }
    });
    // Both areas hold messages to export, so at least one mark is due in each.
    EXPECT_GE(marks, 2);
    for (std::uint16_t area : {1, 2})
        for (const auto &h : sys.headers(area))
            EXPECT_TRUE(h.attr2 & msgbase::attr2_scanned) << h.subj;
    EXPECT_TRUE(platform::file_exists(sys.settings.outbound + "00640003.OUT"));
    EXPECT_TRUE(platform::file_exists(sys.settings.outbound + "00640005.REQ"));
}

TEST(SyncOrder, nosync_turns_the_syncs_off) {
    MailSystem sys;
    if (!strace_works(sys.root))
        GTEST_SKIP() << "strace cannot trace here";
    std::string config = write_trace_config(sys, true);
    ASSERT_TRUE(
        platform::write_whole_file(sys.settings.inbound + "00000001.pkt", two_area_packet(0, 10)));
    auto lines = traced(sys, config, "import");
    int syncs = 0, deletes = 0;
    walk(lines, [&](const Call &c, const std::set<std::string> &) {
        syncs += is_sync(c.name) ? 1 : 0;
        deletes += is_delete(c.name) && upper(c.path).ends_with(".PKT") ? 1 : 0;
    });
    // The delete below proves that the import ran and was traced; zero syncs alone would also come
    // from an empty trace.
    EXPECT_EQ(syncs, 0);
    EXPECT_EQ(deletes, 1);
}

} // namespace
