#!/usr/bin/env bash
# Fails when src/ keeps a context in a global: a static pointer to a state, session, context,
# environment, hooks, io or sink record, or one declared at namespace scope, or a static context,
# environment or session record itself (hooks get their context as their first argument instead, and
# the environment is built by the main menu). Usage: check_contexts.sh [SOURCE_ROOT]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

records='[A-Za-z_:]*(State|Session|Context|Environment|Hooks|Io|Sink)'
# A static one anywhere, or an unindented one (namespaces are not indented, members are).
patterns=(
    "static[[:space:]]+(const[[:space:]]+)?${records}[[:space:]]*\*"
    "^(inline[[:space:]]+)?(const[[:space:]]+)?${records}[[:space:]]*\*[[:space:]]*&?[[:space:]]*[a-z_][a-z_0-9]*[[:space:]]*(=[^=]|;)"
    "static[[:space:]]+[A-Za-z_:]*(Context|Environment|Session)[[:space:]]+[a-z_][a-z_0-9]*[[:space:]]*[;={]"
)

# The patterns must still catch the forms they are for.
probes=(
    "    static ProgramState *state = nullptr;"
    "ProgramState *current_state = nullptr;"
    "static msgbase::MessageBaseState *base = nullptr;"
    "static const mail::MailIo *io = nullptr;"
    "platform::OutputSink *sink = nullptr;"
    "reader::Session *active;"
    "    static writer::WriterContext c;"
    "    static NodelistSession session;"
)
for probe in "${probes[@]}"; do
    caught=0
    for p in "${patterns[@]}"; do
        grep -qE "$p" <<<"$probe" && caught=1
    done
    if [ $caught -eq 0 ]; then
        echo "the check misses: $probe"
        exit 2
    fi
done

status=0
for p in "${patterns[@]}"; do
    if grep -rnE "$p" --include='*.cpp' --include='*.h' src; then
        status=1
    fi
done
[ $status -eq 0 ] || echo "a context kept in a global (above): pass it to the hooks instead"
exit $status
