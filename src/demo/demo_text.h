// Message texts for the demo base, written as people write them: questions and answers on
// a few subjects, personal netmail, long reports, screen codes. Picked with a fixed seed,
// so every demo base is the same.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace app::demo {

struct Random {
    std::uint32_t state = 12345;
    [[nodiscard]] std::uint32_t next();
    [[nodiscard]] int below(int n);
};

// A subject people talk about: the message that opens it and answers others give.
struct Topic {
    const char *subject;
    const char *opening;
    std::array<const char *, 6> answers;
};

[[nodiscard]] const char *pick_name(Random &r);
[[nodiscard]] const Topic &topic(int n); // any n; the topics repeat
// One answer of the topic, sometimes with a remark before or after it.
[[nodiscard]] std::string answer(Random &r, const Topic &t);
[[nodiscard]] std::string netmail_body(int n);

// The first lines of a text as a reply quotes them (" AB> "), wrapped as a reader shows
// them; control lines and the quotes in it are left out.
[[nodiscard]] std::string quote_of(const std::string &body, const std::string &author,
                                   int max_lines);
[[nodiscard]] std::string initials(const std::string &name);

// Long texts of about `bytes` bytes, lines ending in CR: kind 0 a FAQ, 1 a nodelist
// change report, 2 mail statistics. The subject names what it is.
[[nodiscard]] std::string long_text(Random &r, int kind, std::size_t bytes);
[[nodiscard]] std::string long_subject(int kind, int issue);

[[nodiscard]] std::string ansi_picture(int which);
[[nodiscard]] std::string ansi_title(int which);
[[nodiscard]] std::string mci_notice(int which);
[[nodiscard]] std::string mci_subject(int which);

} // namespace app::demo
