// The real programs in a terminal: brevutil compiles a nodelist into the demo base, and
// brevora looks a node up from the reader (Alt-N) and from the header editor (F6), then
// renames a node with the nodelist editor; a nodelist recompiled while brevora runs is the
// one looked up and edited.
#include "nodelist/node_record.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char *const demo_nodelist = ";S Demo nodelist\r\n"
                                  "Zone,2,Europe,Brussels,Zone_Coord,32-2-555-0000,9600,CM\r\n"
                                  "Host,250,Demo_Host,Stockholm,Anna_Berg,46-8-555-0100,9600\r\n"
                                  ",1,Brevora_Demo,Stockholm,Demo_Sysop,46-8-555-0101,14400,CM\r\n"
                                  ",2,Modem_Museum,Uppsala,Carl_Dahl,46-18-555-0102,2400\r\n";

class NodelistInTerminal : public test_support::DemoTerminal {};

TEST_F(NodelistInTerminal, looks_nodes_up_and_renames_one) {
    ASSERT_TRUE(platform::write_whole_file(scratch.file("NODELIST.359"), demo_nodelist));
    const std::string out = demo + "/nodelist/";
    ASSERT_EQ(platform::run_program(bin + "/brevutil",
                                    {"nodelist", "compile", scratch.file("NODELIST.359"), out}),
              0);
    ASSERT_EQ(platform::run_program(bin + "/brevutil",
                                    {"nodelist", "users", scratch.file("NODELIST.359"), out}),
              0);

    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();

    // Alt-N: the scanner starts on the own zone and net.
    t.keys({"M-n"});
    ASSERT_TRUE(t.wait_for("Nodelist Scanner")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Complete")) << t.screen();
    EXPECT_NE(t.screen().find("2:250/1 (Brevora Demo, Stockholm)"), std::string::npos)
        << t.screen();
    t.keys({"Space"});

    // F7, the destination typed, F6: its Node Info; Escape leaves without writing.
    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    t.keys({"Enter", "Enter", "Enter", "Enter", "Enter"});
    t.keys({"C-y", "2", "Enter", "C-y", "250", "Enter", "C-y", "2", "Enter"});
    t.keys({"F6"});
    ASSERT_TRUE(t.wait_for("[D]estination or [O]rigin node?")) << t.screen();
    t.keys({"d"});
    ASSERT_TRUE(t.wait_for("2:250/2 (Modem Museum, Uppsala)")) << t.screen();
    t.keys({"Space"});
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();

    // The reader's menu, Misc, "Edit nodelist entry": the own node, its name retyped.
    t.keys({"/"});
    t.keys({"Left"});
    t.keys({"Enter"});
    t.keys({"Up", "Up", "Enter"});
    ASSERT_TRUE(t.wait_for("F10=edit F9=list ESC=abort")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Editting 2:250/1")) << t.screen();
    t.keys({"Enter", "C-y"});
    t.keys({"-l", "Renamed BBS"});
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("F10=edit F9=list ESC=abort")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    t.keys({"C-n"}); // the message's origin, listed or not
    ASSERT_TRUE(t.wait_for("Node Info")) << t.screen();
    t.keys({"Space"});
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    auto data = platform::read_whole_file(out + "QNL_DAT.BBS");
    ASSERT_TRUE(data);
    ASSERT_GE(data->size(), 3 * nodelist::node_record_size);
    // Record 2 is 2:250/1 (the zone's and the net's own records come first).
    EXPECT_EQ(data->substr(2 * nodelist::node_record_size + 7, 12), "\x0bRenamed BBS");
}

// Next week's nodelist: a new node in front of 2:250/1, which now has another name.
const char *const next_nodelist = ";S Next demo nodelist\r\n"
                                  "Zone,2,Europe,Brussels,Zone_Coord,32-2-555-0000,9600,CM\r\n"
                                  "Host,250,Demo_Host,Stockholm,Anna_Berg,46-8-555-0100,9600\r\n"
                                  ",7,Newcomer,Lund,Nils_Ny,46-46-555-0107,9600\r\n"
                                  ",1,Moved_Demo,Stockholm,Demo_Sysop,46-8-555-0101,14400\r\n";

TEST_F(NodelistInTerminal, a_nodelist_recompiled_meanwhile_is_looked_up_and_edited) {
    const std::string out = demo + "/nodelist/";
    auto compile = [&](const char *text) {
        return platform::write_whole_file(scratch.file("NODELIST.TXT"), text) &&
               platform::run_program(bin + "/brevutil", {"nodelist", "compile",
                                                         scratch.file("NODELIST.TXT"), out}) == 0;
    };
    ASSERT_TRUE(compile(demo_nodelist));
    ASSERT_TRUE(start_brevora()) << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    t.keys({"M-n"});
    ASSERT_TRUE(t.wait_for("Nodelist Scanner")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("2:250/1 (Brevora Demo, Stockholm)")) << t.screen();
    t.keys({"Space"});

    ASSERT_TRUE(compile(next_nodelist));
    t.keys({"M-n"});
    ASSERT_TRUE(t.wait_for("Nodelist Scanner")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Complete")) << t.screen();
    EXPECT_NE(t.screen().find("2:250/7 (Newcomer, Lund)"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("2:250/1 (Moved Demo, Stockholm)"), std::string::npos) << t.screen();
    t.keys({"Space"});

    // The editor opens 2:250/1 where it now is; its password shows as stars while typed.
    t.keys({"/"});
    t.keys({"Left"});
    t.keys({"Enter"});
    t.keys({"Up", "Up", "Enter"});
    ASSERT_TRUE(t.wait_for("F10=edit F9=list ESC=abort")) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Editting 2:250/1")) << t.screen();
    EXPECT_NE(t.screen().find("Moved Demo"), std::string::npos) << t.screen();
    t.keys({"Enter", "Enter", "Enter", "Enter", "C-y"});
    t.keys({"-l", "Sesame"});
    ASSERT_TRUE(t.wait_for("Pwd:    ******")) << t.screen();
    EXPECT_EQ(t.screen().find("Sesame"), std::string::npos) << t.screen();
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("F10=edit F9=list ESC=abort")) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone("Nodelist Editor")) << t.screen();
    EXPECT_TRUE(quit_from_reader()) << t.screen();

    auto data = platform::read_whole_file(out + "QNL_DAT.BBS");
    ASSERT_TRUE(data);
    ASSERT_EQ(data->size(), 4 * nodelist::node_record_size);
    // Record 3 is 2:250/1 now; record 2, the newcomer, keeps its empty password.
    EXPECT_EQ(data->substr(3 * nodelist::node_record_size + 110, 7), "\x06Sesame");
    EXPECT_EQ(data->substr(3 * nodelist::node_record_size + 7, 11), "\x0aMoved Demo");
    EXPECT_EQ((*data)[2 * nodelist::node_record_size + 110], '\0');
}

} // namespace
