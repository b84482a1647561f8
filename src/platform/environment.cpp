// Environment and program search.
#include "platform/environment.h"

#include "platform/files.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace platform {

// Reads and changes the process environment, looks for programs and asks the kernel about memory
// and processes. The lookups of variables go through env_get, which copies the value because a
// later change of the environment may invalidate the text getenv points to. Nothing is kept
// between calls.
std::optional<std::string> env_get(const std::string &name) {
    const char *v = std::getenv(name.c_str());
    if (!v)
        return std::nullopt;
    return std::string(v);
}

void env_set(const std::string &name, const std::string &value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void env_unset(const std::string &name) {
    ::unsetenv(name.c_str());
}

std::string command_interpreter() {
    for (const char *name : {"COMSPEC", "SHELL"}) {
        auto v = env_get(name);
        if (v && !v->empty())
            return *v;
    }
    return "/bin/sh";
}

std::vector<std::string> path_directories() {
    std::vector<std::string> dirs;
    auto path = env_get("PATH");
    if (!path)
        return dirs;
    std::size_t start = 0;
    while (start <= path->size()) {
        auto end = path->find(':', start);
        if (end == std::string::npos)
            end = path->size();
        std::string d = path->substr(start, end - start);
        // Empty entries are dropped: "/bin::/usr/bin/" gives "/bin/" and "/usr/bin/".
        if (!d.empty()) {
            if (d.back() != '/')
                d += '/';
            dirs.push_back(d);
        }
        start = end + 1;
    }
    return dirs;
}

std::optional<std::string> find_on_path(const std::string &name) {
    if (file_exists(name))
        return resolve_name(name);
    // A name that carries a path is tried only as given, not below each directory.
    if (name_has_path(name))
        return std::nullopt;
    for (const auto &d : path_directories()) {
        std::string p = d + name;
        if (file_exists(p))
            return resolve_name(p);
    }
    return std::nullopt;
}

std::optional<std::string> home_directory() {
    auto h = env_get("HOME");
    if (!h || h->empty())
        return std::nullopt;
    return h;
}

std::optional<std::string> program_directory() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return std::nullopt;
    // readlink writes no terminating zero, so the length must come from n.
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return path.substr(0, slash + 1);
}

std::uint64_t memory_available() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (in >> key >> value >> unit) {
        // The file counts in units of 1024 bytes. The loop needs three fields per line and ends at
        // the first line that breaks this pattern.
        if (key == "MemAvailable:")
            return value * 1024;
    }
    return 640 * 1024;
}

std::uint64_t memory_in_use() {
    std::ifstream in("/proc/self/statm");
    std::uint64_t size = 0, resident = 0;
    if (!(in >> size >> resident))
        return 0;
    // statm counts pages, not bytes.
    return resident * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

int process_id() {
    return static_cast<int>(::getpid());
}

bool process_alive(int pid) {
    // Signal 0 only tests; EPERM means the process exists but belongs to someone else. Zero and
    // negative ids would address process groups.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

bool standard_output_is_terminal() {
    return ::isatty(1) == 1;
}

} // namespace platform
