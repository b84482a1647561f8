// Finding a file area's directory by the message area's name.
#include "tools/file_area.h"

#include "msgbase/reporter.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tools;

namespace {

// At namespace scope so that the reporter's lambdas, which capture nothing, can reach it.
std::vector<std::string> shown;

// Swaps the global reporter for the lifetime of the object. The member initializer copies the old
// one before the constructor body changes it, and the destructor puts it back even when an
// assertion ends the test early.
struct RecordingReporter {
    msgbase::Reporter saved = msgbase::reporter();
    RecordingReporter() {
        shown.clear();
        msgbase::reporter().error = [](void *, std::string_view t) { shown.emplace_back(t); };
        // Waiting does nothing here, so a reported error cannot hold up the test.
        msgbase::reporter().wait = [](void *) {};
    }
    ~RecordingReporter() {
        msgbase::reporter() = saved;
    }
};

std::string write_list(const std::string &text) {
    const std::string name = test_support::scratch_dir("flsearch") + "FILES.BBS";
    EXPECT_TRUE(platform::write_whole_file(name, text));
    return name;
}

} // namespace

TEST(FindFileArea, matches_the_third_word_with_underscores_as_blanks) {
    RecordingReporter rec;
    const std::string list = write_list("; comment\n"
                                        "\n"
                                        "/bbs/upload 0 Uploads\n"
                                        "/bbs/files/ 1 File_announce more words\n"
                                        "dos\\dir\\ 2 Dos_area\n");
    // "File_announce" is read as "File announce" and compared ignoring case; the words after it
    // play no part. A directory without a final separator gets a slash, while one ending in a
    // backslash stays as written.
    EXPECT_EQ(find_file_area(list, "file ANNOUNCE"), "/bbs/files/");
    EXPECT_EQ(find_file_area(list, "Uploads"), "/bbs/upload/");
    EXPECT_EQ(find_file_area(list, "Dos area"), "dos\\dir\\");
    EXPECT_EQ(find_file_area(list, "comment"), std::nullopt);
    // The failed search for "comment" gave no result but also no message: an area that is not in
    // the list is not an error.
    EXPECT_TRUE(shown.empty());
}

TEST(FindFileArea, reports_a_missing_setting_or_file) {
    RecordingReporter rec;
    EXPECT_EQ(find_file_area("", "x"), std::nullopt);
    EXPECT_EQ(find_file_area("/nonexistent-dir/FILES.BBS", "x"), std::nullopt);
    EXPECT_EQ(shown,
              (std::vector<std::string>{" FLSEARCH not defined ", " Can't open flsearch file "}));
}
