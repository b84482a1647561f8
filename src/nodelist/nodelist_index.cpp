// Loading the nodelist index with the halving rule for short memory.
#include "nodelist/nodelist_index.h"

#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "platform/output.h"

#include <cstdio>

namespace nodelist {
namespace {

// Pieces of a read, as the 16-bit original read them.
constexpr std::size_t read_piece = 32767;

// The casts to unsigned char keep bytes above 0x7F from being sign-extended over the other half:
// bytes 0x34 0x92 give 0x9234.
std::uint16_t little_endian16(const char *p) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) |
                                      static_cast<unsigned char>(p[1]) << 8);
}

// Memory for as many nodes as fit, halving the count; null below 512 nodes.
std::unique_ptr<char[]> allocate_index(std::uint32_t &count, bool quiet) {
    for (;;) {
        auto p = platform::try_allocate(std::size_t{count} * index_record_size);
        if (p)
            return p;
        if (count < 512) {
            if (!quiet)
                platform::output_out("\nScrew it, can't load nodelist.\n");
            return nullptr;
        }
        count /= 2;
        if (quiet)
            continue;
        char line[96];
        std::snprintf(line, sizeof line,
                      "\nInsufficient memory for whole nodelist index...trying %ld nodes...",
                      static_cast<long>(count));
        platform::output_out(line);
    }
}

// The bytes read, or -1; a file that shrank meanwhile gives fewer.
long read_records(platform::File &f, char *into, std::size_t bytes, bool quiet) {
    std::size_t done = 0;
    while (done < bytes) {
        std::size_t want = bytes - done < read_piece ? bytes - done : read_piece;
        long n = platform::file_read(f, into + done, want);
        if (n < 0) {
            if (!quiet)
                platform::output_error_line("Error: " + platform::system_error_text(f.error));
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

} // namespace

std::string nodelist_index_file_name(const std::string &nodelist_dir) {
    // The directory is used as a plain prefix, so it must already end in its separator.
    return nodelist_dir + "QNL_IDX.BBS";
}

IndexRecord index_record(const NodelistIndex &index, std::uint32_t i) {
    // There is no range check: i must be below index.count. The seventh byte of each record is
    // stepped over and not decoded.
    const char *p = index.records.get() + std::size_t{i} * index_record_size;
    return IndexRecord{little_endian16(p), little_endian16(p + 2), little_endian16(p + 4)};
}

namespace {

std::string data_file_name(const std::string &nodelist_dir) {
    return nodelist_dir + "QNL_DAT.BBS";
}

void load_index(NodelistIndex &index, const std::string &nodelist_dir, bool quiet) {
    index = NodelistIndex{};
    if (nodelist_dir.empty())
        return;
    std::string name = platform::resolve_name(nodelist_index_file_name(nodelist_dir));
    // Taken first: a compiler replacing the files meanwhile makes them differ next time.
    index.index_file = platform::file_identity(name);
    index.data_file = platform::file_identity(data_file_name(nodelist_dir));
    if (!index.index_file || index.index_file->size / index_record_size == 0)
        return;
    std::uint64_t nodes = index.index_file->size / index_record_size;
    auto count = static_cast<std::uint32_t>(nodes > UINT32_MAX ? UINT32_MAX : nodes);
    auto records = allocate_index(count, quiet);
    if (!records)
        return;
    auto r = platform::file_open_owned(name, platform::Access::read, platform::Share::deny_none);
    if (!r.ok()) {
        if (!quiet)
            msgbase::report_error(" Can't open nodelist ");
        return;
    }
    if (!quiet)
        platform::output_out("\nReading nodelist...");
    long got =
        read_records(r.file.get(), records.get(), std::size_t{count} * index_record_size, quiet);
    (void)r.file.close(); // only read
    if (got < 0)
        return;
    // Only whole records that were really read count as nodes.
    auto read_count = static_cast<std::uint32_t>(static_cast<std::size_t>(got) / index_record_size);
    index.records = std::move(records);
    index.count = read_count < count ? read_count : count;
}

} // namespace

void load_nodelist_index(NodelistIndex &index, const std::string &nodelist_dir) {
    load_index(index, nodelist_dir, false);
}

bool refresh_nodelist_index(NodelistIndex &index, const std::string &nodelist_dir) {
    if (nodelist_dir.empty())
        return false;
    auto index_now =
        platform::file_identity(platform::resolve_name(nodelist_index_file_name(nodelist_dir)));
    auto data_now = platform::file_identity(data_file_name(nodelist_dir));
    if (index_now == index.index_file && data_now == index.data_file)
        return false;
    load_index(index, nodelist_dir, true);
    return true;
}

} // namespace nodelist
