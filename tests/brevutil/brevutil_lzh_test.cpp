// The built brevutil's lzh command on the published vectors, through real pipes and files.
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using platform::shell_quote;

// Feeds files to the built brevutil's lzh command by shell redirection and compares the bytes that
// come back. Stored pairs of text and compressed stream check the raw compress and decompress
// forms in both directions, while pack and unpack are checked against each other. Every test gets
// a scratch folder of its own, removed afterwards.
class BrevutilLzh : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = test_support::scratch_dir("lzh");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override {
        std::error_code ignored;
        // With an error code passed in, a failed removal is ignored instead of thrown out of
        // TearDown.
        std::filesystem::remove_all(dir_, ignored);
    }
    // Runs "brevutil lzh ARGS < in > out"; the exit code.
    int lzh(const std::string &args, const std::string &in, const std::string &out) {
        std::string brevutil = std::string(BREVORA_BIN_DIR) + "/brevutil";
        // The shell empties the output file before brevutil starts, so in and out must be
        // different files.
        return platform::run_command(shell_quote(brevutil) + " lzh " + args + " < " +
                                     shell_quote(in) + " > " + shell_quote(out));
    }
    std::string vector(const std::string &name) {
        return std::string(BREVORA_TEST_DATA) + "/lzhuf/" + name;
    }
    std::string contents(const std::string &path) {
        // The marker keeps a file that was never written from passing for an empty one.
        return platform::read_whole_file(path).value_or("<missing>");
    }
    std::string dir_;
};

const char *const names[] = {"msg_1024",    "msg_4097",     "repeat_2049",
                             "blanks_4096", "random_65000", "tail_2049"};

TEST_F(BrevutilLzh, raw_streams_match_the_vectors_both_ways) {
    for (const char *name : names) {
        std::string txt = vector(std::string(name) + ".txt");
        std::string lzh_file = vector(std::string(name) + ".lzh");
        ASSERT_EQ(lzh("compress", txt, dir_ + "out"), 0) << name;
        // Compared inside EXPECT_TRUE, so that a mismatch does not print whole binary streams.
        EXPECT_TRUE(contents(dir_ + "out") == contents(lzh_file)) << name;
        // The raw stream is given without its length, so decompress has to be told the size of the
        // text.
        std::string size = std::to_string(contents(txt).size());
        ASSERT_EQ(lzh("decompress " + size, lzh_file, dir_ + "out"), 0) << name;
        EXPECT_TRUE(contents(dir_ + "out") == contents(txt)) << name;
    }
}

TEST_F(BrevutilLzh, pack_then_unpack_gives_the_text_back) {
    for (const char *name : names) {
        std::string txt = vector(std::string(name) + ".txt");
        ASSERT_EQ(lzh("pack", txt, dir_ + "out"), 0) << name;
        std::string packed = contents(dir_ + "out");
        // The packed form begins with the text's size in decimal and a CR: for a text of 1024
        // bytes, "1024" and the CR make a head of five bytes.
        std::string head = std::to_string(contents(txt).size()) + "\r";
        EXPECT_EQ(packed.substr(0, head.size()), head) << name;
        // Unpacks to a second file, because "out" is now the input.
        ASSERT_EQ(lzh("unpack", dir_ + "out", dir_ + "again"), 0) << name;
        EXPECT_TRUE(contents(dir_ + "again") == contents(txt)) << name;
    }
}

TEST_F(BrevutilLzh, refuses_short_texts_and_bad_arguments) {
    // With 1023 bytes the text is too short for pack. The same letters carry no leading size, so
    // unpack refuses them too.
    ASSERT_TRUE(platform::write_whole_file(dir_ + "in", std::string(1023, 'a')));
    EXPECT_NE(lzh("pack", dir_ + "in", dir_ + "out"), 0);
    EXPECT_NE(lzh("unpack", dir_ + "in", dir_ + "out"), 0);
    // The size is left out here and is not a number in the next call; the last call names a
    // command that lzh does not have.
    EXPECT_NE(lzh("decompress", dir_ + "in", dir_ + "out"), 0);
    EXPECT_NE(lzh("decompress x12", dir_ + "in", dir_ + "out"), 0);
    EXPECT_NE(lzh("squash", dir_ + "in", dir_ + "out"), 0);
}

} // namespace
