// A search pattern: a plain text or a regular expression (PCRE2), letters compared
// without their case (ASCII ones, or those of the texts' set when it is given). Patterns come from
// users and scripts, so every match is bounded: a pattern that would backtrack for ever is given up
// and counts as not found.
#pragma once

#include "platform/charset.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace msgbase {

enum class PatternKind : std::uint8_t {
    plain, // the text anywhere
    whole, // the whole field, as the From and To tests compare names
    regex, // a regular expression anywhere
};

class Pattern {
  public:
    Pattern(Pattern &&) noexcept;
    Pattern &operator=(Pattern &&) noexcept;
    ~Pattern();

    // Whether the text holds the pattern; false also when the match limit was reached.
    [[nodiscard]] bool matches(std::string_view text) const;
    // Whether the last match was given up at the limit (tests and the batch tool's note).
    [[nodiscard]] bool gave_up() const;
    // The text and kind it was made from.
    [[nodiscard]] const std::string &source() const;
    [[nodiscard]] PatternKind kind() const;

    struct Impl;

  private:
    explicit Pattern(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    friend std::optional<Pattern> compile_in(std::string_view, PatternKind, std::string *,
                                             const platform::Charset *);
};

// Longest pattern accepted: the longest field of the search dialog and then some.
inline constexpr std::size_t most_pattern_bytes = 1024;
// Steps one match may take before it is given up, and how deep it may nest.
inline constexpr std::uint32_t pattern_match_limit = 1'000'000;
inline constexpr std::uint32_t pattern_depth_limit = 10'000;

// None when the expression is wrong or too long; `error` then says why, with the offset.
[[nodiscard]] std::optional<Pattern> compile_pattern(std::string_view text, PatternKind kind,
                                                     std::string *error = nullptr);
// For texts of one set, the pattern given in that set: its letters fold as the set's do,
// accented and Cyrillic ones included; UTF-8 texts are matched as characters (malformed
// bytes in them match no letter).
[[nodiscard]] std::optional<Pattern> compile_pattern_for(const platform::Charset &set,
                                                         std::string_view text, PatternKind kind,
                                                         std::string *error = nullptr);
// The implementation of both: a null set is bytes with ASCII letters folded.
[[nodiscard]] std::optional<Pattern> compile_in(std::string_view text, PatternKind kind,
                                                std::string *error, const platform::Charset *set);

} // namespace msgbase
