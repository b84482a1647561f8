// Locales of 8-bit codesets made for the test run in a scratch folder, so terminals under
// KOI8-R or Latin-1 can be tried without touching the system's locales: run a program
// with LOCPATH set to the folder and LANG to the locale's name.
#pragma once

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_dir.h"

#include <optional>
#include <string>
#include <tuple>

namespace test_support {

inline constexpr const char *koi8r_locale = "ru_RU.KOI8-R";
inline constexpr const char *latin1_locale = "de_DE.ISO-8859-1";

// The folder holding both locales, made once per test program; none where localedef is
// missing or fails (the caller skips, saying so).
inline std::optional<std::string> generated_locale_dir() {
    static TempDir dir("locales");
    static const bool made = [] {
        if (!platform::find_on_path("localedef"))
            return false;
        const std::string base = dir.path();
        for (const auto &[source, codeset, name] :
             {std::tuple{"ru_RU", "KOI8-R", koi8r_locale},
              std::tuple{"de_DE", "ISO-8859-1", latin1_locale}}) {
            // localedef warns with a non-zero code on harmless points: the folder counts.
            (void)platform::run_command("localedef -i " + std::string(source) + " -f " + codeset +
                                        " " + platform::shell_quote(base + name) +
                                        " >/dev/null 2>&1");
            if (!platform::dir_exists(base + name))
                return false;
        }
        return true;
    }();
    if (!made)
        return std::nullopt;
    return dir.path();
}

// The environment prefix of a shell command line running under the locale.
inline std::string locale_env(const std::string &dir, const char *locale) {
    return "env LOCPATH=" + platform::shell_quote(dir) + " LANG=" + locale + " LC_ALL=" + locale +
           " ";
}

inline constexpr const char *no_localedef =
    "localedef is missing or failed: the locales package makes the test locales";

} // namespace test_support
