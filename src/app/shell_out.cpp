// ShellOut: save the screen, give the terminal to the child, then put back directory,
// terminal, cells and cursor. Swapping frees nothing on Linux; it keeps the swap file,
// made before the child and removed after it, and the lines users of SWAP know.
#include "app/shell_out.h"

#include "config/config.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/text_format.h"
#include "ui/keys.h"
#include "ui/popup.h"
#include "ui/screen.h"

#include <cstdio>
#include <optional>

namespace app {
namespace {

// A start that failed before the child existed (no process could be made): DOS's
// "insufficient memory", which is what it amounts to.
constexpr int start_failed = 8;

int &child_exit_code() {
    static int code = 0;
    return code;
}

// Straight to the terminal: while a child runs the screen is not ours to draw on.
void say(const std::string &text) {
    ui::terminal().write_plain(platform::OutputStream::out, text);
}

using platform::format;

bool names_a_path(const std::string &name) {
    return name.find_first_of(":\\/") != std::string::npos;
}

template <typename Run> int with_terminal_handed_over(bool interactive_shell, Run run) {
    ui::SavedScreen saved;
    if (!ui::screen_save(saved)) {
        ui::show_error(" Not enough memory ");
        return -1;
    }
    ui::screen_refresh();
    ui::terminal().suspend();
    if (interactive_shell)
        say("\x1b[2J\x1b[H\x1b[0m`EXIT' to return...'\n");
    std::string directory = platform::current_directory();
    int result = run();
    bool back = platform::change_directory(directory);
    ui::terminal().resume();
    ui::hide_pointer();
    ui::screen_restore(saved);
    ui::screen_invalidate();
    ui::screen_refresh();
    if (!back) {
        ui::show_error(" Can't return to " + directory + " ");
        ui::wait_key_and_dismiss();
    }
    return result;
}

// The swap file holds what the swap kernel would keep: the size, program and tail.
bool write_swap_record(platform::File &f, std::uint64_t size, const std::string &program,
                       const std::string &arguments) {
    std::string record = format("%lu\r\n", static_cast<unsigned long>(size)) + program + "\r\n" +
                         arguments.substr(0, 127) + "\r";
    return platform::file_write(f, record.data(), record.size()) ==
           static_cast<long>(record.size());
}

// What the command interpreter answers when it found nothing to run (126: found, not
// executable; 127: not found).
bool is_start_failure(int code) {
    return code == 126 || code == 127;
}

std::string first_word(const std::string &command) {
    std::size_t start = command.find_first_not_of(' ');
    if (start == std::string::npos)
        return "";
    return command.substr(start, command.find(' ', start) - start);
}

int run_line(const platform::ShellCommand &line) {
    int code = platform::run_command(line);
    return code < 0 ? start_failed : code;
}

} // namespace

SwapSettings &swap_settings() {
    static SwapSettings s;
    return s;
}

SwapSettings swap_settings_from(const Settings &settings) {
    return SwapSettings{settings.swap, settings.use_ems, settings.swap_drive, settings.swap_file};
}

int last_child_exit_code() {
    return child_exit_code();
}

int SwapAndExec(const std::string &program, const std::string &arguments,
                const platform::ShellCommand::Values &values, const std::string &directory) {
    const std::string &path = swap_settings().file;
    std::uint64_t size = platform::memory_in_use();
    say("\n\x1b[K");
    // No expanded-memory manager exists here, so USEEMS goes on to the swap file.
    auto opened =
        platform::file_open_owned(path, platform::Access::write, platform::Share::deny_read_write,
                                  platform::open_create | platform::open_truncate);
    if (!opened.ok()) {
        say("\n");
        say(format("ERROR! Cannot Swap to EMS or Disk File `%s'\n", path.c_str()));
        return -1;
    }
    say(format("Swapping %lu bytes to disk file `%s'...\n", static_cast<unsigned long>(size),
               path.c_str()));
    bool written = write_swap_record(opened.file.get(), size, program, arguments);
    written = opened.file.close() && written;
    int result = 1;
    if (written) {
        platform::ShellCommand line;
        line.line = platform::shell_quote(program) + (arguments.empty() ? "" : " " + arguments);
        line.values = values;
        line.directory = directory;
        int code = platform::run_command(line);
        result = code < 0 ? start_failed : 0;
        child_exit_code() = code < 0 ? 0 : code;
        say("\r\n\x1b[KOne moment, reloading...");
    }
    if (!platform::file_delete(path))
        say(format("\r\n\x1b[KCan't delete swap file `%s'\n", path.c_str()));
    return result;
}

int SpawnCommand(const platform::ShellCommand &command) {
    if (command.line.empty())
        return 1;
    int result = -1;
    if (swap_settings().swap) {
        std::string line = command.line.substr(0, command.line.find('\n'));
        std::size_t start = line.find_first_not_of(' ');
        line = start == std::string::npos ? "" : line.substr(start);
        std::size_t blank = line.find(' ');
        std::string program = line.substr(0, blank);
        std::string arguments = blank == std::string::npos ? "" : line.substr(blank + 1);
        std::optional<std::string> found = names_a_path(program)
                                               ? std::optional<std::string>(program)
                                               : platform::find_on_path(program);
        if (program.empty() || !found)
            return 99;
        // Found in the current folder: the command interpreter itself would look only
        // along PATH.
        if (!names_a_path(*found))
            found = "./" + *found;
        result = SwapAndExec(*found, arguments, command.values, command.directory);
        if (result == 0)
            result = last_child_exit_code();
    }
    if (result == -1)
        result = run_line(command);
    return result & 0xFF;
}

void ShellOut(const platform::ShellCommand &command) {
    static_cast<void>(shell_out_ran(command));
}

bool shell_out_ran(const platform::ShellCommand &command) {
    // Every command runs through it, and a shell that cannot start shows nothing of its own.
    const std::string interpreter = platform::command_interpreter();
    if (!platform::find_on_path(interpreter)) {
        ui::show_error(" Can't run " + interpreter + " ");
        ui::wait_key_and_dismiss();
        return false;
    }
    bool interactive_shell = command.line.empty();
    bool handed_over = false;
    int code = with_terminal_handed_over(interactive_shell, [&] {
        handed_over = true;
        return SpawnCommand(
            interactive_shell ? platform::ShellCommand(platform::command_interpreter()) : command);
    });
    if (!handed_over) // the hand-over said why
        return false;
    if (interactive_shell)
        return true;
    bool not_found = swap_settings().swap && code == 99;
    if (!not_found && !is_start_failure(code))
        return true;
    ui::show_error(" Can't run " + first_word(command.line) + " ");
    ui::wait_key_and_dismiss();
    return false;
}

int shell_out_batch(const std::string &script, const std::vector<std::string> &args) {
    bool handed_over = false;
    int code = with_terminal_handed_over(false, [&] {
        handed_over = true;
        return platform::run_batch(script, args);
    });
    if (!handed_over) // the hand-over said why
        return -1;
    if (code < 0) {
        std::size_t slash = script.find_last_of('/');
        ui::show_error(" Can't run " + script.substr(slash == std::string::npos ? 0 : slash + 1) +
                       " ");
        ui::wait_key_and_dismiss();
        return -1;
    }
    return code & 0xFF;
}

} // namespace app
