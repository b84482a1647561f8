// A power cut during an import, simulated from the traced writes of a real one: cut at a
// random call, the disk holds what was synced and any prefix of what was not (per file for
// data, per folder for creates, renames and deletes). Every message must then be still in
// its packet or whole in the base.
#include "mail/packed_message.h"
#include "mail/packet.h"
#include "mail_fixture.h"
#include "mail_trace.h"
#include "packet_builder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <set>

using namespace mailtest;

namespace {

// One traced call that changes the disk. With -xx strace writes names as \xHH too.
struct Op {
    // A write carries its own offset. An append does not: its place is the file's length at the
    // moment of replay, which depends on which earlier operations survived the cut.
    enum Kind { create, write, append, truncate, sync, remove, rename } kind;
    std::string path, to = {}; // to: a rename's new name
    std::string bytes = {};    // written
    std::uint64_t at = 0;      // write offset, truncate length
    bool folder = false;       // a sync of a folder
};

// Turns each \xHH into one byte and copies other characters as they are, so \x41b becomes Ab. The
// extra step of 3, with the loop's own, passes the four characters of an escape.
std::string decode_hex(const std::string &s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16)));
            i += 3;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Returns the next quoted string at or after `at` and moves `at` past its closing quote, so
// repeated calls walk through a call's string arguments. The first quote found can be taken as the
// end because a quote inside the string is printed as \x22.
std::string quoted(const std::string &s, std::size_t &at) {
    std::size_t a = s.find('"', at);
    std::size_t b = s.find('"', a + 1);
    at = b + 1;
    return decode_hex(s.substr(a + 1, b - a - 1));
}

// The path that strace prints in angle brackets after a descriptor: in write(5</a/b>, ...) it is
// /a/b.
std::string fd_path(const std::string &s, std::size_t from) {
    std::size_t a = s.find('<', from), b = s.find('>', a);
    return decode_hex(s.substr(a + 1, b - a - 1));
}

// The result has no slash at its end, like the path of a synced folder descriptor, so both serve
// as the same key in crashed().
std::string parent_folder(const std::string &path) {
    return path.substr(0, path.rfind('/'));
}

// The traced calls as operations. Calls split between threads are taken where they end.
std::vector<Op> parse_ops(const std::vector<std::string> &lines) {
    std::vector<Op> ops;
    std::map<std::string, std::string> started; // pid -> the unfinished call's text
    // Writes name just a descriptor's path, so the open mode and the current offset are remembered
    // by path from the openat on.
    std::map<std::string, bool> appending;      // path of an open descriptor -> O_APPEND
    std::map<std::string, std::uint64_t> position;
    std::set<std::string> exists;
    for (std::string line : lines) {
        std::size_t sp = line.find(' ');
        // Pids come padded with blanks.
        std::string pid = line.substr(0, sp), call = line.substr(line.find_first_not_of(' ', sp));
        if (call.find("<unfinished ...>") != std::string::npos) {
            started[pid] = call;
            continue;
        }
        // The stored first half is joined to what follows "resumed>", which gives one line that
        // the code below can read like an undivided call.
        if (call.starts_with("<... ")) {
            call = started[pid] + call.substr(call.find("resumed>") + 8);
            started.erase(pid);
        }
        // strace pads the result of a resumed call to a column: ")          = 0".
        if (std::size_t r = call.rfind(" = "); r != std::string::npos) {
            // Leaves one blank between the bracket and the equals sign, as the search for ") = "
            // needs. With four blanks, the bracket is at 0 and r at 4, so three characters are
            // erased.
            std::size_t close = call.find_last_not_of(' ', r);
            if (close != std::string::npos && call[close] == ')')
                call.erase(close + 1, r - close - 1);
        }
        std::size_t eq = call.rfind(") = ");
        if (eq == std::string::npos || call.compare(eq + 4, 1, "-") == 0)
            continue; // failed calls change nothing
        std::string name = call.substr(0, call.find('('));
        std::size_t at = name.size();
        if (name == "openat") {
            // Reading the name also moves `at` behind it, so the flags start there.
            std::string path = quoted(call, at);
            std::string flags = call.substr(at, call.find(')', at) - at);
            // The name comes from the returned descriptor, so it is spelled as in the later writes
            // and syncs, which are matched by path. The argument of openat may be spelled
            // otherwise.
            std::string real = fd_path(call, eq);
            if (flags.find("O_CREAT") != std::string::npos && !exists.contains(real)) {
                ops.push_back({Op::create, real});
                exists.insert(real);
            }
            if (flags.find("O_TRUNC") != std::string::npos)
                ops.push_back({Op::truncate, real, {}, {}, 0});
            appending[real] = flags.find("O_APPEND") != std::string::npos;
            position[real] = 0;
        } else if (name == "write" || name == "pwrite64") {
            std::string path = fd_path(call, at);
            std::size_t q = call.find('"');
            std::size_t qend = call.find("\", ", q + 1);
            std::string bytes = decode_hex(call.substr(q + 1, qend - q - 1));
            if (name == "pwrite64") {
                // The offset is the last argument. In "..., 276, 552) = 276" the text after the
                // last comma before the result starts with 552, and stoull stops at the bracket.
                std::uint64_t off = std::stoull(call.substr(call.rfind(", ", eq) + 2));
                ops.push_back({Op::write, path, {}, bytes, off});
            } else if (appending[path]) {
                ops.push_back({Op::append, path, {}, bytes});
            } else {
                // A plain write goes to the descriptor's current offset, which is kept here: two
                // writes of 100 bytes after an open land at 0 and 100.
                ops.push_back({Op::write, path, {}, bytes, position[path]});
                position[path] += bytes.size();
            }
        } else if (name == "ftruncate") {
            std::string path = fd_path(call, at);
            ops.push_back(
                {Op::truncate, path, {}, {}, std::stoull(call.substr(call.rfind(", ", eq) + 2))});
        } else if (name == "fsync" || name == "fdatasync") {
            std::string path = fd_path(call, at);
            ops.push_back({Op::sync, path, {}, {}, 0, platform::dir_exists(path)});
        } else if (name == "unlink" || name == "unlinkat") {
            std::string path = quoted(call, at);
            ops.push_back({Op::remove, path});
            exists.erase(path);
        } else if (name.starts_with("rename")) {
            // The two declarators are evaluated from left to right, so the first quoted string is
            // the old name and the second the new one.
            std::string from = quoted(call, at), to = quoted(call, at);
            ops.push_back({Op::rename, from, to});
            exists.erase(from);
            exists.insert(to);
        }
    }
    return ops;
}

using Disk = std::map<std::string, std::string>; // name -> bytes

// The disk after a cut before op `cut`: names and contents follow inodes, each of which
// keeps its synced writes and a random prefix of the others; each folder keeps its synced
// namespace changes and a random prefix of the others.
Disk crashed(const Disk &before, const std::vector<Op> &ops, std::size_t cut, std::mt19937 &r) {
    // Inodes: the files there before, and one per create.
    std::map<std::string, int> inode_of; // name -> inode, in the full run
    std::vector<std::string> initial;
    for (const auto &[name, bytes] : before) {
        inode_of[name] = static_cast<int>(initial.size());
        initial.push_back(bytes);
    }
    int inodes = static_cast<int>(initial.size());
    // -1 marks an operation on a name with no known inode; such entries are left out of the final
    // disk.
    std::vector<int> op_inode(cut, -1);
    std::map<int, std::vector<std::size_t>> data_ops;       // inode -> ops
    std::map<std::string, std::vector<std::size_t>> ns_ops; // folder -> ops
    std::map<int, std::size_t> synced_data;                 // inode -> ops before its last sync
    std::map<std::string, std::size_t> synced_ns;
    // The first pass runs the names forward as the live system saw them, to find which inode each
    // call touched. Data is filed by inode, so what was written under a temporary name still
    // belongs to the file after its rename.
    for (std::size_t i = 0; i < cut; ++i) {
        const Op &op = ops[i];
        if (op.kind == Op::create) {
            inode_of[op.path] = inodes++;
            op_inode[i] = inode_of[op.path];
            ns_ops[parent_folder(op.path)].push_back(i);
        } else if (op.kind == Op::remove) {
            op_inode[i] = inode_of.count(op.path) ? inode_of[op.path] : -1;
            inode_of.erase(op.path);
            ns_ops[parent_folder(op.path)].push_back(i);
        } else if (op.kind == Op::rename) {
            op_inode[i] = inode_of.count(op.path) ? inode_of[op.path] : -1;
            inode_of.erase(op.path);
            inode_of[op.to] = op_inode[i];
            ns_ops[parent_folder(op.to)].push_back(i);
        } else if (op.kind == Op::sync && op.folder) {
            // A sync covers what is listed for the folder so far. After three creates, a sync and
            // a fourth create, 3 is noted and the cut keeps three or four of them.
            synced_ns[op.path] = ns_ops[op.path].size();
        } else if (op.kind == Op::sync) {
            if (inode_of.count(op.path))
                synced_data[inode_of[op.path]] = data_ops[inode_of[op.path]].size();
        } else if (inode_of.count(op.path)) {
            op_inode[i] = inode_of[op.path];
            data_ops[op_inode[i]].push_back(i);
        }
    }
    std::vector<std::string> content = initial;
    content.resize(static_cast<std::size_t>(inodes));
    for (auto &[inode, list] : data_ops) {
        // An inode that was not synced gets 0 here, so it may keep none of its writes. The
        // distribution includes both ends, so all of them may survive too.
        std::size_t keep = synced_data[inode];
        keep += std::uniform_int_distribution<std::size_t>(0, list.size() - keep)(r);
        std::string &c = content[static_cast<std::size_t>(inode)];
        for (std::size_t k = 0; k < keep; ++k) {
            const Op &op = ops[list[k]];
            if (op.kind == Op::truncate) {
                c.resize(op.at);
            } else {
                std::uint64_t at = op.kind == Op::append ? c.size() : op.at;
                // Growing the string fills any gap before the offset with zero bytes, as a hole in
                // a file reads.
                if (c.size() < at + op.bytes.size())
                    c.resize(at + op.bytes.size());
                c.replace(at, op.bytes.size(), op.bytes);
            }
        }
    }
    std::map<std::string, int> names;
    // Numbers the files in the same map order as the first loop did, so a name here points to its
    // own bytes in `content`.
    int first = 0;
    for (const auto &[name, bytes] : before)
        names[name] = first++;
    // Names are drawn separately from data and for one folder at a time. A file can thus exist
    // with its writes missing, or a rename in one folder survive while a later delete in another
    // does not.
    for (auto &[folder, list] : ns_ops) {
        std::size_t keep = synced_ns[folder];
        keep += std::uniform_int_distribution<std::size_t>(0, list.size() - keep)(r);
        for (std::size_t k = 0; k < keep; ++k) {
            const Op &op = ops[list[k]];
            if (op.kind == Op::create)
                names[op.path] = op_inode[list[k]];
            else if (op.kind == Op::remove)
                names.erase(op.path);
            else if (names.count(op.path)) {
                names[op.to] = names[op.path];
                names.erase(op.path);
            }
        }
    }
    Disk disk;
    for (const auto &[name, inode] : names)
        if (inode >= 0)
            disk[name] = content[static_cast<std::size_t>(inode)];
    return disk;
}

// The filler has 150 to 549 letters, so texts differ in length as well as in letter and MSGID: i =
// 31 gives 403 % 400 = 3 and a length of 153. surviving() builds the same text again to compare
// with the stored one.
std::string message_text(int i) {
    return "\x01MSGID: 1:1/1 " + std::to_string(i) + "\r" +
           std::string(150 + i * 13 % 400, static_cast<char>('a' + i % 26)) + "\r";
}

// A message whose number divides by 3 has no AREA line and so is netmail; the others are echomail.
// One packet therefore writes to both message areas.
std::string packet_of(int first, int count) {
    std::string p = raw_header({});
    for (int i = first; i < first + count; ++i) {
        RawMessage m;
        m.subj = "m" + std::to_string(i);
        m.text = (i % 3 ? "AREA:FIDO.CHAT\r" : "") + message_text(i);
        p += raw_message(m);
    }
    return p + packet_end;
}

// The messages of the disk's packets and those stored whole (header and its text as sent).
std::set<std::string> surviving(const Disk &disk, const MailSystem &sys) {
    std::set<std::string> found;
    for (const auto &[name, bytes] : disk) {
        if (!name.starts_with(sys.settings.inbound) || !name.ends_with(".pkt"))
            continue;
        // Reading starts behind the packet header and ends at the first result other than 0, so
        // messages before that point still count.
        mail::PacketStream s{bytes, mail::packet_header_size, false};
        mail::PackedMessage m;
        while (mail::read_packed_message(s, mail::packet_buffer_max, false, m) == 0)
            found.insert(m.subj);
    }
    for (std::uint16_t area : {1, 2}) {
        auto h = disk.find(msgbase::header_file_name(sys.settings.message_path, area));
        auto t = disk.find(msgbase::text_file_name(sys.settings.message_path, area));
        if (h == disk.end() || t == disk.end())
            continue;
        // The bound admits whole records; a header cut short at the end of the file is not
        // counted.
        for (std::size_t at = 0; at + msgbase::header_record_size <= h->second.size();
             at += msgbase::header_record_size) {
            auto head = msgbase::header_decode(
                reinterpret_cast<const unsigned char *>(h->second.data()) + at);
            int i = std::atoi(head.subj.c_str() + 1);
            // The stored text ends with a zero byte that is part of its length, and it lacks the
            // AREA line, which message_text() does not produce either. A header whose text did not
            // reach the disk fails the comparison.
            std::string want = message_text(i) + '\0';
            if (head.text_length == want.size() &&
                t->second.compare(head.text_offset, want.size(), want) == 0)
                found.insert(head.subj);
        }
    }
    return found;
}

TEST(CrashReplay, an_import_cut_anywhere_keeps_every_message_in_its_packet_or_whole) {
    MailSystem sys;
    if (!strace_works(sys.root))
        GTEST_SKIP() << "strace cannot trace here";
    std::string config = write_trace_config(sys);
    ASSERT_TRUE(
        platform::write_whole_file(sys.settings.inbound + "00000001.pkt", packet_of(0, 40)));
    ASSERT_TRUE(
        platform::write_whole_file(sys.settings.inbound + "00000002.pkt", packet_of(40, 40)));
    // The snapshot must be taken before the traced run, which changes these folders. It is the
    // state from which crashed() replays.
    Disk before;
    for (const std::string &d : {sys.settings.inbound, sys.settings.message_path})
        for (const auto &e : platform::dir_search(d + "*"))
            before[d + e.name] = platform::read_whole_file(d + e.name).value_or("");
    auto ops = parse_ops(traced(sys, config, "import", true));
    // If the trace were not understood, the list would be empty and the trials would test nothing
    // but the untouched disk.
    ASSERT_GT(ops.size(), 20u);

    ASSERT_EQ(sys.headers(1).size() + sys.headers(2).size(), 80u);
    std::mt19937 random(1989);
    for (int trial = 0; trial < 400; ++trial) {
        // Both ends are possible: 0 leaves the disk untouched, and ops.size() cuts after the last
        // call, when unsynced changes can still be lost.
        std::size_t cut = std::uniform_int_distribution<std::size_t>(0, ops.size())(random);
        Disk disk = crashed(before, ops, cut, random);
        auto found = surviving(disk, sys);
        for (int i = 0; i < 80; ++i)
            ASSERT_TRUE(found.contains("m" + std::to_string(i)))
                << "message " << i << " lost by a cut before call " << cut << " of " << ops.size();
    }
}

} // namespace
