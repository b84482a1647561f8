// Made-up message texts for the demo base: chatter, quotes, long articles and screen
// codes, all from a fixed seed so every demo base is the same.
#pragma once

#include <cstdint>
#include <string>

namespace app::demo {

struct Random {
    std::uint32_t state = 12345;
    [[nodiscard]] std::uint32_t next();
    [[nodiscard]] int below(int n);
};

[[nodiscard]] const char *pick_name(Random &r);
[[nodiscard]] const char *pick_topic(Random &r);
// A paragraph of `words` words with no line ends, as many readers store them.
[[nodiscard]] std::string paragraph(Random &r, int words);
// Paragraphs separated by empty lines, about `bytes` long, lines ending in CR.
[[nodiscard]] std::string article(Random &r, std::size_t bytes);
// The first lines of a text quoted with the author's initials.
[[nodiscard]] std::string quote_of(const std::string &body, const std::string &author,
                                   int max_lines);
[[nodiscard]] std::string initials(const std::string &name);

[[nodiscard]] std::string ansi_picture(int which);
[[nodiscard]] std::string mci_greeting(int which);

} // namespace app::demo
