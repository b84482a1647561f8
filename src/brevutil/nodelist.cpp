// brevutil nodelist: compiles the FidoNet nodelist text into the index and data files
// brevora looks nodes up in (compile), and the sysops into the user list (users). The
// output directory is the one named, or the configuration's NODELIST.
#include "brevutil/command.h"
#include "config/config.h"
#include "config/console.h"
#include "nodelist/compiler.h"
#include "platform/files.h"
#include "platform/output.h"

#include <charconv>
#include <cstdio>
#include <string>

namespace app::brevutil {
namespace {

constexpr const char *usage = "usage: brevutil nodelist compile|users [--zone N] NODELIST [DIR]";
// Written, but with lines skipped or warned about: a script can tell this from a run that
// wrote nothing (1).
constexpr int exit_warnings = 4;

// An empty dir means that none was named on the command line; run_nodelist then fills it from the
// configuration.
struct Request {
    std::string what;
    std::string text_file;
    std::string dir;
    nodelist::CompileOptions options;
};

// Takes out --zone with its value wherever it stands and keeps the other words in order: the
// action, the nodelist and perhaps the directory.
std::optional<Request> parse_request(const std::vector<std::string> &args) {
    Request r;
    std::vector<std::string> plain;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--zone" && i + 1 < args.size()) {
            const std::string &z = args[++i];
            unsigned v = 0;
            auto [end, ec] = std::from_chars(z.data(), z.data() + z.size(), v);
            // The whole word must be the number. For "2x" from_chars succeeds with 2 but stops at
            // the "x", so the comparison with the end refuses it; "0" and "65536" fail the range.
            if (ec != std::errc() || end != z.data() + z.size() || v < 1 || v > 65535)
                return std::nullopt;
            r.options.zone = static_cast<std::uint16_t>(v);
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() < 2 || plain.size() > 3 || (plain[0] != "compile" && plain[0] != "users"))
        return std::nullopt;
    r.what = plain[0];
    r.text_file = plain[1];
    if (plain.size() == 3)
        r.dir = plain[2];
    return r;
}

// The configured NODELIST prefix; empty after the failure was reported.
std::string configured_dir(const Options &options) {
    // Sends the loader's progress lines to the error output, so that standard output holds only
    // the closing summary.
    platform::output_sink() = platform::error_output_sink();
    Configuration c;
    if (load_configuration(options.config_file, options.application, c) != config_ok)
        return {};
    app::console_err("\n");
    if (c.settings.nodelist.empty())
        std::fprintf(stderr, "brevutil nodelist: the configuration names no NODELIST\n");
    return c.settings.nodelist;
}

int run_nodelist(const Options &options, const std::vector<std::string> &args) {
    auto r = parse_request(args);
    if (!r) {
        std::fprintf(stderr, "%s\n", usage);
        return 2;
    }
    // The configuration is read only when no directory was named, so a run with DIR needs no
    // configuration file. A named directory becomes a prefix for file names: "out" turns into
    // "out/", while "out/" stays as it is.
    if (r->dir.empty()) {
        r->dir = configured_dir(options);
        if (r->dir.empty())
            return 3;
    } else if (r->dir.back() != '/') {
        r->dir += '/';
    }
    auto text = platform::read_whole_file(platform::resolve_name(r->text_file));
    if (!text) {
        std::fprintf(stderr, "brevutil nodelist: can't read %s\n", r->text_file.c_str());
        return 1;
    }
    auto compiled = nodelist::compile_nodelist_text(*text, r->options);
    // The messages go out before the node count is tested, so a run that writes nothing still
    // shows what was wrong with the text.
    for (const std::string &m : compiled.messages)
        std::fprintf(stderr, "%s: %s\n", r->text_file.c_str(), m.c_str());
    // Nothing usable must not replace an index that works.
    if (compiled.nodes == 0) {
        std::fprintf(stderr, "brevutil nodelist: no nodes in %s, nothing written\n",
                     r->text_file.c_str());
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> files;
    // Counted now because the list is moved away below, and its size could not be relied on
    // afterwards.
    const std::size_t users = compiled.users.size();
    // Both actions compile the whole text and differ only in the pair of files they write. The
    // strings are moved, so compiled.data, compiled.index and compiled.users must not be used
    // after this.
    if (r->what == "compile") {
        files = {{"QNL_DAT.BBS", std::move(compiled.data)},
                 {"QNL_IDX.BBS", std::move(compiled.index)}};
    } else {
        auto list = nodelist::build_user_list(std::move(compiled.users));
        files = {{"FidoUser.LST", std::move(list.list)}, {"FidoUser.IDX", std::move(list.index)}};
    }
    std::string error;
    // The pair is handed over in one call, since an index is of use only with the file it was
    // built for.
    if (!nodelist::replace_files(r->dir, files, error)) {
        std::fprintf(stderr, "brevutil nodelist: %s\n", error.c_str());
        return 1;
    }
    if (r->what == "compile")
        std::printf("%u nodes", static_cast<unsigned>(compiled.nodes));
    else
        std::printf("%zu users", users);
    // Messages alone decide between 0 and 4, even when no line was skipped. Their texts are on the
    // error output already; the summary gives only the counts, such as "1200 nodes, 3 warnings, 2
    // lines skipped".
    if (compiled.messages.empty()) {
        std::printf("\n");
        return 0;
    }
    std::printf(", %zu warnings, %d lines skipped\n", compiled.messages.size(), compiled.skipped);
    return exit_warnings;
}

const Registration reg{{"nodelist",
                        "compile|users [--zone N] NODELIST [DIR]: build the nodelist index and "
                        "data, or the user list (exit 4: written with warnings)",
                        run_nodelist}};

} // namespace
} // namespace app::brevutil
