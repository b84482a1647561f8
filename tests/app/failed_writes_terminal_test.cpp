// The real program in a terminal, run as a user who may not write the message base: a
// header edit that cannot be stored stays on the screen with its message, and leaving
// says that LASTREAD.BBS was not written, keeps the old file and ends with exit code 1.
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/demo_terminal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

class FailedWritesInTerminal : public test_support::DemoTerminal {};

// Lets a user other than the owner go through the folders and read and write the files. Files get
// no execute bit, while folders need it to be entered.
void open_to_everybody(const std::string &folder) {
    namespace fs = std::filesystem;
    // The iterator below yields what is inside the folder and not the folder itself, which
    // therefore needs a call of its own.
    fs::permissions(folder, fs::perms::all);
    for (const auto &e : fs::recursive_directory_iterator(folder))
        fs::permissions(e.path(), e.is_directory()
                                      ? fs::perms::all
                                      : fs::perms::owner_read | fs::perms::owner_write |
                                            fs::perms::group_read | fs::perms::group_write |
                                            fs::perms::others_read | fs::perms::others_write);
}

TEST_F(FailedWritesInTerminal, a_read_only_base_keeps_the_typed_header_and_the_old_pointers) {
    // Root is not held back by file modes, so the failures can only be had as another user, and
    // switching to one takes root.
    if (geteuid() != 0 || !platform::find_on_path("setpriv"))
        GTEST_SKIP() << "needs root and setpriv to run brevora as another user";
    const std::string base = demo + "/";
    // Comes before the two chmod calls: run after them, it would reopen whatever of theirs lies
    // under the scratch folder.
    open_to_everybody(scratch.path());
    const std::string headers = msgbase::header_file_name(base, 1);
    ASSERT_EQ(chmod(headers.c_str(), 0444), 0);
    ASSERT_EQ(chmod(demo.c_str(), 0555), 0); // nothing new in the base folder either
    // Taken before the program starts, to compare byte for byte at the end.
    const auto header_bytes = platform::read_whole_file(headers);
    const auto lastread = platform::read_whole_file(msgbase::lastread_file_name(base));
    ASSERT_TRUE(header_bytes && lastread);
    const std::string rc = scratch.file("rc");

    // The quoted program path is passed behind the script and becomes its $0, which avoids nesting
    // its quotes. The exit code goes to rc in the scratch folder, as the demo folder takes no new
    // file by now.
    ASSERT_TRUE(t.start("setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '\"$0\"; echo "
                        "$? > " +
                            rc + "' " + platform::shell_quote(bin + "/brevora"),
                        80, 25, demo) &&
                t.wait_for("[R]ead messages"))
        << t.screen();
    t.keys({"r"});
    ASSERT_TRUE(t.wait_for("of 40 in Area #1")) << t.screen();
    t.keys({"F7"});
    ASSERT_TRUE(t.wait_for("Message Header Editor")) << t.screen();
    t.keys({"C-y"});
    t.keys({"-l", "Typed Anew"});
    t.keys({"F10"});
    ASSERT_TRUE(t.wait_for("Cannot open message file...")) << t.screen();
    t.keys({"Space"});
    ASSERT_TRUE(t.wait_for_gone("Cannot open message file...")) << t.screen();
    EXPECT_NE(t.screen().find("Message Header Editor"), std::string::npos) << t.screen();
    EXPECT_NE(t.screen().find("Typed Anew"), std::string::npos) << t.screen();
    t.keys({"Escape"});
    ASSERT_TRUE(t.wait_for_gone("Message Header Editor")) << t.screen();

    t.keys({"q"});
    ASSERT_TRUE(t.wait_for("[R]ead messages")) << t.screen();
    t.keys({"q"});
    ASSERT_TRUE(t.wait_for("Can't write LASTREAD.BBS")) << t.screen();
    t.keys({"Space"});
    EXPECT_TRUE(t.wait_until_gone()) << t.screen();
    ASSERT_EQ(chmod(demo.c_str(), 0755), 0);
    EXPECT_EQ(platform::read_whole_file(headers), header_bytes);
    EXPECT_EQ(platform::read_whole_file(msgbase::lastread_file_name(base)), lastread);
    // The session closes only after sh has written rc, so a single read will do; the newline is
    // echo's.
    EXPECT_EQ(platform::read_whole_file(rc), "1\n");
}

} // namespace
