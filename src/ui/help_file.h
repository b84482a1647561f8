// The help file: finding brevora.hlp, building its topic index and reading a
// topic's lines back. Pure text handling, so the parser can be fuzzed alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr std::size_t help_max_topics = 150;
inline constexpr std::size_t help_name_length = 8;
// Lines are read in pieces of at most this many bytes, line feed included.
inline constexpr std::size_t help_line_max = 79;
inline constexpr const char *help_file_name = "brevora.hlp";

struct HelpTopic {
    std::string name;         // up to 8 characters, exactly as in the header line
    int rows = 3;             // window rows: frame, text lines and the continue line
    int width = 18;           // window columns
    std::size_t position = 0; // byte offset of the first text line
};

struct HelpLine {
    std::string text;     // with its line feed when the line had one
    std::size_t next = 0; // offset of the following piece
};

// The next piece of text from offset, read the way a text-mode stream reads a
// line into an 80-byte buffer: up to the line feed or 79 bytes; a carriage
// return before a line feed is dropped.
[[nodiscard]] std::optional<HelpLine> help_read_line(std::string_view text, std::size_t offset);

[[nodiscard]] std::vector<HelpTopic> help_parse_index(std::string_view text);

// The topic's text lines (rows - 3 of them, fewer at the end of the text).
[[nodiscard]] std::vector<std::string> help_topic_lines(std::string_view text,
                                                        const HelpTopic &topic);

// brevora.hlp in the current directory, then along PATH, then in each of
// data_dirs (the installed data directory).
[[nodiscard]] std::optional<std::string> find_help_file(const std::vector<std::string> &data_dirs);

} // namespace ui
