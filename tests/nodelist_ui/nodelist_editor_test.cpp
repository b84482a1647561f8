// The nodelist editor: a node found through the index, its record changed in place and
// only the bytes of the changed fields written.
#include "nodelist_ui/nodelist_editor.h"

#include "nodelist/node_record.h"
#include "nodelist_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace nodelist_test;

using NodelistEditor = NodelistFixture;

std::string data_file(const test_support::TempDir &dir) {
    return platform::read_whole_file(dir.file("QNL_DAT.BBS")).value_or("");
}

// The offsets where two files differ.
std::vector<std::size_t> changed_bytes(const std::string &a, const std::string &b) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            at.push_back(i);
    return at;
}

// The address form starts on the current address, 2:201/1, record 4; Enter goes on to
// the name field of the record form, Ctrl-Y blanks it.
const std::vector<int> to_name_field{ui::key_f10, ui::key_enter, 25};

TEST_F(NodelistEditor, a_new_name_changes_only_the_name_bytes_of_that_record) {
    std::string before = data_file(dir);
    drive(to_name_field + typed("Renamed") + std::vector<int>{ui::key_f10, ui::key_escape});
    nodelist::edit_nodelist(session);
    std::string after = data_file(dir);
    auto changed = changed_bytes(before, after);
    ASSERT_FALSE(changed.empty());
    for (std::size_t at : changed) {
        EXPECT_GE(at, 4 * 125 + 7);
        EXPECT_LE(at, 4 * 125 + 27);
    }
    // The old name was longer: its last characters stay behind the new length.
    EXPECT_EQ(after[4 * 125 + 7], 7);
    EXPECT_EQ(after.substr(4 * 125 + 8, 7), "Renamed");
    EXPECT_EQ(after.substr(4 * 125 + 15, 6), before.substr(4 * 125 + 15, 6));
    EXPECT_NE(screen_at(0).find(" F10=edit F9=list ESC=abort"), std::string::npos);
    EXPECT_NE(screen_at(3).find("Editting 2:201/1"), std::string::npos) << screen_at(3);
    EXPECT_EQ(ui::top_window(), nullptr);

    drive({' '});
    EXPECT_EQ(nodelist::show_node_info(session, nodelist::NodeQuery{2, 201, 1}), 0);
    EXPECT_NE(screen_at(0).find("2:201/1 (Renamed, Gavle)"), std::string::npos) << screen_at(0);
}

// The nodelist recompiled by another program: the editor finds the node in the new files,
// and one recompiled while its form is open gets the typed fields where it now is.
TEST_F(NodelistEditor, finds_and_writes_the_node_where_a_recompiled_nodelist_has_it) {
    recompile_outside(next_nodelist);
    drive({ui::key_f10, ui::key_escape, ui::key_escape});
    nodelist::edit_nodelist(session);
    EXPECT_NE(screen_at(1).find("Moved Board"), std::string::npos) << screen_at(1);

    recompile_outside(small_nodelist); // the node back at record 4, the index at 3
    const std::vector<int> keys =
        to_name_field + typed("Renamed") + std::vector<int>{ui::key_f10, ui::key_escape};
    static std::size_t next;
    static const std::vector<int> *feed;
    static test_support::TempDir *folder;
    next = 0;
    feed = &keys;
    folder = &dir;
    platform::headless::set_idle_hook([] {
        if (next == feed->size() - 2) { // F10 about to be pressed
            auto c = nodelist::compile_nodelist_text(next_nodelist, {});
            std::string error;
            (void)nodelist::replace_files(
                folder->path(), {{"QNL_IDX.BBS", c.index}, {"QNL_DAT.BBS", c.data}}, error);
        }
        if (next < feed->size())
            platform::headless::push_key((*feed)[next++]);
    });
    nodelist::edit_nodelist(session);
    platform::headless::set_idle_hook(nullptr);
    std::string after = data_file(dir);
    ASSERT_EQ(after.size(), 4u * 125);
    EXPECT_EQ(after.substr(3 * 125 + 7, 8), "\x07Renamed");
    EXPECT_EQ(after.substr(2 * 125 + 7, 9), "\x08Newcomer");
    EXPECT_EQ(index.count, 4u);
}

TEST_F(NodelistEditor, a_password_typed_shows_one_star_per_character) {
    const std::vector<int> to_password{ui::key_f10,   ui::key_enter, ui::key_enter,
                                       ui::key_enter, ui::key_enter, 25};
    drive(to_password + typed("NEW PW") + std::vector<int>{ui::key_f10, ui::key_escape});
    nodelist::edit_nodelist(session);
    const std::string &typing = screen_at(to_password.size() + 3); // after "NEW"
    EXPECT_NE(typing.find("Pwd:    ***     "), std::string::npos) << typing;
    const std::string &typed_all = screen_at(to_password.size() + 6);
    EXPECT_NE(typed_all.find("Pwd:    ******  "), std::string::npos) << typed_all;
    EXPECT_EQ(typed_all.find("NEW"), std::string::npos) << typed_all;
    EXPECT_EQ(data_file(dir).substr(4 * 125 + 110, 7), "\x06NEW PW");
}

TEST_F(NodelistEditor, escape_in_the_record_form_writes_nothing) {
    std::string before = data_file(dir);
    drive(to_name_field + typed("Gone") + std::vector<int>{ui::key_escape, ui::key_escape});
    nodelist::edit_nodelist(session);
    EXPECT_EQ(data_file(dir), before);
}

TEST_F(NodelistEditor, the_password_shows_masked_and_stays_unless_retyped) {
    nodelist::NodeBytes b{};
    ASSERT_EQ(nodelist::read_node_bytes(dir.path(), 4, b), nodelist::NodeIo::ok);
    nodelist::put_counted_text(b, nodelist::password_field, "SECRET");
    ASSERT_EQ(nodelist::write_node_bytes(dir.path(), 4, b), nodelist::NodeIo::ok);
    std::string before = data_file(dir);
    drive({ui::key_f10, ui::key_f10, ui::key_escape});
    nodelist::edit_nodelist(session);
    EXPECT_NE(screen_at(1).find("Pwd:    ******"), std::string::npos) << screen_at(1);
    EXPECT_EQ(screen_at(1).find("SECRET"), std::string::npos);
    EXPECT_EQ(data_file(dir), before);
}

TEST_F(NodelistEditor, a_node_missing_from_the_index_cannot_be_edited) {
    // Record 9 exists in the data file, but the index is cut before it.
    index.count = 9;
    std::string before = data_file(dir);
    drive(std::vector<int>{25} + typed("3") + std::vector<int>{ui::key_down, 25} + typed("3") +
          std::vector<int>{ui::key_down, 25} + typed("1") +
          std::vector<int>{ui::key_f10, ' ', ui::key_escape});
    nodelist::edit_nodelist(session);
    EXPECT_NE(screen_at(9).find(" Can't find requested node. "), std::string::npos) << screen_at(9);
    EXPECT_EQ(data_file(dir), before);
}

TEST_F(NodelistEditor, failures_are_shown_with_their_texts) {
    session.index = nullptr;
    drive({' '});
    nodelist::edit_nodelist(session);
    EXPECT_NE(screen_at(0).find(" No nodelist available. "), std::string::npos);

    session.index = &index;
    ASSERT_TRUE(platform::file_delete(dir.file("QNL_DAT.BBS")));
    drive({ui::key_f10, ' ', ui::key_escape});
    nodelist::edit_nodelist(session);
    EXPECT_NE(screen_at(1).find(" Can't open QNL_DAT.BBS "), std::string::npos) << screen_at(1);
}

} // namespace
