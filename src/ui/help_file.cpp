// Building the help index. A header line is "<" and an 8-character name; the
// topic's text runs to the next line beginning with "<"; "<end>" stops it all.
#include "ui/help_file.h"

#include "platform/environment.h"
#include "platform/files.h"

#include <algorithm>

namespace ui {

// Help text is cut into pieces here for both the index and the display, so the rows counted match
// the lines read back later. The index keeps only names, sizes and byte offsets, so
// help_topic_lines needs the same text that was indexed.
std::optional<HelpLine> help_read_line(std::string_view text, std::size_t offset) {
    if (offset >= text.size())
        return std::nullopt;
    HelpLine line;
    std::size_t i = offset;
    // A longer line continues as the next piece, which counts as another row.
    while (i < text.size() && line.text.size() < help_line_max) {
        char c = text[i++];
        if (c == '\r' && i < text.size() && text[i] == '\n')
            continue;
        line.text.push_back(c);
        if (c == '\n')
            break;
    }
    line.next = i;
    return line;
}

namespace {

std::string topic_name(std::string_view header) {
    std::string_view name = header.substr(1, help_name_length);
    auto lf = name.find('\n');
    if (lf != std::string_view::npos)
        name = name.substr(0, lf);
    return std::string(name);
}

} // namespace

std::vector<HelpTopic> help_parse_index(std::string_view text) {
    std::vector<HelpTopic> topics;
    std::size_t offset = 0;
    while (auto line = help_read_line(text, offset)) {
        offset = line->next;
        // Tested before the plain "<", or it would become a topic named "end>".
        if (line->text.starts_with("<end>"))
            break;
        // A piece always holds at least one character, so front() is valid.
        if (line->text.front() == '<') {
            if (topics.size() == help_max_topics)
                break;
            // The offset has already moved past the header, so it marks the first text line.
            topics.push_back(HelpTopic{topic_name(line->text), 3, 18, offset});
            continue;
        }
        if (topics.empty())
            continue;
        HelpTopic &t = topics.back();
        t.rows += 1;
        // The size includes the line feed: 40 characters plus it give 43.
        t.width = std::max(t.width, static_cast<int>(line->text.size()) + 2);
    }
    return topics;
}

std::vector<std::string> help_topic_lines(std::string_view text, const HelpTopic &topic) {
    std::vector<std::string> lines;
    std::size_t offset = topic.position;
    for (int n = 0; n < topic.rows - 3; ++n) {
        auto line = help_read_line(text, offset);
        // The file is read again for display and may have become shorter.
        if (!line)
            break;
        lines.push_back(std::move(line->text));
        offset = line->next;
    }
    return lines;
}

std::optional<std::string> find_help_file(const std::vector<std::string> &data_dirs) {
    if (auto found = platform::find_on_path(help_file_name))
        return found;
    for (const auto &dir : data_dirs) {
        // back() needs a non-empty string.
        if (dir.empty())
            continue;
        std::string path = dir.back() == '/' ? dir : dir + "/";
        path += help_file_name;
        if (platform::file_exists(path))
            return platform::resolve_name(path);
    }
    return std::nullopt;
}

} // namespace ui
