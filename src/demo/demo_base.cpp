// The files around the demo messages: configuration, area table, origins, a compiled
// nodelist and user list, a file area with its list, the help file and the user's
// last-read pointers. Paths are relative, so the setup works wherever it is started.
#include "demo/demo_base.h"

#include "config/help_location.h"
#include "demo/demo_messages.h"
#include "msgbase/lastread.h"
#include "msgbase/message_base.h"
#include "nodelist/compiler.h"
#include "nodelist/node_record.h"
#include "platform/files.h"

#include <cstdio>
#include <string_view>
#include <vector>

namespace app {

namespace {

using demo::demo_alias;

// Passed to lastread_create as the size of the pointer table. It repeats the TOTALAREAS 50 line in
// config_text, so change the two together.
constexpr std::uint16_t total_areas = 50;

// There is no APPLICATION line, so parse_configuration reads this text only when it is given an
// empty application name; with a name it would skip to the end and report no match. A ';' marks a
// comment only as the first character of a line, and the keyword ends at the first blank: "FKEY 1
// less MSGAREAS.MRB" gives FKEY and "1 less MSGAREAS.MRB". Keep lines below the reader's piece
// length, as the rest of a longer one, even of a comment, is read as a line of its own.
const char *const config_text =
    "; Brevora demo configuration: one keyword a line, a blank, its value; \";\" starts a\n"
    "; comment. Every folder is relative to this directory, so start brevora here.\n"
    "; brevora.cfg(5) describes every keyword; brevutil config --check finds slips.\n"
    ";\n"
    "; Your name as it stands on your messages (the first ALIAS)...\n"
    "ALIAS Demo Sysop\n"
    "; ...and an alias, used in areas whose line in MSGAREAS.MRB names it.\n"
    "ALIAS Dee Mo\n"
    "; Your record in LASTREAD.BBS, where the last-read pointers are kept.\n"
    "USERNUMBER 1\n"
    "; Your addresses; an area's line in MSGAREAS.MRB says which one it uses.\n"
    "ADDRESS 2:250/1.0@fidonet\n"
    "ADDRESS 2:250/1.7@fidonet\n"
    "; The origin line text under your echo messages.\n"
    "ORIGIN The Brevora demo board\n"
    "; The message base folder: MSGAREAS.MRB, MDATA.nnn, MTEXT.nnn, LASTREAD.BBS.\n"
    "PATH ./\n"
    "; The area opened at start.\n"
    "START 1\n"
    "; Last-read pointers are kept for areas 1 to 50.\n"
    "TOTALAREAS 50\n"
    "; The netmail area: imported netmail and net replies go there.\n"
    "NETBOARD 2\n"
    "; The compiled nodelist (brevutil nodelist compile NODELIST.nnn nodelist/).\n"
    "NODELIST ./nodelist/\n"
    "; Where the mailer leaves packets, and where exported mail is written for it.\n"
    "INBOUND ./inbound/\n"
    "OUTBOUND ./outbound/\n"
    "; The file list the file-area lookup searches.\n"
    "FLSEARCH FILES.BBS\n"
    "; The default file name of a message export.\n"
    "EXPORTNAME DEMO.TXT\n"
    "; Texts longer than this many bytes are stored compressed in CompOK areas.\n"
    "COMPRESS 2048\n"
    "; Remember the MSGIDs of this many stored echo messages, to skip duplicates.\n"
    "DUPES 10000\n"
    "; BADAREA N keeps echomail for tags that no echo area has (with its AREA line) in\n"
    "; area N; without it such a packet stays in the inbound.\n"
    "; Messages are written with the mini editor; an EDITOR line names another.\n"
    "; Texts without a CHRS line are code page 437; a CHARSET line (CP866, UTF-8,\n"
    "; LATIN-1, ...) names another set for them and for new messages.\n"
    "; Alt-F1 and Alt-F2 run these commands.\n"
    "FKEY 1 less MSGAREAS.MRB\n"
    "FKEY 2 ls -l | less\n";

// One line for each entry of demo_areas, in that order. The last two columns are filled by area
// number: area 2 ends in "2:250/1.0,", area 5 in an empty address and demo_alias, and the others
// in two empty columns.
std::string area_table_text() {
    std::string t = "; name,attributes limit number x x ,f1,f2,f3,f4,address,alias\n";
    for (int i = 0; i < demo::demo_area_count; ++i) {
        const demo::DemoArea &a = demo::demo_areas[i];
        char line[160];
        // snprintf cuts at 159 characters, and the line feed comes last, so a name long enough to
        // be cut would also join its line to the next area's.
        std::snprintf(line, sizeof line, "%s,%u 500 %u 0 0 x,x,x,x,%s,%s\n", a.name, a.attr,
                      a.number, a.number == 2 ? "2:250/1.0" : "", a.number == 5 ? demo_alias : "");
        t += line;
    }
    return t;
}

// The export runs ROUTE.BAT (found here or along PATH) with the outbound folder; a mail
// pass without one fails, so the demo has one that only says where to hand mail on.
const char *const route_text = "# Runs after each export with the outbound folder as $1:\n"
                               "# hand the mail to your mailer here (binkd reads it as it is).\n"
                               "exit 0\n";

const char *const origins_text = "1 NOORIGIN\n"
                                 "3;FidoNet chatter, live from the demo board\n"
                                 "6 NOTEAR Files fresh from the demo board\n";

// The nodes of the demo nodelist, each net's own record (node 0) before its nodes, as the
// nodelist compiler orders them.
struct Node {
    // The entries of nodes are filled by position, so a field moved or added here has to be moved
    // or added in every row there.
    std::uint16_t zone, net, node;
    const char *name, *place, *phone;
    std::uint16_t flags, baud;
};

// Sorted by zone, net and node. write_nodelist copies this order into both files without sorting,
// so a new row belongs at its sorted place, not at the end.
const Node nodes[] = {
    {2, 0, 0, "Zone 2 coordinator", "Europe", "-Unpublished-", 8, 9600},
    {2, 250, 0, "Demo host", "Stockholm", "46-8-555-0100", 2, 9600},
    {2, 250, 1, "Brevora demo board", "Stockholm", "46-8-555-0101", 0, 14400},
    {2, 250, 2, "Modem Museum", "Uppsala", "46-18-555-0102", 1, 2400},
    {2, 250, 3, "Night Owl BBS", "Gavle", "46-26-555-0103", 0, 9600},
    {2, 250, 4, "Echo Chamber", "Vasteras", "46-21-555-0104", 0, 14400},
    {2, 250, 5, "Point Central", "Orebro", "46-19-555-0105", 0, 2400},
    {2, 251, 0, "Second host", "Goteborg", "46-31-555-0200", 2, 9600},
    {2, 251, 1, "Harbour Line", "Goteborg", "46-31-555-0201", 0, 9600},
    {2, 251, 5, "West Coast Mail", "Boras", "46-33-555-0205", 4, 14400},
};

// Through the nodelist's own encoders, so the demo's files are the compiler's layout.
int write_nodelist(const std::string &dir) {
    // Both grow by one record in each pass of the loop, so record n of the index and record n of
    // the data describe the same node.
    std::string index, data;
    for (const Node &n : nodes) {
        nodelist::NodeRecord r;
        r.type = n.node == 0 ? 1 : 0;
        r.zone = n.zone;
        r.net = n.net;
        r.node = n.node;
        r.name = n.name;
        r.place = n.place;
        r.phone = n.phone;
        r.flags = n.flags;
        r.baud = n.baud;
        // Gives the demo a spread of costs, 0, 10 or 20: node 3 costs 0, node 4 costs 10 and node
        // 5 costs 20. The cast is needed because the arithmetic is done in int.
        r.cost = static_cast<std::int16_t>(n.node % 3 * 10);
        // Cleared for each node, so a byte that the encoder leaves alone is zero and not left over
        // from the node before.
        nodelist::NodeBytes bytes{};
        nodelist::node_encode(r, bytes);
        const auto idx = nodelist::index_encode(nodelist::IndexRecord{r.zone, r.net, r.node});
        // The records are binary: the explicit length keeps zero bytes, at which a plain C string
        // append would stop.
        index.append(reinterpret_cast<const char *>(idx.data()), idx.size());
        data.append(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    }
    const std::string nl = dir + "nodelist/";
    if (!platform::dir_exists(nl) && !platform::make_directory(nl))
        return -1;
    return platform::write_whole_file(nl + "QNL_IDX.BBS", index) &&
                   platform::write_whole_file(nl + "QNL_DAT.BBS", data)
               ? 0
               : -1;
}

// FidoUser.LST and its letter index, as the nodelist compiler builds them.
int write_user_list(const std::string &dir) {
    // In alphabetical order by surname, and each address has a row in nodes, so looking up a
    // person leads on to a node record.
    const char *const users[][2] = {
        {"Berg, Anna", "2:250/2"},  {"Dahl, Carl", "2:250/3"}, {"Ek, Bo", "2:251/1"},
        {"Falk, Eva", "2:250/4"},   {"Holm, Gus", "2:250/5"},  {"Jansson, Ida", "2:251/5"},
        {"Lind, Kurt", "2:250/3"},  {"Mo, Dee", "2:250/1"},    {"Nord, Maja", "2:250/2"},
        {"Sysop, Demo", "2:250/1"}, {"Wik, Vera", "2:251/1"},
    };
    std::vector<std::string> lines;
    for (const auto &u : users) {
        char line[128];
        // The name is padded to 40 columns and a blank follows, so the address starts at offset
        // 41: "Ek, Bo" gets 34 blanks of padding. A name over 40 characters would push its address
        // to the right.
        std::snprintf(line, sizeof line, "%-40s %s", u[0], u[1]);
        lines.emplace_back(line);
    }
    const nodelist::UserList list = nodelist::build_user_list(std::move(lines));
    // The folder is not made here; write_nodelist has to run first.
    const std::string nl = dir + "nodelist/";
    return platform::write_whole_file(nl + "FidoUser.LST", list.list) &&
                   platform::write_whole_file(nl + "FidoUser.IDX", list.index)
               ? 0
               : -1;
}

int write_file_area(const std::string &dir) {
    const std::string files = dir + "files/";
    if (!platform::dir_exists(files) && !platform::make_directory(files))
        return -1;
    const char *const present[][2] = {
        {"NEWS.TXT", "News of the demo board: the reader works, the writer comes next.\n"},
        {"README.TXT", "Read me first: press F1 anywhere for help.\n"},
        {"PATCH.TXT", "A patch that fixes nothing, for trying the delete question.\n"},
        {"TIPS.TXT", "Tip: Alt-D shows deleted messages, Ctrl-T shows control lines.\n"},
    };
    for (const auto &f : present)
        if (!platform::write_whole_file(files + f[0], f[1]))
            return -1;
    // The list goes beside the configuration, where its FLSEARCH line looks for it. The folder is
    // written as ./files/ and not with dir in front, since it is read from inside the demo
    // directory.
    return platform::write_whole_file(dir + "FILES.BBS",
                                      "; directory, unused, area name with _ for blanks\n"
                                      "./files/ 0 File_announce\n")
               ? 0
               : -1;
}

int write_lastread(const std::string &dir) {
    msgbase::LastReadTable table;
    if (!msgbase::lastread_create(table, total_areas))
        return -1;
    // Areas 1, 3 and 7 get a pointer at message 5, 180 and 2.
    msgbase::lastread_set(table, 1, 5);
    msgbase::lastread_set(table, 3, 180);
    msgbase::lastread_set(table, 7, 2);
    // The 1 is the user's record and has to agree with USERNUMBER 1 in config_text.
    return msgbase::save_lastread(table, dir, 1) ? 0 : -1;
}

int write_setup_files(const std::string &dir, const DemoOptions &options) {
    if (!platform::write_whole_file(dir + "Brevora.CFG", config_text) ||
        !platform::write_whole_file(dir + "MSGAREAS.MRB", area_table_text()) ||
        !platform::write_whole_file(dir + "ORIGINS.BBS", origins_text) ||
        !platform::write_whole_file(dir + "ROUTE.BAT", route_text))
        return -1;
    // The same two folders that INBOUND and OUTBOUND name in config_text. One that already exists
    // is accepted.
    for (const char *sub : {"inbound/", "outbound/"})
        if (!platform::dir_exists(dir + sub) && !platform::make_directory(dir + sub))
            return -1;
    // No help file is a valid choice and the demo is made without it, but a file that is named and
    // can't be read fails the whole step.
    if (!options.help_file.empty()) {
        const auto help = platform::read_whole_file(options.help_file);
        if (!help || !platform::write_whole_file(dir + "brevora.hlp", *help))
            return -1;
    }
    return 0;
}

} // namespace

// Returns -1 when a setup step fails, -2 when the directory already holds a base, and otherwise
// the result of write_demo_messages. Files written before a failure stay on disk.
int write_demo_base(const std::string &dir_in, const DemoOptions &options) {
    // The steps join file names straight onto dir, so it has to end in a slash: "" becomes "./"
    // and "demo" becomes "demo/". The empty case comes first because back() needs at least one
    // character.
    std::string dir = dir_in.empty() ? "./" : dir_in;
    if (dir.back() != '/')
        dir += '/';
    if (!platform::dir_exists(dir) && !platform::make_directory(dir))
        return -1;
    // The header file of area 1 marks a finished base. Messages are written last, so a run that
    // failed in an earlier step can be repeated without ending here.
    if (platform::file_exists(msgbase::header_file_name(dir, 1)))
        return -2; // never add a second set of messages to an existing base
    // The order matters: write_nodelist makes the folder that write_user_list writes into.
    // write_setup_files needs the options too, so it does not fit this list and is called on its
    // own.
    for (int (*step)(const std::string &) :
         {write_nodelist, write_user_list, write_file_area, write_lastread})
        if (step(dir) < 0)
            return -1;
    if (write_setup_files(dir, options) < 0)
        return -1;
    return demo::write_demo_messages(dir);
}

// The first match wins: data/ under the current directory, then the folders of help_data_dirs in
// their order. An empty result, put into DemoOptions as help_file, means a demo without help.
std::string find_shipped_help_file() {
    std::vector<std::string> candidates{"data/brevora.hlp"};
    // The configured data folder may be given without a final slash, so one is added where it is
    // lacking.
    for (const std::string &dir : help_data_dirs())
        candidates.push_back(dir + (dir.ends_with('/') ? "" : "/") + "brevora.hlp");
    for (const std::string &candidate : candidates)
        if (platform::file_exists(candidate))
            return candidate;
    return {};
}

} // namespace app
