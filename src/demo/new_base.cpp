// A new message base: what a sysop needs to start, and nothing that must be undone later.
#include "demo/new_base.h"

#include "msgbase/lastread.h"
#include "platform/files.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace app {
namespace {

// Turns a folder name and the sysop's name and address into a complete message base on disk, and
// adds single lines to an area table later. The text builders only return strings; write_new_base
// makes the path absolute, turns away a folder that is unusable or in use, and writes through
// MadeFiles so that a failure can be undone. Area numbers 1 and 2 in the area table must stay in
// step with the START, NETBOARD and BADAREA lines of the configuration. This constant sets both
// the TOTALAREAS line and the size of the last-read file.
constexpr std::uint16_t new_base_total_areas = 200;

std::string address_text(const msgbase::NetAddress &a, bool with_domain) {
    char line[96];
    std::snprintf(line, sizeof line, "%u:%u/%u.%u", a.zone, a.net, a.node, a.point);
    std::string s = line;
    if (with_domain && !a.domain.empty())
        s += "@" + a.domain;
    return s;
}

// The mail passes run these (with /bin/sh, the arguments apart) and fail without them.
const char *const route_bat =
    "# Runs after every export with the outbound folder as $1. binkd sends what is\n"
    "# there as it is; route or pack mail for other programs here.\n"
    "exit 0\n";
// -o keeps unzip from stopping an unattended run with a question about an existing file. The
// bundle is deleted only after unzip succeeds, so one it cannot unpack stays in the folder.
const char *const unarc_bat =
    "# Runs for each bundle of packets (such as 0000FFFE.MO0) in the inbound folder,\n"
    "# with its name as $1 and the inbound folder as $2; the packets must land in the\n"
    "# inbound folder. Most bundles are ZIP files; add other archivers here.\n"
    "cd \"$2\" || exit 1\n"
    "unzip -o -qq \"$1\" && rm -f \"$1\"\n";

// The files one init makes, taken away again when a later one cannot be written, so that
// a failed run leaves nothing for the next one to refuse. A batch file the sysop already
// has is theirs and stays as it is.
struct MadeFiles {
    std::vector<std::string> paths;
    bool ok = true;

    // The path is noted before the write, so undo also removes a file that was only partly
    // written. A size other than the expected one counts as a failure. After the first failure
    // later calls do nothing, so the configuration cannot follow a broken area table.
    template <typename Write> void add(const std::string &path, std::uint64_t size, Write write) {
        if (!ok || platform::file_exists(path))
            return;
        paths.push_back(path);
        ok = write() && platform::file_size(path).value_or(0) == size;
    }
    void write(const std::string &path, std::string_view data) {
        add(path, data.size(), [&] { return platform::write_whole_file(path, data); });
    }
    // Takes away files only; folders made on the way stay, and the next run accepts them because
    // it makes just the missing ones.
    void undo() const {
        for (const std::string &p : paths)
            (void)platform::file_delete(p);
    }
};

// The folder goes into lines cut at 78 (PATH) and 80 (INBOUND, OUTBOUND) characters.
bool is_usable_folder(const std::string &dir) {
    // "outbound/" adds 9 characters, so dir may have at most 69, its closing slash included.
    if (dir.size() + std::string_view("outbound/").size() > 78)
        return false;
    // The cast keeps letters above 127 usable: where char is signed they are negative and would
    // pass for control characters. A line feed in the name would split a configuration line in
    // two.
    for (char c : dir)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return false;
    return true;
}

// The folder and any missing parents, as mkdir -p does.
bool make_directories(const std::string &dir) {
    // Starts after the leading slash, so the root itself is never made. The closing slash is
    // needed or the last folder would be missed: "/srv/bbs/" gives "/srv/" and then "/srv/bbs/".
    for (std::size_t slash = dir.find('/', 1); slash != std::string::npos;
         slash = dir.find('/', slash + 1)) {
        const std::string part = dir.substr(0, slash + 1);
        if (!platform::dir_exists(part) && !platform::make_directory(part))
            return false;
    }
    return true;
}

} // namespace

std::string area_line(std::string_view name, std::uint16_t attr, std::uint16_t max_msgs,
                      std::uint16_t number, std::string_view address) {
    char fields[64];
    // Three numbers of at most 5 digits make this part 32 bytes at most, end mark included. Name
    // and address can be longer, so they are joined outside the buffer.
    std::snprintf(fields, sizeof fields, ",%u %u %u 0 0 x,x,x,x,", static_cast<unsigned>(attr),
                  static_cast<unsigned>(max_msgs), static_cast<unsigned>(number));
    return std::string(name) + fields + std::string(address) + ",\n";
}

std::string new_base_area_table(const NewBaseOptions &options) {
    // The domain is left out here: "2:250/1.5@fidonet" goes into the NETMAIL line as 2:250/1.5. An
    // address that does not parse leaves that field empty.
    std::string address;
    if (auto a = parse_strict_address(options.address))
        address = address_text(*a, false);
    return "; The message areas, one a line:\n"
           ";   NAME,ATTRIBUTES LIMIT NUMBER 0 0 x,x,x,x,ADDRESS,ALIAS\n"
           "; ATTRIBUTES is the sum of the area's bits: 4 Private, 8 Public, 16 Echo,\n"
           "; 32 Net (netmail), 32768 long texts stored compressed; brevora.cfg(5) lists\n"
           "; them all. An echo area's NAME must be its echo tag; its ADDRESS (one of the\n"
           "; ADDRESS lines of Brevora.CFG) is where its echomail goes (that address with\n"
           "; point 0: your boss node). LIMIT 0 keeps every message. NUMBER is 1 to 4095.\n"
           "; Add echo areas with: brevutil areas add TAG\n" +
           area_line("NETMAIL", area_bits_netmail, 0, 1, address) +
           area_line("LOCAL", area_bits_local, 0, 2, "");
}

// With the name "Sysop" and the address "2:250/1.5@fidonet" the lines read "ADDRESS
// 2:250/1.5@fidonet" and "ORIGIN Sysop, 2:250/1.5". Without a usable address the ADDRESS line
// stays a comment and the origin is the name alone.
std::string new_base_config_text(const std::string &dir, const NewBaseOptions &options) {
    std::string address_line = "; ADDRESS zone:net/node.point@fidonet (fill in yours)\n";
    std::string origin = options.name;
    if (auto a = parse_strict_address(options.address)) {
        address_line = "ADDRESS " + address_text(*a, true) + "\n";
        origin += ", " + address_text(*a, false);
    }
    return "; Brevora configuration, made by brevutil init. One keyword a line, a blank,\n"
           "; its value; \";\" starts a comment. Folders end with \"/\". Every keyword is\n"
           "; in brevora.cfg(5); brevutil config --check finds mistakes.\n"
           ";\n"
           "; Your name as it stands on your messages; more ALIAS lines add aliases.\n"
           "ALIAS " +
           options.name +
           "\n"
           "; Your record in LASTREAD.BBS (1 on a system with one user).\n"
           "USERNUMBER 1\n"
           "; Your FidoNet address; more ADDRESS lines for more networks. The area table\n"
           "; names the one each area uses.\n" +
           address_line +
           "; The text of the origin line under your echo messages.\n"
           "ORIGIN " +
           origin.substr(0, 58) +
           "\n"
           "; The message base: MSGAREAS.MRB, MDATA.nnn and MTEXT.nnn, LASTREAD.BBS.\n"
           "PATH " +
           dir +
           "\n"
           "; Last-read pointers are kept for areas 1 to TOTALAREAS.\n"
           "TOTALAREAS " +
           std::to_string(new_base_total_areas) +
           "\n"
           "; The area opened at start, and the netmail area (net replies go there).\n"
           "START 1\n"
           "NETBOARD 1\n"
           "; Echomail for an area you do not have is kept in the local area, with its\n"
           "; AREA line, until you add the area (brevutil areas add TAG).\n"
           "BADAREA 2\n"
           "; Where binkd leaves what it received, and where new mail is packed for it.\n"
           "INBOUND " +
           dir +
           "inbound/\n"
           "OUTBOUND " +
           dir +
           "outbound/\n"
           "; A link's packet password, if you agreed one (then keep this file private).\n"
           "; PKTPASSWORD 2:250/1 SECRET\n"
           "; The compiled nodelist: brevutil nodelist compile NODELIST.nnn\n"
           "NODELIST " +
           dir +
           "nodelist/\n"
           "; Skip echo messages already stored: remember this many MSGIDs (0: off).\n"
           "DUPES 10000\n"
           "; Texts longer than this many bytes are stored compressed.\n"
           "COMPRESS 2048\n"
           "; The mail passes' lines, with time stamps, for runs from cron.\n"
           "LOGFILE " +
           dir +
           "brevora.log\n"
           "; The character set of messages without a CHRS line, and of yours.\n"
           "CHARSET CP437\n"
           "; An external editor for messages (it gets the file MSGTMP); without one the\n"
           "; built-in editor is used.\n"
           "; EDITOR nano\n"
           "; Commands for Alt-F1 .. Alt-F10.\n"
           "; FKEY 1 less " +
           dir + "MSGAREAS.MRB\n";
}

int write_new_base(const std::string &dir_in, const NewBaseOptions &options) {
    std::string dir = dir_in.empty() ? "./" : dir_in;
    if (dir.front() != '/')
        dir = platform::current_directory() + "/" + (dir.starts_with("./") ? dir.substr(2) : dir);
    if (dir.back() != '/')
        dir += '/';
    // A current folder of "/" gives "//base/", which becomes "/base/" here. This comes before the
    // length check, which would count the extra slashes.
    for (auto twice = dir.find("//"); twice != std::string::npos; twice = dir.find("//"))
        dir.erase(twice, 1);
    if (!is_usable_folder(dir))
        return new_base_bad_folder;
    if (!make_directories(dir))
        return new_base_failed;
    // MadeFiles passes over existing files without a word, so this check is what reports an old
    // base instead of mixing new files into it.
    for (const char *name : {"Brevora.CFG", "MSGAREAS.MRB", "LASTREAD.BBS"})
        if (platform::file_exists(dir + name))
            return new_base_exists;
    for (const char *sub : {"inbound/", "outbound/", "nodelist/"})
        if (!platform::dir_exists(dir + sub) && !platform::make_directory(dir + sub))
            return new_base_failed;
    msgbase::LastReadTable table;
    if (!msgbase::lastread_create(table, new_base_total_areas))
        return new_base_failed;
    MadeFiles made;
    // Two bytes for each of the 200 areas make 400, room for a single user's record, the one
    // USERNUMBER 1 names.
    made.add(msgbase::lastread_file_name(dir), 2u * new_base_total_areas,
             [&] { return msgbase::save_lastread(table, dir, 1); });
    made.write(dir + "ROUTE.BAT", route_bat);
    made.write(dir + "UNARC.BAT", unarc_bat);
    made.write(dir + "MSGAREAS.MRB", new_base_area_table(options));
    // The configuration comes last: a folder without one was not finished.
    made.write(dir + "Brevora.CFG", new_base_config_text(dir, options));
    if (!made.ok) {
        made.undo();
        return new_base_failed;
    }
    return new_base_ok;
}

bool append_area_line(const std::string &path, std::string_view line) {
    auto r = platform::file_open_owned(path, platform::Access::read_write,
                                       platform::Share::deny_write, platform::open_create);
    if (!r.ok())
        return false;
    platform::File &f = r.file.get();
    const auto size = platform::file_handle_size(f);
    if (!size)
        return false;
    // This is where the new line goes. In a table of 120 bytes ending in byte 26 it moves to 119,
    // and the byte before that one decides whether a line feed is missing. An empty table counts
    // as ending in a line feed, so no blank line comes first.
    std::uint64_t end = *size;
    char last = '\n';
    if (end > 0 && platform::file_pread(f, &last, 1, end - 1) != 1)
        return false;
    if (last == 26) {
        --end;
        last = '\n';
        if (end > 0 && platform::file_pread(f, &last, 1, end - 1) != 1)
            return false;
    }
    std::string bytes = last == '\n' ? "" : "\n";
    bytes += line;
    const bool ok = platform::file_truncate(f, end) &&
                    platform::file_pwrite(f, bytes.data(), bytes.size(), end) ==
                        static_cast<long>(bytes.size()) &&
                    platform::file_sync(f);
    if (!ok)
        (void)platform::file_truncate(f, *size);
    // close stands first so that it runs even after a failed write; a failure to close also makes
    // the result false.
    return r.file.close() && ok;
}

} // namespace app
