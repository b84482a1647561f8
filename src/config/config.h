// The configuration file: keyword lines, an optional APPLICATION ... ENDAPP block, and the
// settings and lists they fill. Loading needs no screen, so brevutil reads the file the
// same way the reader does.
#pragma once

#include "msgbase/net_address.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

using msgbase::NetAddress;

inline constexpr const char *default_config_name = "Brevora.CFG";
// A line is read in pieces of at most this many characters.
inline constexpr std::size_t config_line_piece = 255;
inline constexpr int function_key_slots = 10;

// One member per keyword. Texts marked "copy" are empty until their keyword is given.
struct Settings {
    std::uint16_t user_number = 0; // USERNUMBER
    std::string msgareas = "MSGAREAS.MRB";
    std::uint16_t start = 0;       // START, 0 or 1..4095
    std::uint16_t total_areas = 0; // TOTALAREAS
    bool notrack = false;
    std::uint16_t lines = 10240; // LINES, at least 257
    std::string nodelist;        // NODELIST, a directory prefix
    bool no_nodelist = false;
    bool nodelist_check = true; // cleared by NOCHECK
    std::string inbound;        // INBOUND, a directory prefix
    std::string outbound;
    std::uint8_t domail = 0;
    std::uint16_t netboard = 0; // NETBOARD, 0..4095
    std::uint16_t badarea = 0;  // BADAREA: where the import keeps mail no area takes, 0 = none
    std::uint16_t altboard = 0;
    std::string template_command; // TEMPLATE, copy
    std::string export_name = "TEMP";
    std::string flsearch; // copy
    std::string charset;  // CHARSET, copy: the set of texts without a CHRS line
    // AREACHARSET N SET, one line per area: that area's set in place of CHARSET.
    std::vector<std::pair<std::uint16_t, std::string>> area_charsets;
    std::string editor;      // copy
    std::string ansi_editor; // copy
    std::string text_editor; // copy
    std::string wrap;        // copy
    std::string spawn_view;  // copy
    bool make_info = false;
    bool swap = false;
    bool use_ems = false;
    char swap_drive = 'C';
    std::string swap_file = "BrevSwap.$#$";
    std::uint16_t attributes = 0x0181; // Private, Kill/Sent, Local
    std::uint16_t compress = 2048;     // COMPRESS, at least 1024
    std::uint32_t dupes = 0;           // DUPES: echo MSGIDs remembered, 0 = off
    std::string log_file;              // LOGFILE, copy: the mail passes' lines with times
    bool use_default = false;
    bool no_point = false; // NO*PT
    bool no_intl = false;
    bool random_origin = false; // RANDOMORIGIN: any of an area's ORIGINS.BBS lines
    std::string tagline_file;   // TAGLINES: a random line of it in echo messages
    bool no_seen_by = false;    // NOSEENBY: exported echomail gets no SEEN-BY and PATH lines
    std::string before_quote;   // copy
    std::string after_before;   // copy
    std::string after_quote;    // copy
    std::uint8_t page_length = 66;
    std::uint8_t top_margin = 6;
    std::uint8_t bottom_margin = 6;
    std::uint8_t left_margin = 6;
    std::uint8_t text_width = 68;
    std::string before_header; // printer strings: "~" is ESC, "`" a line feed
    std::string after_header;
    std::string after_text;
    std::string after_printing = "\f";
    std::uint16_t vmode = 0;
    std::uint16_t height = 0; // 0: detected at start-up
    std::uint16_t width = 0;
    bool no_mouse = false;
    bool no_sync = false; // NOSYNC: files are not synced to disk before a source is given up
    bool no_hilite = false;
    bool bell = false;
    std::uint8_t skip_deleted = 0;
    std::uint8_t text_color = 11;
    std::uint8_t text_back = 0;
    std::uint8_t head_color = 3;
    std::uint8_t head_back = 0;
    std::uint8_t stat_color = 0;
    std::uint8_t stat_back = 3;
    std::uint8_t kludge_fore = 2;
    std::uint8_t kludge_back = 0;
    std::uint8_t quote_fore = 9;
    std::uint8_t quote_back = 0;
    std::uint8_t tear_fore = 1;
    std::uint8_t tear_back = 0;
    std::uint8_t orig_fore = 6;
    std::uint8_t orig_back = 0;

    // PACKEDUSER lines: who may change the Packed bit; nobody unless named.
    std::vector<std::string> packed_users;
    // PKTPASSWORD lines: the packet password of a link (at most 8 characters).
    std::vector<std::pair<msgbase::NetAddress, std::string>> packet_passwords;
};

// Everything one reading of the file gives.
struct Configuration {
    Settings settings;
    std::vector<std::string> user_names;   // the first is the user's own name
    std::vector<NetAddress> own_addresses; // in file order
    std::vector<std::string> message_paths;
    // Slot 1 is index 0; an empty text is an empty slot.
    std::array<std::string, function_key_slots> function_key_commands;
    std::string default_origin; // ORIGIN, at most 58 characters
};

// Results of loading; the loader has reported the failure already.
enum ConfigResult : int {
    config_ok = 0,
    config_cannot_open = -1,           // " Can't open ctl file "
    config_application_not_found = -2, // also an empty file
};

// The file name and application name from the command line (arguments after the
// program name): none, a file, or a file and an application; further ones are ignored.
struct ConfigRequest {
    std::string file = default_config_name;
    std::string application;
};
[[nodiscard]] ConfigRequest config_request_from_arguments(const std::vector<std::string> &args);

// Where the file is read from: a name holding a directory part is used as it is (its
// letter case resolved); a bare name is looked for in the current directory, along PATH
// and then in ~/.config/brevora/. Empty when nothing is found.
[[nodiscard]] std::string find_config_file(const std::string &name);

// Finds, reads and parses the configuration. An empty file name means "Brevora.CFG".
// Writes the parsing progress lines on the output road; reports the two failures through
// msgbase::report_error (no wait: the caller decides).
[[nodiscard]] int load_configuration(const std::string &file, const std::string &application,
                                     Configuration &out);

// Makes CHARSET the set of texts without a CHRS line (code page 437 when it is unknown),
// and each AREACHARSET the set of its area's (an unknown set leaves the area at CHARSET).
void apply_default_charset(const Settings &s);

// Parses the bytes of a configuration file as read in text mode. Used by
// load_configuration, the tests and the fuzzer.
[[nodiscard]] int parse_configuration(std::string_view text, const std::string &application,
                                      Configuration &out);

// How many entries each list takes: from the HEIGHT given so far.
[[nodiscard]] std::size_t config_list_limit(std::uint16_t height);

} // namespace app
