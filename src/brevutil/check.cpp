// brevutil check [AREA] [--repair]: reads the whole base (or one area) and says in plain
// lines what is wrong; --repair mends what can be mended without losing a message, under
// the mail pass lock, keeping a copy of every file it changes.
#include <cstdio>
#include <string>

#include "brevutil/base_access.h"
#include "msgbase/base_check.h"
#include "msgbase/pass_lock.h"

namespace app::brevutil {
namespace {

void say(const std::string &line) {
    std::printf("%s\n", printable_field(line).c_str());
}

std::vector<msgbase::Finding> check_all(const ProgramState &state,
                                        std::optional<std::uint16_t> area) {
    const std::string &path = state.base.current_path;
    std::vector<msgbase::Finding> found;
    auto areas = area ? std::vector<std::uint16_t>{*area} : msgbase::areas_with_files(path);
    for (std::uint16_t a : areas)
        for (auto &f : msgbase::check_area(path, a))
            found.push_back(std::move(f));
    if (!area)
        for (auto &f :
             msgbase::check_base_files(path, state.settings.total_areas, state.settings.inbound))
            found.push_back(std::move(f));
    return found;
}

int run_check(const Options &options, const std::vector<std::string> &args) {
    bool repair = false;
    std::optional<std::uint16_t> area;
    for (const std::string &a : args) {
        if (a == "--repair")
            repair = true;
        else if (!area && (area = parse_area_number(a)))
            continue;
        else {
            std::fprintf(stderr, "usage: brevutil check [AREA] [--repair]\n");
            return 2;
        }
    }
    auto state = open_base(options);
    if (!state)
        return 3;
    auto found = check_all(*state, area);
    for (const auto &f : found)
        say(f.line);
    if (!repair || found.empty())
        return found.empty() ? 0 : 1;
    platform::OwnedFile lock;
    if (msgbase::take_pass_lock(state->base.current_path, 60000, lock) !=
        msgbase::PassLock::taken) {
        std::fprintf(stderr, "brevutil: a mail pass holds %s; nothing repaired\n",
                     msgbase::pass_lock_file_name(state->base.current_path).c_str());
        return 1;
    }
    // Read again under the lock: a pass that ended meanwhile may have changed the files.
    found = check_all(*state, area);
    bool all = true;
    for (const auto &f : found)
        all = all && f.repairable;
    bool mended = msgbase::repair_findings(found, say);
    if (!all)
        say("Some of the damage cannot be mended without losing a message; it is left as it is");
    return all && mended ? 0 : 1;
}

const Registration reg{{"check",
                        "[AREA] [--repair]: check the message base files (exit 1 on damage); "
                        "--repair mends what it can, keeping copies",
                        run_check}};

} // namespace
} // namespace app::brevutil
