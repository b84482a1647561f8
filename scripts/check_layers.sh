#!/usr/bin/env bash
# Fails when a file includes a header of a folder its own folder may not use (the
# who-may-call-whom table of HACKING.md). Every library sees all of src/ on its include
# path, so without this a forbidden include compiles. Tests of a folder may use what the
# folder may use; tests/support is open to all. Usage: check_layers.sh [SOURCE_ROOT]
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 2

ours="platform terminal msgbase config ui nodelist nodelist_ui layout tools reader writer mail demo state mailpass brevutil app"
declare -A may_use=(
    [platform]=""
    [terminal]="platform"
    [msgbase]="platform"
    [config]="platform msgbase"
    [ui]="platform"
    [nodelist]="platform msgbase"
    [nodelist_ui]="platform msgbase nodelist ui"
    [layout]="platform ui msgbase"
    [tools]="platform msgbase nodelist ui layout"
    [reader]="platform ui msgbase nodelist nodelist_ui layout tools"
    [writer]="platform ui msgbase nodelist nodelist_ui layout tools"
    [mail]="platform msgbase nodelist"
    [demo]="platform config msgbase nodelist"
    [state]="platform config msgbase nodelist"
    [mailpass]="platform state config msgbase nodelist mail"
    [brevutil]="platform config demo state mailpass msgbase nodelist tools"
    [app]="$ours"
)

is_in() {
    local word=$1 list=$2
    [[ " $list " == *" $word "* ]]
}

status=0
check_tree() {
    local tree=$1 file folder named used allowed
    while IFS=: read -r file line text; do
        folder=${file#"$tree"/}
        folder=${folder%%/*}
        is_in "$folder" "$ours" || continue
        used=${text#*include}
        named=${used#"${used%%[!$' \t']*}"} # without the blanks after "include"
        used=${named:1}                      # nor the opening quote or angle bracket
        while [[ $used == ../* ]]; do # "../msgbase/x.h" reaches a sibling folder
            used=${used#../}
        done
        used=${used#src/}
        used=${used%%/*}
        is_in "$used" "$ours" || continue
        allowed="$folder ${may_use[$folder]}"
        is_in "$used" "$allowed" && continue
        echo "$file:$line: $folder/ may not include $named (it may use: ${allowed% })"
        status=1
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<](\.\./)*(src/)?[a-z_]+/' \
                 --include='*.cpp' --include='*.h' "$tree")
}

check_tree src
check_tree tests
if [ "$status" -ne 0 ]; then
    echo "layer check failed: see the who-may-call-whom table in HACKING.md"
fi
exit "$status"
