// Going over every header of an area for a batch pass (the exporter): records read
// through the header scan, their texts read ahead, and runs of scanned records changed in
// place under one write lock each.
#pragma once

#include "msgbase/header_change.h"
#include "msgbase/message_base.h"
#include "msgbase/message_header.h"
#include "platform/files.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace msgbase {

struct AreaScan {
    HeaderScan headers;              // the one header reader, with its read-ahead
    platform::OwnedFile header_file; // read/write, for the changes
    platform::OwnedFile text_file;   // read
    std::string texts;
    std::uint64_t texts_first = 0;
};

enum class AreaScanOpen { ok, missing, failed };
// Opens both files of an area (never creating them). `missing` when the area has no
// files yet (nothing to scan), `failed` when they exist but cannot be opened for it.
[[nodiscard]] AreaScanOpen area_scan_open(AreaScan &scan, const std::string &path,
                                          std::uint16_t area);
// Closes both; false when the header file's close reported an error.
[[nodiscard]] bool area_scan_close(AreaScan &scan);

// The rewritten headers on disk (nothing when syncing is off); false when that failed.
[[nodiscard]] bool area_scan_sync(AreaScan &scan);

// Headers in the file now.
[[nodiscard]] std::uint32_t area_scan_count(AreaScan &scan);
// The record at index (0-based), read as every scan reads headers.
[[nodiscard]] std::optional<MessageHeader> area_scan_read(AreaScan &scan, std::uint32_t index);
// Changes the consecutive records from index `first`, one change each, under one write
// lock: each record is read again under it, so what another program wrote meanwhile stays.
// False when the lock, the read or the write failed.
[[nodiscard]] bool area_scan_change(AreaScan &scan, std::uint32_t first,
                                    std::span<const HeaderChange *const> changes);
// The text of h as stored (up to the byte at text_length - 1 or its first NUL),
// decompressed when Packed. None for an empty or unreadable text.
[[nodiscard]] std::optional<std::string> area_scan_text(AreaScan &scan, const MessageHeader &h);

} // namespace msgbase
