// What the interactive program runs over: the program state (base, identity, toggles,
// settings) and what the writer and the dialogs keep for the whole run. The main menu builds one
// and every hook app/ fills in gets it as its context.
#pragma once

#include "reader/session.h"
#include "state/program_state.h"
#include "tools/kill_junk.h"
#include "tools/message_out.h"
#include "writer/move_message.h"
#include "writer/writer_context.h"

namespace app {

struct Environment {
    explicit Environment(ProgramState &s) : state(s) {}
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    ProgramState &state;
    // Brought up to date from the state before each use; the quote string, the MSGID
    // counter and the bomb fields stay in it for the run.
    writer::WriterContext writer;
    writer::MoveChoices move_choices;
    tools::JunkCriteria kept_junk = tools::junk_example();
    reader::SearchCriteria search;
    reader::Marks marks;        // the marked messages of every area
    tools::PrintSettings print; // from the configuration, then as the forms change them
};

// The environment a hook's context points at.
[[nodiscard]] inline Environment &environment_of(void *context) {
    return *static_cast<Environment *>(context);
}

} // namespace app
