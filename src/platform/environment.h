// Environment variables, the command interpreter and the program search along PATH.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

[[nodiscard]] std::optional<std::string> env_get(const std::string &name);
void env_set(const std::string &name, const std::string &value);
void env_unset(const std::string &name);
// $COMSPEC, else $SHELL, else /bin/sh.
[[nodiscard]] std::string command_interpreter();
// The directories of PATH, each ending with "/".
[[nodiscard]] std::vector<std::string> path_directories();
// A file found case-insensitively in the current directory, then along PATH.
[[nodiscard]] std::optional<std::string> find_on_path(const std::string &name);
[[nodiscard]] std::optional<std::string> home_directory();
// The directory of the running program's executable, ending with "/".
[[nodiscard]] std::optional<std::string> program_directory();
// The memory available to the process, in bytes.
[[nodiscard]] std::uint64_t memory_available();
// The memory the process holds (its resident set), in bytes.
[[nodiscard]] std::uint64_t memory_in_use();
[[nodiscard]] int process_id();
// Whether a process of that id runs on this machine (one of another user's counts).
[[nodiscard]] bool process_alive(int pid);
// Whether standard output is a terminal rather than a file or a pipe.
[[nodiscard]] bool standard_output_is_terminal();

} // namespace platform
