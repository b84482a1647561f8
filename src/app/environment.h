// What the interactive program runs over: the program state (base, identity, toggles,
// settings) and what the writer and the dialogs keep for the whole run. The main menu builds one
// and every hook app/ fills in gets it as its context.
#pragma once

#include "nodelist_ui/lookup.h"
#include "reader/session.h"
#include "state/program_state.h"
#include "tools/kill_junk.h"
#include "tools/message_out.h"
#include "writer/move_message.h"
#include "writer/writer_context.h"

namespace app {

// The lookups over the state's index, address, area and nodelist settings.
[[nodiscard]] nodelist::NodelistSession nodelist_session_of(ProgramState &state);

struct Environment {
    explicit Environment(ProgramState &s) : state(s), nodelist(nodelist_session_of(s)) {}
    Environment(const Environment &) = delete;
    Environment &operator=(const Environment &) = delete;

    ProgramState &state;
    // The nodelist lookups' session: what they read, and their walk and typed texts.
    nodelist::NodelistSession nodelist;
    // Brought up to date from the state before each use; the quote string, the MSGID
    // counter and the bomb fields stay in it for the run.
    writer::WriterContext writer;
    // The area and message a writing command starts from, and the header it composes: a
    // copy of the reader's taken as the command starts, so writing never moves the reader.
    msgbase::MessageBaseState writing;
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
