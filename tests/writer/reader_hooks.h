// The reader's line layout as the writer's next_line hook, filled the way app/ fills it,
// for the writer tests that lay out a text.
#pragma once

#include "reader/line_layout.h"
#include "writer/writer_context.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace writer_test {

inline std::size_t reader_next_line(std::string_view text, std::size_t pos, int width,
                                    writer::TextCoding coding, std::string &line) {
    reader::DisplayLine d =
        reader::next_line(text, pos, width, true, {coding.utf8, coding.soft_returns});
    line = std::move(d.text);
    return d.next;
}

} // namespace writer_test
