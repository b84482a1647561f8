// Configuration lines: argument forms, clamps, lists, the application block and bad input.
#include "config/config.h"
#include "config/console.h"
#include "msgbase/charset.h"
#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

// The functions installed by Capture capture nothing themselves, so they leave their text in these
// two strings, where the tests read it.
std::string captured_out;
std::string captured_error;

// Takes over the program's output and error reports for the length of one test. The destructor
// puts things back, which also happens when an ASSERT leaves the test early.
struct Capture {
    Capture() {
        // The strings outlive the object, so text from the test before has to be dropped first.
        captured_out.clear();
        captured_error.clear();
        platform::output_sink() = platform::OutputSink{
            nullptr,
            [](void *, platform::OutputStream s, std::string_view t) {
                // Text for the other stream is dropped, so an exact comparison with captured_out
                // sees standard output alone.
                if (s == platform::OutputStream::out)
                    captured_out += t;
            },
            [](void *, platform::OutputStream) { return platform::ProgressLines::kept; }};
        msgbase::reporter().error = [](void *, std::string_view t) { captured_error += t; };
    }
    ~Capture() {
        platform::output_sink() = platform::standard_output_sink();
        msgbase::reporter() = msgbase::console_reporter();
        // The out-of-memory test lowers this limit, and the tests after it must not inherit that.
        platform::set_allocation_limit(0);
    }
};

// Reads a text that is expected to succeed into a fresh configuration. It uses EXPECT because
// ASSERT can only leave a function that returns nothing; after a failure the caller goes on with
// what was read.
app::Configuration parse(const std::string &text, const std::string &application = "") {
    app::Configuration c;
    EXPECT_EQ(app::parse_configuration(text, application, c), app::config_ok) << text;
    return c;
}

TEST(ConfigNumbers, wrap_to_their_width_and_clamp) {
    Capture capture;
    struct Case {
        const char *line;
        // A pointer to the member lets one table cover many 16-bit settings; the settings of 8
        // bits need a table of their own below.
        std::uint16_t app::Settings::*field;
        unsigned want;
    };
    using S = app::Settings;
    const Case cases[] = {
        {"LINES 100", &S::lines, 257},
        {"LINES 257", &S::lines, 257},
        {"LINES -1", &S::lines, 65535},
        {"LINES 70000", &S::lines, 70000 % 65536},
        {"LINES abc", &S::lines, 257},
        {"COMPRESS 10", &S::compress, 1024},
        {"COMPRESS 4096", &S::compress, 4096},
        {"START 5000", &S::start, 0},
        {"START 0", &S::start, 0},
        {"START 4095", &S::start, 4095},
        {"START -1", &S::start, 0},
        {"NETBOARD 4096", &S::netboard, 0},
        {"NETBOARD 4095", &S::netboard, 4095},
        {"ALTBOARD 70000", &S::altboard, 0},
        {"USERNUMBER   +12x", &S::user_number, 12},
        {"USERNUMBER -", &S::user_number, 0},
        {"USERNUMBER 99999999999999999999999", &S::user_number, 65535},
        {"ATTRIBUTES 65536", &S::attributes, 0},
        {"HEIGHT\t50", &S::height, 0},
        {"height 50", &S::height, 50},
        {"USERNUMBER", &S::user_number, 0},
    };
    for (const auto &c : cases) {
        app::Configuration conf = parse(std::string(c.line) + "\n");
        EXPECT_EQ(conf.settings.*(c.field), c.want) << c.line;
    }
}

TEST(ConfigNumbers, eight_bit_settings_keep_the_low_byte) {
    Capture capture;
    struct Case {
        const char *line;
        std::uint8_t app::Settings::*field;
        unsigned want;
    };
    using S = app::Settings;
    // What stays is the remainder by 256: 261 gives 5, 256 gives 0 and -1 gives 255.
    const Case cases[] = {
        {"DOMAIL 261", &S::domail, 5},          {"PAGELENGTH -1", &S::page_length, 255},
        {"TEXTCOLOR 14", &S::text_color, 14},   {"ORIGBACK 256", &S::orig_back, 0},
        {"SKIPDELETED 1", &S::skip_deleted, 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(std::string(c.line) + "\n").settings.*(c.field), c.want) << c.line;
}

TEST(ConfigText, forms_cut_strip_and_translate) {
    Capture capture;
    app::Configuration c = parse("ORIGIN    " + std::string(70, 'o') +
                                 "\n"
                                 "EDITOR   vi -n\n"
                                 "MSGAREAS  " +
                                 std::string(120, 'm') +
                                 "\n"
                                 "BEFOREHEADER ~E`\n"
                                 "AFTERTEXT ~~\n"
                                 "INBOUND  in/\r\n"
                                 "swapdrive d\n"
                                 "NO*PT\n"
                                 "NOCHECK yes please\n");
    // The blanks in front are gone before the cut to 58, so they take no room from the text.
    EXPECT_EQ(c.default_origin, std::string(58, 'o'));
    // One blank separates keyword and value. EDITOR keeps those after it, so three blanks in the
    // line leave two in the value.
    EXPECT_EQ(c.settings.editor, "  vi -n");
    // The blank that is kept counts towards the length: 1 and 96 letters make the limit of 97.
    EXPECT_EQ(c.settings.msgareas, " " + std::string(96, 'm'));
    // "~" stands for escape and "`" for a newline. The expected text is in two literals because an
    // E right after \x1b would be read as another hexadecimal digit.
    EXPECT_EQ(c.settings.before_header, "\x1b"
                                        "E\n");
    EXPECT_EQ(c.settings.after_text, "\x1b\x1b");
    // No line above sets this one, so it shows the default, a form feed.
    EXPECT_EQ(c.settings.after_printing, "\f");
    EXPECT_EQ(c.settings.inbound, "in/");
    EXPECT_EQ(c.settings.swap_drive, 'D');
    EXPECT_TRUE(c.settings.no_point);
    // The keyword alone switches the check off; the words after it are not looked at.
    EXPECT_FALSE(c.settings.nodelist_check);
}

TEST(ConfigText, a_keyword_given_again_replaces_the_value) {
    Capture capture;
    app::Configuration c = parse("EDITOR one\nEDITOR two\nORIGIN a\nORIGIN b\n");
    // Single settings take the last value given, unlike ALIAS or ADDRESS lines, which add to a
    // list.
    EXPECT_EQ(c.settings.editor, "two");
    EXPECT_EQ(c.default_origin, "b");
}

TEST(ConfigAddress, pieces_missing_from_the_right_are_zero) {
    Capture capture;
    struct Case {
        const char *arg;
        app::NetAddress want;
    };
    // This reader takes what it can where the strict form would refuse. The domain is read only
    // behind a point, so "1:234/5@fidonet" loses it, and it is cut to 19 characters. Numbers wrap
    // to 16 bits: -1 gives 65535 and 70000 gives 4464. Letters in place of a number give 0.
    const Case cases[] = {
        {"1:234/5", {1, 234, 5, 0, ""}},
        {"2:250/1.7@fidonet", {2, 250, 1, 7, "fidonet"}},
        {"1:234/5@fidonet", {1, 234, 5, 0, ""}},
        {"1:234/5.0@", {1, 234, 5, 0, ""}},
        {"  3:4/5.6@a-very-long-domain-name-cut", {3, 4, 5, 6, "a-very-long-domain-"}},
        {"7", {7, 0, 0, 0, ""}},
        {"", {0, 0, 0, 0, ""}},
        {"x:-1/70000.y@", {0, 65535, 70000 - 65536, 0, ""}},
    };
    for (const auto &c : cases) {
        app::Configuration conf = parse(std::string("ADDRESS ") + c.arg + "\n");
        // Even an empty argument adds an address, made of zeros. The size has to be certain before
        // the first element is read.
        ASSERT_EQ(conf.own_addresses.size(), 1u) << c.arg;
        const app::NetAddress &a = conf.own_addresses[0];
        EXPECT_EQ(a.zone, c.want.zone) << c.arg;
        EXPECT_EQ(a.net, c.want.net) << c.arg;
        EXPECT_EQ(a.node, c.want.node) << c.arg;
        EXPECT_EQ(a.point, c.want.point) << c.arg;
        EXPECT_EQ(a.domain, c.want.domain) << c.arg;
    }
}

TEST(ConfigLists, names_and_paths_are_unique_ignoring_case) {
    Capture capture;
    app::Configuration c = parse("ALIAS Joe Bloggs\nalias JOE BLOGGS\nALIAS\nALIAS   Sysop\n"
                                 "PATH /bbs/\nPATH /BBS/\nPATH\nPATH \n"
                                 "ALIAS " +
                                 std::string(40, 'n') + "\n");
    // The first spelling stays when a name comes again in other letters. The bare ALIAS adds
    // nothing, and 40 letters are cut to 35.
    EXPECT_EQ(c.user_names,
              (std::vector<std::string>{"Joe Bloggs", "Sysop", std::string(35, 'n')}));
    // The two PATH lines without a folder leave one empty entry between them, where a bare ALIAS
    // leaves none.
    EXPECT_EQ(c.message_paths, (std::vector<std::string>{"/bbs/", ""}));
}

TEST(ConfigLists, the_limit_follows_the_height_given_so_far) {
    Capture capture;
    // Writes n different names, addresses and paths, so that none is dropped as a duplicate and
    // the limit alone decides how many stay.
    auto aliases = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "ALIAS name" + std::to_string(i) + "\nADDRESS 1:1/" + std::to_string(i) +
                 "\nPATH p" + std::to_string(i) + "/\n";
        return s;
    };
    struct Case {
        std::string head;
        std::size_t want;
        int given = 60;
    };
    // The limit is the height less 2, but not below 23: 50 gives 48, while 20 or no height at all
    // gives 23. Height 258 allows 256, so all 60 stay. The last row needs 300 entries to get past
    // its limit of 268.
    const Case cases[] = {
        {"", 23},
        {"HEIGHT 20\n", 23},
        {"HEIGHT 50\n", 48},
        {"HEIGHT 258\n", 60}, // on 8 bits the limit wrapped to 0
        {"HEIGHT 270\n", 268, 300},
    };
    for (const auto &c : cases) {
        app::Configuration conf = parse(c.head + aliases(c.given));
        EXPECT_EQ(conf.user_names.size(), c.want) << c.head;
        EXPECT_EQ(conf.own_addresses.size(), c.want) << c.head;
        EXPECT_EQ(conf.message_paths.size(), c.want) << c.head;
    }
    // The first ten names fit under the limit of 23. After HEIGHT the same ten come again and are
    // dropped as duplicates, then new ones fill the list up to 48.
    EXPECT_EQ(parse(aliases(10) + "HEIGHT 50\n" + aliases(60)).user_names.size(), 48u);
}

TEST(ConfigLists, out_of_memory_skips_the_line_and_reading_goes_on) {
    Capture capture;
    // With so low a limit the lists and the function key text cannot get their memory, while a
    // number such as USERNUMBER is still stored.
    platform::set_allocation_limit(1);
    app::Configuration c = parse("ALIAS Joe\nADDRESS 1:2/3\nPATH /x/\nFKEY 1 ls\nUSERNUMBER 4\n");
    EXPECT_TRUE(c.user_names.empty());
    EXPECT_TRUE(c.own_addresses.empty());
    EXPECT_TRUE(c.message_paths.empty());
    // The key keeps its empty text, and the output compared below has no message for it.
    EXPECT_EQ(c.function_key_commands[0], "");
    EXPECT_EQ(c.settings.user_number, 4);
    // The whole output is compared, so there is one message for each of the three lists, in the
    // order of the lines.
    EXPECT_EQ(captured_out, "\nOOM for aliases\n\nOOM for addresses\n\nOOM for paths\n");
}

TEST(ConfigFunctionKeys, slots_one_to_ten_with_text) {
    Capture capture;
    // The second FKEY 1 replaces the first. Slots 0 and 11 and the slot "x" store nothing, and
    // neither do keys without a text. For key 10 the blanks in front are dropped and the one at
    // the end is kept.
    app::Configuration c = parse("FKEY 1 first\nFKEY 1 second\nFKEY 0 zero\nFKEY 11 eleven\n"
                                 "FKEY 10    dir *.* \nFKEY 3\nFKEY 4   \nFKEY\nFKEY x text\n"
                                 "FKEY 2" +
                                 std::string(300, 'c') + "\n");
    std::array<std::string, 10> want{};
    want[0] = "second";
    // A piece holds 255 characters and "FKEY 2" takes 6 of them, which leaves 249. No blank is
    // needed between the number and the text.
    want[1] = std::string(249, 'c'); // the rest of the line is a piece of its own
    want[9] = "dir *.* ";
    EXPECT_EQ(c.function_key_commands, want);
}

TEST(ConfigFunctionKeys, all_slots_start_empty_on_each_reading) {
    Capture capture;
    app::Configuration c;
    c.function_key_commands[4] = "stale";
    // Called directly, because the parse helper would start from a fresh configuration and the
    // stale text would never be there.
    ASSERT_EQ(app::parse_configuration("FKEY 1 x\n", "", c), app::config_ok);
    EXPECT_EQ(c.function_key_commands[4], "");
}

TEST(ConfigLines, long_lines_are_read_in_pieces_of_255) {
    Capture capture;
    // The second piece of the long line is a keyword line of its own.
    app::Configuration c = parse(std::string(255, 'x') + "ALIAS Piece\n" + "ALIAS " +
                                 std::string(249, 'y') + "ALIAS Third\n");
    EXPECT_EQ(c.user_names, (std::vector<std::string>{"Piece", std::string(35, 'y'), "Third"}));
}

TEST(ConfigLines, binary_bytes_and_odd_endings) {
    Capture capture;
    // The s suffix keeps the zero bytes, at which a plain C string would end. A zero byte ends its
    // line's text: the name becomes "Jo", and the line that starts with one is empty. Blanks
    // before a keyword and a carriage return at the end are dropped, bytes above 127 stay in
    // names, and the last line needs no newline.
    std::string text = "ALIAS Jo\0hn\n"s
                       "\0ALIAS Lost\n"
                       "\xff\xfe\x01 \x80\n"
                       "ALIAS \xe9l\xe8ve\n"
                       "  USERNUMBER 7\r\n"
                       "TOTALAREAS\r\n"
                       "; ALIAS Comment\n"
                       "\n"
                       "ALIAS Last"s;
    app::Configuration c = parse(text);
    EXPECT_EQ(c.user_names, (std::vector<std::string>{"Jo", "\xe9l\xe8ve", "Last"}));
    EXPECT_EQ(c.settings.user_number, 7);
    // TOTALAREAS without a number counts as 0 and still prints its message, the only output of the
    // whole reading.
    EXPECT_EQ(captured_out, "\nTracking LMRs for 0 areas");
}

TEST(ConfigApplication, block_selection) {
    Capture capture;
    // The second APPLICATION block has no ENDAPP, so it also shows that the end of the file closes
    // a block.
    const std::string file = "ALIAS Outside\n"
                             "APPLICATION  point\n"
                             "ALIAS Point\n"
                             "ENDAPP\n"
                             "ALIAS After\n"
                             "application Bbs\n"
                             "ALIAS Bbs\n";
    struct Case {
        const char *application;
        std::vector<std::string> want;
    };
    // Without a name, reading takes the lines before the first block and that block, then stops at
    // ENDAPP, so "After" is left out. With a name, lines outside the block are not used, and the
    // name matches in any case.
    const Case cases[] = {
        {"", {"Outside", "Point"}},
        {"POINT", {"Point"}},
        {"bbs", {"Bbs"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parse(file, c.application).user_names, c.want) << c.application;
}

TEST(ConfigApplication, not_matched_or_empty_is_a_failure) {
    Capture capture;
    struct Case {
        const char *text;
        const char *application;
    };
    // Success needs at least one line that is used, and comments do not count. A block that is
    // found but has nothing in it fails like one that is not found, even with an ALIAS in front of
    // it. A tab after APPLICATION keeps the block from being found.
    const Case cases[] = {
        {"", ""},
        {"; only\n;comments\n", ""},
        {"ALIAS Joe\n", "other"},
        {"ALIAS Joe\nAPPLICATION other\n", "other"},
        {"APPLICATION other\n; nothing\n", "other"},
        {"APPLICATION\tother\nALIAS x\n", "other"},
    };
    for (const auto &c : cases) {
        // Cleared for each row, so the comparison below also shows that the message comes exactly
        // once.
        captured_error.clear();
        app::Configuration conf;
        EXPECT_EQ(app::parse_configuration(c.text, c.application, conf),
                  app::config_application_not_found)
            << c.text;
        EXPECT_EQ(captured_error, " APPLICATION statement not matched or empty file ");
    }
}

TEST(ConfigArguments, file_then_application_then_ignored) {
    struct Case {
        std::vector<std::string> args;
        const char *file;
        const char *application;
    };
    // A missing file name falls back to Brevora.CFG and a missing application to the empty text,
    // which asks for no particular block. The third argument has no effect.
    const Case cases[] = {
        {{}, "Brevora.CFG", ""},
        {{"my.cfg"}, "my.cfg", ""},
        {{"my.cfg", "point", "extra"}, "my.cfg", "point"},
    };
    for (const auto &c : cases) {
        app::ConfigRequest r = app::config_request_from_arguments(c.args);
        EXPECT_EQ(r.file, c.file);
        EXPECT_EQ(r.application, c.application);
    }
}

} // namespace

TEST(ConfigCharset, names_the_set_of_texts_without_a_chrs_line) {
    Capture capture;
    test_support::TempDir dir("config");
    struct Case {
        const char *line;
        const char *want;
    };
    // The order matters: the file without CHARSET is loaded right after one that set UTF-8, so it
    // passes only if loading goes back to CP437 and does not keep the last set. An unknown name
    // ends at CP437 as well.
    for (auto c : {Case{"CHARSET cp866\n", "CP866"}, Case{"CHARSET UTF-8\n", "UTF-8"},
                   Case{"", "CP437"}, Case{"CHARSET Klingon\n", "CP437"}}) {
        ASSERT_TRUE(platform::write_whole_file(dir.file("Brevora.CFG"),
                                               std::string("USERNUMBER 1\n") + c.line));
        app::Configuration config;
        ASSERT_EQ(app::load_configuration(dir.file("Brevora.CFG"), "", config), app::config_ok);
        EXPECT_EQ(msgbase::default_charset().name, c.want) << c.line;
    }
    // The default set belongs to the program, not to the configuration, and would otherwise stay
    // as the last load left it.
    msgbase::set_default_charset(platform::cp437_charset());
}

// One line per area; a later line for an area replaces its earlier one, and lines the
// reader cannot use leave the area at CHARSET.
TEST(ConfigCharset, areacharset_gives_an_area_its_own_set) {
    Capture capture;
    test_support::TempDir dir("config");
    ASSERT_TRUE(platform::write_whole_file(dir.file("Brevora.CFG"),
                                           "USERNUMBER 1\nCHARSET KOI8-R\n"
                                           "AREACHARSET 3 CP437\nAREACHARSET 3 cp866\n"
                                           "AREACHARSET 7 UTF-8\nAREACHARSET 8 Klingon\n"
                                           "AREACHARSET 0 CP866\nAREACHARSET 9\n"));
    app::Configuration config;
    ASSERT_EQ(app::load_configuration(dir.file("Brevora.CFG"), "", config), app::config_ok);
    struct Case {
        std::uint16_t area;
        const char *want;
    };
    // Area 8 has a line with an unknown set, area 9 a line without a set, and area 1 no line. They
    // all end at the KOI8-R that CHARSET names, and so does area 0.
    for (auto c : {Case{3, "CP866"}, Case{7, "UTF-8"}, Case{8, "KOI8-R"}, Case{9, "KOI8-R"},
                   Case{0, "KOI8-R"}, Case{1, "KOI8-R"}})
        EXPECT_EQ(msgbase::area_charset(c.area).name, c.want) << c.area;
    using Entry = std::pair<std::uint16_t, std::string>;
    // The settings keep the names as typed, with one entry for area 3 holding its later value.
    // "Klingon" is stored too, although looking up area 8 falls back. The lines for area 0 and for
    // area 9 leave no entry.
    EXPECT_EQ(config.settings.area_charsets,
              (std::vector<Entry>{{3, "cp866"}, {7, "UTF-8"}, {8, "Klingon"}}));
    // Loading filled a table shared by the program, so the sets of these areas are taken out again
    // before other tests look one up.
    msgbase::clear_area_charsets();
    msgbase::set_default_charset(platform::cp437_charset());
}
