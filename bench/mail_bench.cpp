// Tossing 100,000 messages of typical sizes from 20 packets into 50 areas, exporting them
// again, and the floor both are measured against: the same bytes copied into two files
// per area with buffered writes. Also the cron import of 50,000 messages next to cat of
// its packets and next to its copy floor with the packet deletes, the same import without
// syncing and with the duplicate check on, a small toss of 5,000 beside its floor, and
// 65,535 messages into one plain and one CompOK area.
#include "mail/dupe_record.h"
#include "mail/export.h"
#include "mail/import.h"
#include "msgbase/message_base.h"
#include "msgbase/reporter.h"
#include "platform/files.h"
#include "platform/output.h"
#include "platform/parallel.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int packet_count = 20;
constexpr int messages_per_packet = 5000;
constexpr int area_count = 50;
constexpr int message_count = packet_count * messages_per_packet;

void quiet(void *, std::string_view) {}
void no_wait(void *) {}
int no_batch(void *, const std::string &, const std::vector<std::string> &) {
    return 0;
}

void put16(std::string &out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

std::string area_tag(int i) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "ECHO.%02d", i + 1);
    return tag;
}

// A body of some lines of words, a tear and an origin line, SEEN-BY and PATH.
std::string message_body(std::mt19937 &r) {
    static const char *words[] = {"the",  "mail",  "packet", "node", "message", "reply",
                                  "echo", "about", "system", "with", "answer",  "tosser"};
    std::lognormal_distribution<double> size(7.0, 0.6); // median about 1.1 KB
    std::size_t want = std::min<std::size_t>(static_cast<std::size_t>(size(r)) + 80, 16000);
    std::string body = "\x01MSGID: 1:100/1 " + std::to_string(r()) + "\r";
    std::size_t line = 0;
    while (body.size() < want) {
        const char *w = words[r() % 12];
        body += w;
        line += std::char_traits<char>::length(w) + 1;
        body += line > 70 ? '\r' : ' ';
        if (line > 70)
            line = 0;
    }
    body += "\r--- bench\r * Origin: Bench system (1:100/1)\r";
    body += "SEEN-BY: 100/1 100/2 200/3\r\x01PATH: 100/1\r";
    return body;
}

std::string build_packet(std::mt19937 &r, int messages = messages_per_packet,
                         int areas = area_count) {
    std::string p(58, '\0');
    p[0] = 1;
    p[2] = 2;
    p[18] = 2;
    p[20] = p[22] = 100;
    p[46] = p[48] = 1;
    int area = 0;
    int run = 0;
    for (int i = 0; i < messages; ++i) {
        // Messages of one echo tend to come together from a hub.
        if (run-- <= 0) {
            area = static_cast<int>(r() % static_cast<unsigned>(areas));
            run = static_cast<int>(r() % 20);
        }
        put16(p, 2);
        for (std::uint16_t v : {1, 2, 100, 100, 0, 0})
            put16(p, v);
        p += "05 Mar 26  14:07:09";
        p.push_back('\0');
        for (const char *s : {"All", "Some Body", "Re: the topic of the day"}) {
            p += s;
            p.push_back('\0');
        }
        p += "AREA:" + area_tag(area) + "\r" + message_body(r);
        p.push_back('\0');
    }
    p.append(2, '\0');
    return p;
}

void fill_settings(mail::MailSettings &s, const std::string &root, int areas) {
    s.inbound = root + "in/";
    s.outbound = root + "out/";
    s.message_path = root + "base/";
    mail::NetAddress own;
    own.zone = 1;
    own.net = 100;
    own.node = 2;
    s.own_addresses.assign(1, own);
    s.current_address = own;
    s.netboard = 1;
    s.domail = 2;
    for (int i = 0; i < areas; ++i)
        s.areas.push_back(
            {area_tag(i), msgbase::area_echo, 0, static_cast<std::uint16_t>(i + 1), 1, 0});
    s.io = {nullptr, quiet, no_wait, no_batch};
}

// Packets and settings over a scratch folder that goes when the program ends.
struct BenchData {
    test_support::TempDir scratch;
    std::string root;
    std::vector<std::string> packets;
    mail::MailSettings settings;

    BenchData(const char *tag, unsigned seed, int count, int per_packet, int areas)
        : scratch(tag), root(scratch.path().empty() ? std::string("./") : scratch.path()) {
        for (const char *sub : {"in", "out", "base", "cat"})
            (void)platform::make_directory(root + sub);
        std::mt19937 r(seed);
        for (int i = 0; i < count; ++i)
            packets.push_back(build_packet(r, per_packet, areas));
        fill_settings(settings, root, areas);
        platform::output_sink() = platform::silent_output_sink();
    }
};

BenchData &data() {
    static BenchData d("mail-bench", 4242, packet_count, messages_per_packet, area_count);
    return d;
}

void clear_dir(const std::string &dir) {
    for (const auto &e : platform::dir_search(dir + "*"))
        (void)platform::file_delete(dir + e.name);
}

void place_packets(BenchData &d) {
    for (int i = 0; i < packet_count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%08x.pkt", i);
        (void)platform::write_whole_file(d.root + "in/" + name,
                                         d.packets[static_cast<std::size_t>(i)]);
    }
}

// Turns the tossed messages into local ones not yet exported.
void make_local(BenchData &d) {
    for (int a = 1; a <= area_count; ++a) {
        std::string name =
            msgbase::header_file_name(d.settings.message_path, static_cast<std::uint16_t>(a));
        auto bytes = platform::read_whole_file(name);
        if (!bytes)
            continue;
        for (std::size_t at = 0; at + 190 <= bytes->size(); at += 190) {
            auto h = msgbase::header_decode(reinterpret_cast<unsigned char *>(bytes->data()) + at);
            h.attr =
                static_cast<std::uint16_t>((h.attr | msgbase::attr_local) & ~msgbase::attr_orphan);
            auto r = msgbase::header_encode(h);
            bytes->replace(at, 190, reinterpret_cast<const char *>(r.data()), 190);
        }
        (void)platform::write_whole_file(name, *bytes);
    }
}

// Each round: the message base emptied and `place` run untimed, then `work` timed.
template <class Place, class Work>
void rounds_from_empty_base(benchmark::State &state, BenchData &d, Place place, Work work) {
    for (auto _ : state) {
        state.PauseTiming();
        clear_dir(d.root + "base/");
        place();
        state.ResumeTiming();
        work();
    }
}

void BM_Toss(benchmark::State &state) {
    BenchData &d = data();
    rounds_from_empty_base(
        state, d, [&] { place_packets(d); }, [&] { (void)mail::import_mail(d.settings); });
    state.SetItemsProcessed(state.iterations() * message_count);
}

void BM_Export(benchmark::State &state) {
    BenchData &d = data();
    for (auto _ : state) {
        state.PauseTiming();
        clear_dir(d.root + "base/");
        clear_dir(d.root + "out/");
        place_packets(d);
        (void)mail::import_mail(d.settings);
        make_local(d);
        state.ResumeTiming();
        (void)mail::export_mail(d.settings);
    }
    state.SetItemsProcessed(state.iterations() * message_count);
}

// The same export with NOSYNC: the difference from the one above is what its syncs cost.
void BM_ExportNoSync(benchmark::State &state) {
    platform::set_syncing(false);
    BM_Export(state);
    platform::set_syncing(true);
}

// The floor: each message's text and a 190-byte record appended to its area's two files
// through buffered streams.
void BM_CopyFloor(benchmark::State &state) {
    BenchData &d = data();
    std::vector<std::pair<std::size_t, std::string_view>> texts; // area index, bytes
    for (const auto &p : d.packets) {
        std::size_t at = 58;
        while (at + 14 < p.size() && p[at] == 2) {
            std::size_t text = at + 14;
            for (int s = 0; s < 4; ++s)
                text = p.find('\0', text) + 1;
            std::size_t end = p.find('\0', text);
            std::string_view t(p.data() + text, end - text);
            int area = std::atoi(t.data() + 10) - 1;
            texts.emplace_back(static_cast<std::size_t>(area), t);
            at = end + 1;
        }
    }
    char record[190] = {};
    for (auto _ : state) {
        state.PauseTiming();
        clear_dir(d.root + "base/");
        state.ResumeTiming();
        std::vector<std::FILE *> files;
        for (int a = 0; a < area_count; ++a) {
            for (const char *base : {"MTEXT", "MDATA"}) {
                std::string name = d.root + "base/" + base + "." + std::to_string(a);
                files.push_back(std::fopen(name.c_str(), "ab"));
            }
        }
        for (const auto &[area, t] : texts) {
            std::fwrite(t.data(), 1, t.size() + 1, files[area * 2]);
            std::fwrite(record, 1, sizeof record, files[area * 2 + 1]);
        }
        for (std::FILE *f : files)
            std::fclose(f);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(texts.size()));
}

// The cron case: 50,000 messages in 10 packets into 20 areas, measured against cat of the
// same packet files into one file.
constexpr int cron_packets = 10;
constexpr int cron_areas = 20;
constexpr int cron_per_packet = 5000;

BenchData &cron_data() {
    static BenchData d("cron-bench", 99, cron_packets, cron_per_packet, cron_areas);
    return d;
}

// Mail reaches the inbound well before the toss: the packets are on disk, not still being
// written back, so deleting them costs what it costs on a real system.
void place_cron_packets(BenchData &d) {
    for (int i = 0; i < cron_packets; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%08x.pkt", i);
        (void)platform::write_whole_file(d.root + "in/" + name,
                                         d.packets[static_cast<std::size_t>(i)]);
    }
    sync();
}

void BM_CronImport(benchmark::State &state) {
    BenchData &d = cron_data();
    rounds_from_empty_base(
        state, d, [&] { place_cron_packets(d); }, [&] { (void)mail::import_mail(d.settings); });
    state.SetItemsProcessed(state.iterations() * cron_packets * cron_per_packet);
}

// The same import with NOSYNC: what syncing every area file once per batch and packet
// costs is the difference from the one above.
void BM_CronImportNoSync(benchmark::State &state) {
    platform::set_syncing(false);
    BM_CronImport(state);
    platform::set_syncing(true);
}

// The same import with DUPES 100000 and a record made by importing 160,000 older
// messages, so the pass pays for loading the newest 100,000 of them, a lookup per message,
// an append per batch and the setting aside of the full record file.
constexpr std::uint32_t cron_dupes = 100000;

struct DupeFiles {
    std::string older, current;
};

const DupeFiles &older_record() {
    static const DupeFiles files = [] {
        BenchData &d = cron_data();
        clear_dir(d.root + "base/");
        std::mt19937 r(7);
        for (int i = 0; i < 32; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "old%05d.pkt", i);
            (void)platform::write_whole_file(d.root + "in/" + name,
                                             build_packet(r, cron_per_packet, cron_areas));
        }
        mail::MailSettings s = d.settings;
        s.dupes = cron_dupes;
        (void)mail::import_mail(s);
        DupeFiles f;
        f.older = platform::read_whole_file(mail::dupe_old_file_name(s.message_path)).value_or("");
        f.current = platform::read_whole_file(mail::dupe_file_name(s.message_path)).value_or("");
        return f;
    }();
    return files;
}

void BM_CronImportDupes(benchmark::State &state) {
    BenchData &d = cron_data();
    const DupeFiles &record = older_record();
    mail::MailSettings s = d.settings;
    s.dupes = cron_dupes;
    for (auto _ : state) {
        state.PauseTiming();
        clear_dir(d.root + "base/");
        (void)platform::write_whole_file(mail::dupe_old_file_name(s.message_path), record.older);
        (void)platform::write_whole_file(mail::dupe_file_name(s.message_path), record.current);
        place_cron_packets(d);
        state.ResumeTiming();
        (void)mail::import_mail(s);
    }
    state.SetItemsProcessed(state.iterations() * cron_packets * cron_per_packet);
}

// The same with NOSYNC.
void BM_CronImportDupesNoSync(benchmark::State &state) {
    platform::set_syncing(false);
    BM_CronImportDupes(state);
    platform::set_syncing(true);
}

// Only the load of that record: both files read and the newest 100,000 lines put in.
void BM_DupeLoad(benchmark::State &state) {
    BenchData &d = cron_data();
    const DupeFiles &record = older_record();
    mail::MailSettings s = d.settings;
    s.dupes = cron_dupes;
    clear_dir(d.root + "base/");
    (void)platform::write_whole_file(mail::dupe_old_file_name(s.message_path), record.older);
    (void)platform::write_whole_file(mail::dupe_file_name(s.message_path), record.current);
    // The import before it has long pushed the record out of the caches.
    std::vector<char> other(64 << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::size_t i = 0; i < other.size(); i += 64)
            ++other[i];
        benchmark::DoNotOptimize(other.data());
        state.ResumeTiming();
        mail::DupeRecord r;
        mail::dupe_load(r, s);
        benchmark::DoNotOptimize(r.table.data());
    }
}

// cat in/*.pkt > cat/all: read each packet file and append it to one file.
void BM_CronCat(benchmark::State &state) {
    BenchData &d = cron_data();
    std::vector<char> buf(128 * 1024);
    for (auto _ : state) {
        state.PauseTiming();
        clear_dir(d.root + "cat/");
        place_cron_packets(d);
        state.ResumeTiming();
        std::FILE *out = std::fopen((d.root + "cat/all").c_str(), "wb");
        for (const auto &e : platform::dir_search(d.root + "in/*.pkt")) {
            std::FILE *in = std::fopen((d.root + "in/" + e.name).c_str(), "rb");
            for (std::size_t n; in && (n = std::fread(buf.data(), 1, buf.size(), in)) > 0;)
                std::fwrite(buf.data(), 1, n, out);
            if (in)
                std::fclose(in);
        }
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * cron_packets * cron_per_packet);
}

// The floor of a small or cron toss: each packet read in blocks, its texts and a 190-byte
// record per message written to the two files of its area (buffered), then, with
// `deleting`, the packets deleted as the toss deletes them.
void copy_floor_of(BenchData &d, int areas, bool deleting) {
    std::vector<std::FILE *> files;
    for (int a = 0; a < areas; ++a) {
        for (const char *base : {"MTEXT", "MDATA"}) {
            std::string name = d.root + "base/" + base + "." + std::to_string(a);
            files.push_back(std::fopen(name.c_str(), "ab"));
        }
    }
    char record[190] = {};
    std::string p;
    std::vector<char> block(128 * 1024);
    for (const auto &e : platform::dir_search(d.root + "in/*.pkt")) {
        std::string name = d.root + "in/" + e.name;
        std::FILE *in = std::fopen(name.c_str(), "rb");
        p.clear();
        for (std::size_t n; in && (n = std::fread(block.data(), 1, block.size(), in)) > 0;)
            p.append(block.data(), n);
        if (in)
            std::fclose(in);
        for (std::size_t at = 58; at + 14 < p.size() && p[at] == 2;) {
            std::size_t text = at + 14;
            for (int f = 0; f < 4; ++f)
                text = p.find('\0', text) + 1;
            std::size_t end = p.find('\0', text);
            int area = std::atoi(p.data() + text + 10) - 1;
            std::fwrite(p.data() + text, 1, end - text + 1, files[area * 2]);
            std::fwrite(record, 1, sizeof record, files[area * 2 + 1]);
            at = end + 1;
        }
        if (deleting)
            (void)platform::file_delete(name);
    }
    for (std::FILE *f : files)
        std::fclose(f);
}

// A small toss: 5,000 messages in one packet into 20 areas, against its floor, so that
// what a pass costs whatever its size shows.
constexpr int small_messages = 5000;

BenchData &small_data() {
    static BenchData d("small-bench", 5, 1, small_messages, cron_areas);
    return d;
}

void place_small_packet(BenchData &d) {
    (void)platform::write_whole_file(d.root + "in/00000000.pkt", d.packets[0]);
    sync();
}

void BM_SmallImport(benchmark::State &state) {
    BenchData &d = small_data();
    rounds_from_empty_base(
        state, d, [&] { place_small_packet(d); }, [&] { (void)mail::import_mail(d.settings); });
    state.SetItemsProcessed(state.iterations() * small_messages);
}

void BM_SmallCopyFloor(benchmark::State &state) {
    BenchData &d = small_data();
    rounds_from_empty_base(
        state, d, [&] { place_small_packet(d); }, [&] { copy_floor_of(d, cron_areas, false); });
    state.SetItemsProcessed(state.iterations() * small_messages);
}

// The cron import's floor with the packets' deletes, as the import pays for them.
void BM_CronCopyFloorAndDeletes(benchmark::State &state) {
    BenchData &d = cron_data();
    rounds_from_empty_base(
        state, d, [&] { place_cron_packets(d); }, [&] { copy_floor_of(d, cron_areas, true); });
    state.SetItemsProcessed(state.iterations() * cron_packets * cron_per_packet);
}

// 65,535 messages of about 1.1 KB into one area, plain and CompOK (COMPRESS 1024, so
// nearly every text is packed): the packing runs on every core the machine has.
constexpr int one_area_packets = 5;
constexpr int one_area_per_packet = 13107;

BenchData &one_area_data() {
    static BenchData d("one-area-bench", 65535, one_area_packets, one_area_per_packet, 1);
    return d;
}

void toss_into_one_area(benchmark::State &state, bool comp_ok) {
    BenchData &d = one_area_data();
    mail::MailSettings s = d.settings;
    s.compress = 1024;
    if (comp_ok)
        s.areas[0].attr |= msgbase::area_comp_ok;
    for (auto _ : state) {
        state.PauseTiming();
        clear_dir(d.root + "base/");
        for (int i = 0; i < one_area_packets; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%08x.pkt", i);
            (void)platform::write_whole_file(d.root + "in/" + name,
                                             d.packets[static_cast<std::size_t>(i)]);
        }
        sync();
        state.ResumeTiming();
        (void)mail::import_mail(s);
    }
    state.counters["threads"] = platform::parallel_width();
    state.SetItemsProcessed(state.iterations() * one_area_packets * one_area_per_packet);
}

void BM_OneAreaPlain(benchmark::State &state) {
    toss_into_one_area(state, false);
}

void BM_OneAreaCompOk(benchmark::State &state) {
    toss_into_one_area(state, true);
}

BENCHMARK(BM_CronCat)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CronImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CronImportNoSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CronImportDupes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CronImportDupesNoSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_DupeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Toss)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExportNoSync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_CronCopyFloorAndDeletes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_SmallImport)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK(BM_SmallCopyFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(9);
BENCHMARK(BM_OneAreaPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OneAreaCompOk)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
