// Outbound files written beside their names first ("NAME.NEW", a name the mailer never
// takes) and renamed into place only once the messages in them are marked, so that a
// killed run never hands the mailer a message the base does not show as sent, and a rerun
// never sends one twice, whether or not the mailer took the files in between.
#pragma once

#include "platform/files.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mail {

struct StagedFile {
    std::string staging;     // the file written
    std::string target;      // the outbound name it becomes
    bool packet = true;      // a packet (header, messages, end zeros), else a flow file (lines)
    std::uint64_t start = 0; // where this run's bytes begin in staging
    std::uint64_t end = 0;   // where they end; a packet's end zeros lie here
    std::optional<platform::FileIdentity> copied; // the target as it was copied into staging
    // Not in the journal: the end it last recorded, and whether staging's folder entry is
    // on disk.
    std::uint64_t recorded = 0;
    bool listed = false;
};

[[nodiscard]] std::string staging_name(const std::string &target);

// Starts staging from the target as it stands (a packet up to its end zeros, a flow file
// whole) or, without a target, from fresh_header (packets only; the end zeros follow).
// False when the target cannot be read or staging cannot be written.
[[nodiscard]] bool stage_open(StagedFile &s, platform::OwnedFile &out,
                              std::string_view fresh_header);

// Puts the staged bytes under the target name and syncs the folder: staging is renamed
// over the target when the target is as it was copied, and staging beyond `end` (what a
// killed run wrote without marking) is cut. When the target changed (the mailer took it,
// or another program wrote it), the run's bytes are first staged again after what the
// target holds now, s then describes that new staging file and `record` must put it in
// the journal before the old one goes. Repeating a commit that was cut short at any
// moment gives the same result. False on a failed write.
[[nodiscard]] bool stage_commit(StagedFile &s, const std::function<bool()> &record);

// The mailer's lock on a node's outbound files: "NNNNnnnn.bsy" beside them, made in one
// step by whoever touches them, the mailer while it is in session with that node.
[[nodiscard]] std::string busy_name(const std::string &target);
enum class BusyTake { taken, busy, failed };
// Takes the lock. A lock this program left behind (its process gone, or older than any run
// holds one) is taken over; any other is honoured however old.
[[nodiscard]] BusyTake busy_take(const std::string &bsy);
void busy_release(const std::string &bsy);

// The lines that describe s in the export journal, and back.
[[nodiscard]] std::string stage_record(const StagedFile &s);
// Reads one record from the journal line at `at` on, moving `at` past it.
[[nodiscard]] std::optional<StagedFile> stage_parse(std::string_view journal, std::size_t &at);

} // namespace mail
