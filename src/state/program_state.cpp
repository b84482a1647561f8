// Filling the program-wide record from the configuration, and the personal-mail test.
#include "state/program_state.h"

#include "platform/ascii.h"

namespace app {

// Moves the parsed configuration into the program-wide record, derives the starting toggles from
// it, and hands the area code its own copy of the parts it needs. The personal-mail test stands
// apart: it works only on the header, names and user number passed in.
void apply_configuration(ProgramState &state, Configuration &&config) {
    state.settings = std::move(config.settings);
    state.user_names = std::move(config.user_names);
    state.own_addresses = std::move(config.own_addresses);
    state.message_paths = std::move(config.message_paths);
    state.function_key_commands = std::move(config.function_key_commands);
    state.default_origin = std::move(config.default_origin);
    // Read from state.settings, since config.settings has already been moved from.
    state.toggles.always_default_origin = state.settings.use_default;
    state.toggles.skip_deleted = state.settings.skip_deleted != 0;
    state.quiet = !state.settings.bell;
}

msgbase::AreaSettings area_settings(const ProgramState &state) {
    msgbase::AreaSettings s;
    s.areas_file = state.settings.msgareas;
    s.no_track = state.settings.notrack;
    s.user_names = state.user_names;
    s.own_addresses = state.own_addresses;
    return s;
}

bool is_addressed_to_user(msgbase::MessageHeader &header,
                          const std::vector<std::string> &user_names, std::uint16_t user_number) {
    std::string &to = header.to;
    // The header itself is shortened, so later readers see the trimmed name too; an all-blank one
    // ends up empty.
    while (!to.empty() && to.back() == ' ')
        to.pop_back();
    for (const auto &name : user_names)
        if (platform::equal_nocase(to, name))
            return true;
    // "sysop" in any case matches for user 1 only.
    return user_number == 1 && platform::equal_nocase(to, "SYSOP");
}

} // namespace app
