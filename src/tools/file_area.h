// Finding the directory of a file area by the message area's name in the file-area list
// (FLSEARCH), so the reader can locate a message's associated file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// The directory (ending with a separator, at most 80 characters) of the file area named
// area_name, or none. An unset or unreadable list is reported and waited for.
[[nodiscard]] std::optional<std::string> find_file_area(const std::string &flsearch_file,
                                                        std::string_view area_name);

// One line of the list: the directory and the area name, or none for a skipped line.
struct FileAreaLine {
    std::string directory;
    std::string name;
};
[[nodiscard]] std::optional<FileAreaLine> parse_file_area_line(std::string_view line);

} // namespace tools
