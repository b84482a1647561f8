// ShellOut: save the screen, give the terminal to the child, then put back directory,
// terminal, cells and cursor. The memory-image swapping is not needed on Linux.
#include "app/shell_out.h"

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

namespace app {
namespace {

template <typename Run> int with_terminal_handed_over(bool interactive_shell, Run run) {
    ui::SavedScreen saved;
    if (!ui::screen_save(saved)) {
        ui::show_error(" Not enough memory ");
        return -1;
    }
    ui::screen_refresh();
    ui::terminal().suspend();
    if (interactive_shell)
        ui::terminal().write_plain(platform::OutputStream::out,
                                   "\x1b[2J\x1b[H\x1b[0m`EXIT' to return...'\n");
    std::string directory = platform::current_directory();
    int result = run();
    static_cast<void>(platform::change_directory(directory));
    ui::terminal().resume();
    ui::hide_pointer();
    ui::screen_restore(saved);
    ui::screen_invalidate();
    ui::screen_refresh();
    return result;
}

} // namespace

int SpawnCommand(const std::string &command) {
    if (command.empty())
        return 1;
    return platform::run_command(command) & 0xFF;
}

void ShellOut(const std::string &command) {
    bool interactive_shell = command.empty();
    static_cast<void>(with_terminal_handed_over(interactive_shell, [&] {
        if (interactive_shell)
            return platform::run_program(platform::command_interpreter(), {}) & 0xFF;
        return SpawnCommand(command);
    }));
}

int shell_out_batch(const std::string &script, const std::vector<std::string> &args) {
    return with_terminal_handed_over(false,
                                     [&] { return platform::run_batch(script, args) & 0xFF; });
}

} // namespace app
