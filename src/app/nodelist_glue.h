// Where the nodelist lookups and the header editor meet the program state: the lookups'
// session points at the index, the current address and area, and the header editor gets
// the lists and commands of the reader and app/ as hooks.
#pragma once

#include "app/environment.h"
#include "state/program_state.h"
#include "writer/header_editor.h"

namespace app {

// The header editor over the current header; the key that ended it.
int edit_current_header(Environment &env, writer::HeaderEditMode mode);
// The same over `header` with `base` as its area and message and `identity` as the user's
// (the writer's own, or the area a message is moved to).
int edit_header_over(Environment &env, msgbase::MessageBaseState &base,
                     const msgbase::Identity &identity, msgbase::MessageHeader &header,
                     writer::HeaderEditMode mode);
// The same in stored mode over the environment the context points at, for the reader's hook.
int edit_stored_header(void *context);
// The attribute window over the current message, for the bits to change in marked ones.
bool choose_marked_attributes(void *context, msgbase::HeaderChange &change);

} // namespace app
