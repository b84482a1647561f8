// The code page 437 glyph table against the reference list, and the way back for typed
// characters.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace platform;

namespace {

TEST(Cp437, every_byte_shows_its_reference_glyph_and_types_back) {
    std::ifstream in(BREVORA_TEST_DATA "/cp437.tsv");
    ASSERT_TRUE(in) << "missing cp437.tsv";
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        auto tab = line.find('\t');
        int byte = static_cast<int>(std::strtol(line.substr(0, tab).c_str(), nullptr, 16));
        auto cp = static_cast<char32_t>(std::strtoul(line.c_str() + tab + 3, nullptr, 16));
        EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(byte)), cp) << "byte " << byte;
        if (byte != 0) { // byte 0 shows as a blank, which types as a blank
            EXPECT_EQ(unicode_to_cp437(cp), byte) << "byte " << byte;
        }
    }
    EXPECT_EQ(unicode_to_cp437(U'€'), std::nullopt);
}

TEST(Cp437, converts_screen_bytes_to_utf8) {
    EXPECT_EQ(cp437_to_utf8("\xc9\xcd\xbb a\x82"), "╔═╗ aé");
}

} // namespace
