// The viewer's commands that stay in the message: deleting, the associated file,
// printing and the display toggles.
#pragma once

#include "reader/session.h"

#include <optional>
#include <string>

namespace reader {

void toggle_deleted_view(Session &s);
void toggle_default_origin(Session &s);
void toggle_wrapping(Session &s);

void delete_or_undelete(Session &s);

// Where the message's associated file is: a name with a path part is used as it is, a
// bare name is looked for in the area's file area. None after a note.
struct AssocFile {
    std::string full_name;
    std::string directory; // empty for a name used as it is
    std::string name;
};
[[nodiscard]] std::optional<AssocFile> locate_assoc_file(const Session &s);
void view_assoc_file(Session &s);

} // namespace reader
