// Exporting local mail: every netmail and echomail area is scanned for local messages not
// yet handled, which go into outbound packets (and flow files) for the mailer and are
// marked, and ROUTE.BAT runs at the end.
#pragma once

#include "mail/import.h"
#include "mail/mail_settings.h"
#include "mail/outbound.h"
#include "mail/packet_writer.h"
#include "msgbase/area_scan.h"
#include "msgbase/message_header.h"
#include "platform/files.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace mail {

// A rewritten header waiting until the packet bytes it stands for are on disk.
struct PendingMark {
    std::uint32_t index = 0;
    msgbase::HeaderChange change; // its values are the header as marked
    bool exported = false;
    int packet = -1; // where it went, when exported
};

// An area being scanned, or scanned and kept open until its marks are written: the marks of
// many areas are recorded and synced together.
struct OpenArea {
    msgbase::AreaScan scan;
    std::vector<PendingMark> marks;
    std::size_t area_index = 0; // its position in the area table
    std::string tag;            // as the packets carry it
    bool scanning = true;
};

// The packet the last destination and flavour went into.
struct LastPacket {
    int index = -1;
    NetAddress to;
    std::uint16_t attr = 0, attr2 = 0; // the flavour bits
};

// The routing lines last made, for the pair of addresses they were made for.
struct RoutingLines {
    bool made = false;
    NetAddress own, link;
    std::string lines;
};

struct ExportRun {
    explicit ExportRun(MailSettings &s) : settings(s) {}
    MailSettings &settings;
    // Messages written into packets, per area and in all.
    std::vector<std::uint16_t> counters = std::vector<std::uint16_t>(mail_counter_slots);
    std::uint32_t total = 0;
    // Staged packets and flow files, put under their names at the end of the run; a
    // packet stays open across areas while they share it.
    Outbound outbound;
    int current = -1; // the packet the last message went into
    LastPacket last_packet;
    RoutingLines routing;
    // Staged files of nodes the mailer was in session with: the journal keeps naming them
    // until they are put in place, and no message goes to those nodes meanwhile.
    std::vector<StagedFile> held;
    // Areas whose marks wait for the next record of the journal, the one being scanned last.
    std::vector<std::unique_ptr<OpenArea>> marking;
    std::size_t marks_waiting = 0; // in all of them
    std::size_t queued = 0;        // messages queued for packets since they were last written
    platform::OwnedFile journal;   // EXPORT.RSM, open once a record of this run is in it
    std::uint64_t journal_end = 0;
    bool journal_pending = false; // EXPORT.RSM names staged files not yet in place
    bool halted = false;          // marks could not be written: the rest waits for the next run
    int problems = 0;             // messages left for the next run, areas that could not be scanned
};

// The whole run with ROUTE.BAT and the summary; returns the number of problems.
int export_mail(MailSettings &settings);

// Where the scan of an area begins: its first record not yet Scanned (the count when
// there is none), so that messages left unmarked by an earlier run go out now.
[[nodiscard]] std::uint32_t find_scan_start(OpenArea &area);
// Exports one area from the start index.
void export_area(ExportRun &run, OpenArea &area, std::uint32_t start);

} // namespace mail
