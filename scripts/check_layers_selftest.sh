#!/usr/bin/env bash
# Shows that check_layers.sh fails on a forbidden include in every folder it knows (and in
# a test folder) and passes a tree without one. Usage: check_layers_selftest.sh [SOURCE_ROOT]
set -uo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd) || exit 2
check="$root/scripts/check_layers.sh"
ours=$(sed -n 's/^ours="\(.*\)"$/\1/p' "$check")
[ -n "$ours" ] || { echo "no folder list in $check"; exit 2; }

tree=$(mktemp -d) || exit 2
trap 'rm -rf "$tree"' EXIT
status=0
for folder in $ours; do
    [ "$folder" = app ] && continue # app may use everything
    mkdir -p "$tree/src/$folder"
    echo '#include "app/startup.h"' >"$tree/src/$folder/probe.cpp"
done
mkdir -p "$tree/tests/writer"
echo '#include "reader/session.h"' >"$tree/tests/writer/probe_test.cpp"

out=$(bash "$check" "$tree")
if [ $? -eq 0 ]; then
    echo "the check passed a tree of forbidden includes"
    status=1
fi
for folder in $ours; do
    [ "$folder" = app ] && continue
    if ! grep -q "^src/$folder/probe.cpp:1: $folder/ may not include" <<<"$out"; then
        echo "no complaint about src/$folder/probe.cpp"
        status=1
    fi
done
grep -q "^tests/writer/probe_test.cpp:1: writer/ may not include" <<<"$out" || {
    echo "no complaint about tests/writer/probe_test.cpp"
    status=1
}

rm -rf "$tree/src" "$tree/tests"
mkdir -p "$tree/src/app" "$tree/src/ui" "$tree/tests"
echo '#include "ui/screen.h"' >"$tree/src/app/fine.cpp"
echo '#include "platform/files.h"' >"$tree/src/ui/fine.cpp"
if ! bash "$check" "$tree" >/dev/null; then
    echo "the check failed a tree of allowed includes"
    status=1
fi
exit "$status"
