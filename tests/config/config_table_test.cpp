// The keyword table as brevutil config shows it: the defaults of its rows, and a value of
// each kind of row read and shown back.
#include "config/config.h"
#include "config/config_dump.h"
#include "config/config_forms.h"
#include "platform/output.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ConfigTable, an_unset_configuration_shows_the_defaults_of_the_rows) {
    // The whole texts are compared, so a row left out, moved or given another default in one of
    // the two fails here.
    EXPECT_EQ(app::describe_configuration(app::Configuration{}),
              app::config_forms::describe_defaults());
}

TEST(ConfigTable, each_kind_of_row_shows_what_it_read) {
    platform::output_sink() = platform::silent_output_sink();
    struct Case {
        const char *text, *shown;
    };
    // The newline in front of each expected text ties it to the start of a line. The rows show the
    // value as stored, not as typed: DUPES stops at 1000000, LINES rises to 257, the drive letter
    // becomes a capital, and "~`" turns into an escape and a newline, shown as \x1b\x0a. The bare
    // PACKEDUSER adds no entry.
    const Case cases[] = {
        {"PACKEDUSER Joe Sysop\nPACKEDUSER\nPACKEDUSER Ann\n",
         "\nPACKEDUSER Joe Sysop\nPACKEDUSER Ann\n"},
        {"NOCHECK\n", "\nNOCHECK on\n"},
        {"CHARSET CP866\n", "\nCHARSET CP866\n"},
        {"DUPES 99999999\n", "\nDUPES 1000000\n"},
        {"LINES 12\n", "\nLINES 257\n"},
        {"SWAPDRIVE d\n", "\nSWAPDRIVE D\n"},
        {"AFTERHEADER ~`\n", "\nAFTERHEADER \\x1b\\x0a\n"},
        {"ADDRESS 2:250/1.7@fidonet\n", "\nADDRESS 2:250/1.7@fidonet\n"},
        {"FKEY 3 ls -l\n", "\nFKEY 3 ls -l\n"},
        {"ORIGIN Home\n", "\nORIGIN Home\n"},
    };
    for (const Case &c : cases) {
        app::Configuration conf;
        ASSERT_EQ(app::parse_configuration(std::string("ALIAS Joe\n") + c.text, "", conf),
                  app::config_ok)
            << c.text;
        EXPECT_NE(app::describe_configuration(conf).find(c.shown), std::string::npos)
            << c.text << app::describe_configuration(conf);
    }
    // Puts the shared sink back for later tests.
    platform::output_sink() = platform::standard_output_sink();
}

} // namespace
