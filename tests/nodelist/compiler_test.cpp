// The nodelist compiler: lines parsed or refused with their reasons, records in the
// text's order with the keyword's type and flags, the user list and its letter index,
// and old files kept when a nodelist is refused.
#include "nodelist/compiler.h"

#include "platform/files.h"
#include "platform/process.h"
#include "small_nodelist.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace nodelist;

// Each row is one line of nodelist text with what the parser must make of it. An empty first field
// stands for an ordinary node, so the plain row begins with a comma and gives type_node.
TEST(ParseNodelistLine, reads_each_keyword_and_its_fields) {
    struct Case {
        const char *line;
        NodeType type;
        std::uint16_t number;
        const char *name;
        // True only when one whole flag field is CM. The Host row has it between two other flags
        // and still counts, while XCM in the Down row leaves it false.
        bool cm;
    };
    // The rows also carry smaller rules: underscores come out as blanks (Sweden_North gives
    // "Sweden North"), a lower-case "hold" is taken like the capitalised keywords, and the
    // carriage return ending the Host row must not get the line refused.
    const Case cases[] = {
        {"Zone,2,Europe,Brussels,Zc,-Unpublished-,9600,CM", type_zone, 2, "Europe", true},
        {"Region,20,Sweden_North,Lulea,Rc,46-1,2400", type_region, 20, "Sweden North", false},
        {"Host,201,Net_201,Kiruna,Nc,46-2,9600,XA,CM,V34\r", type_host, 201, "Net 201", true},
        {"Hub,100,A,B,C,1,300", type_hub, 100, "A", false},
        {",5,Plain,Place,Op,46-3,33600,MO", type_node, 5, "Plain", false},
        {"Pvt,6,P,Q,R,-Unpublished-,300", type_pvt, 6, "P", false},
        {"hold,7,H,Q,R,1,300", type_hold, 7, "H", false},
        {"Down,8,D,Q,R,1,300,XCM", type_down, 8, "D", false},
    };
    for (const Case &c : cases) {
        ParsedLine p = parse_nodelist_line(c.line);
        // The entry's fields are worth comparing only after a successful parse, so a refused line
        // ends the test here and prints the parser's own reason.
        ASSERT_EQ(p.kind, LineKind::entry) << c.line << ": " << p.message;
        EXPECT_EQ(p.entry.type, c.type) << c.line;
        EXPECT_EQ(p.entry.number, c.number) << c.line;
        EXPECT_EQ(p.entry.name, c.name) << c.line;
        EXPECT_EQ(p.entry.cm, c.cm) << c.line;
        EXPECT_TRUE(p.warnings.empty()) << c.line;
    }
    // Covers the fields the table leaves out. The sysop's underscore becomes a blank as in system
    // names, and the phone stays text with its dashes.
    ParsedLine p = parse_nodelist_line(",5,N,Gavle,Bo_Ek,46-26-555,14400");
    EXPECT_EQ(p.entry.place, "Gavle");
    EXPECT_EQ(p.entry.sysop, "Bo Ek");
    EXPECT_EQ(p.entry.phone, "46-26-555");
    EXPECT_EQ(p.entry.baud, 14400);
}

// A line that gives no entry is either skipped in silence or refused with a message. A lone
// carriage return and a lone 0x1a, the DOS end-of-file mark, belong to the silent kind, so the
// usual tail of a DOS text is not reported as a bad line.
TEST(ParseNodelistLine, refuses_malformed_lines_and_skips_comments) {
    struct Case {
        std::string line;
        const char *why; // empty: skipped
    };
    // The refused rows sit just outside a limit: six fields where seven are needed, 70000 where a
    // 16-bit number ends at 65535, zone 0, and a line of 26 + 150 = 176 characters against the
    // limit of 157.
    const Case cases[] = {
        {";S comment", ""},
        {"", ""},
        {"\r", ""},
        {"\x1a", ""},
        {",5,Name,Place,Op,46-3", "missing fields"},
        {"Boss,5,Name,Place,Op,46-3,300", "unknown keyword \"Boss\""},
        {",x5,Name,Place,Op,46-3,300", "bad number"},
        {",70000,Name,Place,Op,46-3,300", "bad number"},
        {"Zone,0,Name,Place,Op,46-3,300", "zone 0"},
        {",5,Name,Place,Op,46-3,fast", "bad baud rate"},
        {",5,Name,Place,Op,46-3,300," + std::string(150, 'X'), "line longer than 157"},
    };
    for (const Case &c : cases) {
        ParsedLine p = parse_nodelist_line(c.line);
        if (*c.why == '\0') {
            EXPECT_EQ(p.kind, LineKind::skip) << c.line;
            continue;
        }
        EXPECT_EQ(p.kind, LineKind::error) << c.line;
        // rfind with position 0 matches only at the start, so this is a "starts with" test.
        // Details after the reason, such as the count of fields found, are left to the compile
        // tests below.
        EXPECT_EQ(p.message.rfind(c.why, 0), 0u) << c.line << ": " << p.message;
    }
}

// The name has 29 characters and the record holds 20, counted after underscores became blanks. Too
// long a text costs only its tail: the line still gives an entry, and the loss is reported in
// warnings instead of message.
TEST(ParseNodelistLine, cuts_texts_longer_than_the_record_with_a_warning) {
    ParsedLine p = parse_nodelist_line(",5,A_system_name_of_thirty_chars,P,O,1,300");
    ASSERT_EQ(p.kind, LineKind::entry);
    EXPECT_EQ(p.entry.name, "A system name of thi");
    ASSERT_EQ(p.warnings.size(), 1u);
    EXPECT_EQ(p.warnings[0], "system name cut to 20 characters");
}

TEST(CompileNodelist, writes_each_net_before_its_nodes_with_types_and_flags) {
    auto c = compile_nodelist_text(nodelist_test::small_nodelist, {});
    // The comment line counts neither as a node nor as skipped, which leaves ten entries. The size
    // checks must come before the loop below, since it reads ten records from both buffers without
    // looking at their ends.
    ASSERT_EQ(c.skipped, 0);
    ASSERT_EQ(c.nodes, 10u);
    ASSERT_EQ(c.index.size(), 10u * index_record_size);
    ASSERT_EQ(c.data.size(), 10u * node_record_size);
    struct Want {
        std::uint16_t zone, net, node;
        std::uint8_t type;
        std::uint16_t flags;
    };
    // Records keep the order of the text, so hub 100 stands before node 1. A Zone or Region line
    // opens a net of its own number as node 0, which is why the plain node after Zone 3 becomes
    // 3:3/1 without a Host line. Flags join the keyword's bit with the CM bit, while Pvt shows
    // only in the type.
    const Want want[] = {
        {2, 2, 0, type_zone, node_zc | node_cm},
        {2, 20, 0, type_region, node_rc},
        {2, 201, 0, type_host, node_host | node_cm},
        {2, 201, 100, type_hub, node_hub},
        {2, 201, 1, type_node, node_cm},
        {2, 201, 2, type_pvt, 0},
        {2, 202, 0, type_host, node_host},
        {2, 202, 7, type_node, 0},
        {3, 3, 0, type_zone, node_zc},
        {3, 3, 1, type_node, 0},
    };
    // index_record reads from a NodelistIndex, so the compiled bytes are copied into one by hand.
    // This keeps the test to the compiler's output, with no file written or loaded.
    NodelistIndex index;
    index.count = 10;
    index.records = std::make_unique<char[]>(c.index.size());
    std::copy(c.index.begin(), c.index.end(), index.records.get());
    for (std::uint32_t i = 0; i < 10; ++i) {
        const Want &w = want[i];
        IndexRecord r = index_record(index, i);
        EXPECT_EQ(r.zone, w.zone) << i;
        EXPECT_EQ(r.net, w.net) << i;
        EXPECT_EQ(r.node, w.node) << i;
        NodeBytes b{};
        // Record i of the data must describe the same node as record i of the index, because a
        // lookup takes the position it found in the index and reads the data there. The loop
        // therefore compares both with the same row.
        std::copy_n(c.data.begin() + i * node_record_size, node_record_size, b.begin());
        NodeRecord n = node_decode(b);
        EXPECT_EQ(n.zone, w.zone) << i;
        EXPECT_EQ(n.net, w.net) << i;
        EXPECT_EQ(n.node, w.node) << i;
        EXPECT_EQ(n.type, w.type) << i;
        EXPECT_EQ(n.flags, w.flags) << i;
    }
}

TEST(CompileNodelist, numbers_its_refusals_and_checks_the_zone) {
    const char *text = "Zone,2,Z,P,O,1,300\r\n"
                       "Host,5,N,P,O,1,300\r\n"
                       ";comment\r\n"
                       "Boss,6,N,P,O,1,300\r\n"
                       "Zone,3,Z,P,O,1,300\r\n";
    auto c = compile_nodelist_text(text, CompileOptions{2});
    EXPECT_EQ(c.skipped, 2);
    ASSERT_EQ(c.messages.size(), 2u);
    EXPECT_EQ(c.messages[0], "line 4: unknown keyword \"Boss\", skipped");
    EXPECT_EQ(c.messages[1], "line 5: zone 3 in a nodelist of zone 2, skipped");

    // A segment of one zone needs the zone; its nodes need their net.
    const char *segment = ",1,N,P,O,1,300\r\nHost,5,N,P,O,1,300\r\n,1,N,P,O,1,300\r\n";
    // A Host line gives a net but no zone, so without the option all three lines are refused, not
    // just the first.
    c = compile_nodelist_text(segment, {});
    ASSERT_EQ(c.messages.size(), 3u);
    EXPECT_EQ(c.messages[0], "line 1: entry before the first Zone line, skipped");
    // With zone 4 supplied, only the node ahead of the Host line has no place. The Host and the
    // node after it remain as 4:5/0 and 4:5/1.
    c = compile_nodelist_text(segment, CompileOptions{4});
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0], "line 1: node before its Host or Region line, skipped");
    EXPECT_EQ(c.nodes, 2u);
}

// A weekly nodelist holds lines this program cannot use; each is skipped with its line
// number and the rest is compiled, and nothing is filed under a zone or net it is not in.
TEST(CompileNodelist, skips_odd_lines_and_what_would_be_misfiled_after_them) {
    const std::string text = "Zone,2,Z,P,O,1,300\r\n" // 1
                             "Host,5,N,P,O,1,300\r\n" // 2
                             ",1,N,P,O,1,300," +
                             std::string(150, 'X') +
                             "\r\n"                    // 3 too long
                             " ,2,N,P,O,1,300\r\n"     // 4 leading blank
                             "Point,1,N,P,O,1,300\r\n" // 5
                             ",3,N,P,O,1,300\r\n"      // 6 kept: 2:5/3
                             "Boss,2:5/3\r\n"          // 7
                             ",1,Pt,P,O,1,300\r\n"     // 8 a point
                             "Host,6,N,P,O,1,fast\r\n" // 9 bad Host
                             ",1,N,P,O,1,300\r\n"      // 10 not 2:5/1
                             "Host,7,N,P,O,1,300\r\n"  // 11 kept
                             ",3,N,P,O,1,300\r\n"      // 12 kept: 2:7/3
                             ",3,Again,P,O,1,300\r\n"  // 13 duplicate
                             "Host,5,N,P,O,1,300\r\n"  // 14 duplicate net
                             ",4,N,P,O,1,300\r\n"      // 15 kept: 2:5/4
                             "Zone,9,Z,P,O,1,300,BAD" +
                             std::string(150, 'X') +
                             "\r\n"                   // 16
                             "Host,1,N,P,O,1,300\r\n" // 17 zone lost
                             ",1,N,P,O,1,300\r\n";    // 18
    auto c = compile_nodelist_text(text, {});
    const std::vector<std::string> want_messages = {
        "line 3: line longer than 157 characters, skipped",
        "line 4: unknown keyword \" \", skipped",
        "line 5: unknown keyword \"Point\", skipped",
        "line 7: missing fields: 2 of at least 7, skipped",
        "line 8: in the net of skipped line 7, skipped",
        "line 9: bad baud rate \"fast\", skipped",
        "line 10: in the net of skipped line 9, skipped",
        "line 13: duplicate of line 12, skipped",
        "line 14: duplicate of line 2, skipped",
        "line 16: line longer than 157 characters, skipped",
        "line 17: in the zone of skipped line 16, skipped",
        "line 18: in the zone of skipped line 16, skipped",
    };
    EXPECT_EQ(c.messages, want_messages);
    EXPECT_EQ(c.skipped, 12);
    struct Want {
        std::uint16_t zone, net, node;
    };
    const Want want[] = {{2, 2, 0}, {2, 5, 0}, {2, 5, 3}, {2, 7, 0}, {2, 7, 3}, {2, 5, 4}};
    ASSERT_EQ(c.nodes, std::size(want));
    NodelistIndex index;
    index.count = c.nodes;
    index.records = std::make_unique<char[]>(c.index.size());
    std::copy(c.index.begin(), c.index.end(), index.records.get());
    for (std::uint32_t i = 0; i < c.nodes; ++i) {
        IndexRecord r = index_record(index, i);
        EXPECT_EQ(r.zone, want[i].zone) << i;
        EXPECT_EQ(r.net, want[i].net) << i;
        EXPECT_EQ(r.node, want[i].node) << i;
    }
}

TEST(CompileNodelist, warns_when_the_first_line_gives_a_wrong_crc) {
    EXPECT_EQ(nodelist_crc("123456789"), 0x31c3); // the usual check value of this CRC
    // The CRC covers the text after the first line, line ends included. It is worked out from this
    // body alone, before any tail is added.
    const std::string body = "Zone,2,Z,P,O,1,300\r\n,1,N,P,O,1,300\r\n";
    const std::string crc = std::to_string(nodelist_crc(body));
    struct Case {
        std::string first_line;
        std::string tail;    // after the body
        std::string warning; // empty: none
    };
    // The second row ends the text with 0x1a and expects no warning, so that mark stays out of the
    // CRC. The last row shows that a colon and a number at the end of a comment are not enough to
    // be read as a CRC.
    const Case cases[] = {
        {";A Friday, January 1, 2027 -- Day number 001 : " + crc, "", ""},
        {";A Friday, January 1, 2027 -- Day number 001 : " + crc, "\x1a", ""},
        {";A Friday, January 1, 2027 -- Day number 001 : 1", "",
         "line 1: CRC 1 given, the text has " + crc},
        {";S no CRC here : 1", "", ""},
    };
    for (const Case &k : cases) {
        auto c = compile_nodelist_text(k.first_line + "\r\n" + body + k.tail, {});
        std::vector<std::string> want;
        if (!k.warning.empty())
            want.push_back(k.warning);
        EXPECT_EQ(c.messages, want) << k.first_line;
        // A wrong CRC is only reported; both nodes are compiled in each case.
        EXPECT_EQ(c.nodes, 2u);
    }
}

TEST(BuildUserList, sorts_by_name_and_indexes_where_each_letter_starts) {
    auto c = compile_nodelist_text(nodelist_test::small_nodelist, {});
    UserList u = build_user_list(c.users);
    ASSERT_EQ(u.index.size(), 26u * 4);
    // Each letter has a four-byte offset, low byte first. The two low bytes are enough here, as
    // the ten short lines stay far below 65536 bytes. The casts to unsigned char keep bytes from
    // 0x80 up from turning negative before they are joined.
    auto offset = [&u](char letter) {
        std::size_t k = static_cast<std::size_t>(letter - 'A') * 4;
        return static_cast<std::size_t>(static_cast<unsigned char>(u.index[k]) |
                                        static_cast<unsigned char>(u.index[k + 1]) << 8);
    };
    // The name is padded to 40 columns and one blank follows, so the address begins at column 41:
    // 10 characters of name and 31 blanks here.
    EXPECT_EQ(u.list.substr(0, 48), std::string("Berg, Anna") + std::string(31, ' ') + "2:20/0\r");
    EXPECT_EQ(u.list.substr(offset('E'), 7), "Ek, Bo ");
    EXPECT_EQ(u.list.compare(offset('E') + 41, 7, "2:201/1"), 0);
    EXPECT_EQ(u.list.substr(offset('F'), 5), "Falk,");
    // No name starts with G: its entry is where the H names start.
    EXPECT_EQ(offset('G'), offset('H'));
    EXPECT_EQ(u.list.substr(offset('H'), 5), "Holm,");
    // With no name from Z on, the entry is the end of the list, so a search starting there finds
    // nothing left to read.
    EXPECT_EQ(offset('Z'), u.list.size());
    std::string previous;
    // The step relies on each line ending in a newline: find then gives its position, and one more
    // is the next line or the end of the list. Without a final newline, npos + 1 would wrap to 0
    // and start over.
    for (std::size_t at = 0; at < u.list.size(); at = u.list.find('\n', at) + 1) {
        std::string name = u.list.substr(at, 40);
        EXPECT_LE(previous, name);
        previous = name;
    }
}

TEST(BrevutilNodelist, odd_lines_are_skipped_and_a_nodelist_without_nodes_keeps_the_old_index) {
    test_support::TempDir dir("nlcompile");
    ASSERT_TRUE(platform::write_whole_file(dir.file("good.txt"), nodelist_test::small_nodelist));
    ASSERT_TRUE(platform::write_whole_file(
        dir.file("odd.txt"), std::string(nodelist_test::small_nodelist) + ",9,Too,Few,Fields\r\n"));
    ASSERT_TRUE(platform::write_whole_file(dir.file("empty.txt"), ";S nothing\r\nBoss,2:5/1\r\n"));
    // Runs the real program inside the temporary folder, with HOME there too, so the user's own
    // settings play no part. Each run overwrites out and err, so they must be read before the next
    // one.
    auto brevutil = [&dir](const std::string &args) {
        return platform::run_command(
            "cd " + platform::shell_quote(dir.path()) +
            " && HOME=" + platform::shell_quote(dir.path()) + " " +
            platform::shell_quote(std::string(BREVORA_BIN_DIR) + "/brevutil") + " nodelist " +
            args + " >out 2>err </dev/null");
    };
    ASSERT_EQ(brevutil("compile good.txt ."), 0);
    EXPECT_EQ(platform::read_whole_file(dir.file("out")), "10 nodes\n");
    ASSERT_EQ(brevutil("users good.txt ."), 0);
    auto index = platform::read_whole_file(dir.file("QNL_IDX.BBS"));
    auto data = platform::read_whole_file(dir.file("QNL_DAT.BBS"));
    ASSERT_TRUE(index && data);
    // Ten records of seven bytes. These contents are the reference for the later runs.
    EXPECT_EQ(index->size(), 70u);
    EXPECT_TRUE(platform::file_exists(dir.file("FidoUser.IDX")));

    // A bad line is skipped with a warning and its own exit code; the rest is written.
    ASSERT_TRUE(platform::write_whole_file(dir.file("QNL_IDX.BBS"), "old"));
    EXPECT_EQ(brevutil("compile odd.txt ."), 4);
    EXPECT_NE(platform::read_whole_file(dir.file("err"))
                  ->find("odd.txt: line 12: missing fields: 5 of at least 7, skipped"),
              std::string::npos);
    EXPECT_EQ(platform::read_whole_file(dir.file("out")),
              "10 nodes, 1 warnings, 1 lines skipped\n");
    EXPECT_EQ(platform::read_whole_file(dir.file("QNL_IDX.BBS")), index);
    EXPECT_EQ(platform::read_whole_file(dir.file("QNL_DAT.BBS")), data);

    // Nothing usable: the index in use stays.
    EXPECT_EQ(brevutil("compile empty.txt ."), 1);
    EXPECT_EQ(platform::read_whole_file(dir.file("QNL_IDX.BBS")), index);
    EXPECT_EQ(platform::read_whole_file(dir.file("QNL_DAT.BBS")), data);
    // A refused compile must not leave its temporary file behind either.
    EXPECT_FALSE(platform::file_exists(dir.file("QNL_IDX.BBS.new")));
    EXPECT_EQ(brevutil("compile"), 2);

    EXPECT_EQ(brevutil("compile good.txt missing"), 1);
    EXPECT_EQ(platform::read_whole_file(dir.file("err")),
              "brevutil nodelist: no folder missing/\n");
}

} // namespace
