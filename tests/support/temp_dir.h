// A scratch folder for one test that removes itself, so test runs leave nothing behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace test_support {

class TempDir {
  public:
    explicit TempDir(const char *tag = "test") {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / (std::string("brevora-") + tag + "-XXXXXX"))
                .string();
        if (mkdtemp(tmpl.data()) != nullptr)
            path_ = tmpl + "/";
    }
    ~TempDir() {
        // A forked child (a death test, a killed writer) that ends through exit() must not
        // take the folder from the test that is still using it.
        if (!path_.empty() && getpid() == owner_ && std::getenv("BREVORA_KEEP_TEMP") == nullptr) {
            std::error_code ec;
            // Tests make files read-only to provoke errors; give the owner the bits back.
            for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
            std::filesystem::remove_all(path_, ec);
        }
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    // The folder with a trailing "/", ready to be used as a path prefix.
    [[nodiscard]] const std::string &path() const {
        return path_;
    }
    [[nodiscard]] std::string file(const std::string &name) const {
        return path_ + name;
    }

  private:
    std::string path_;
    pid_t owner_ = getpid();
};

// A folder that lives until the test program ends, for helpers that hand out a path. ctest
// runs every test in a program of its own, so there it is removed after each test.
inline std::string scratch_dir(const char *tag) {
    static std::vector<std::unique_ptr<TempDir>> dirs;
    dirs.push_back(std::make_unique<TempDir>(tag));
    return dirs.back()->path();
}

} // namespace test_support
