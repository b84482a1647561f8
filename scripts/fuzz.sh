#!/usr/bin/env bash
# Short runs of every fuzz target in a fuzz build: fuzz.sh [BUILD_DIR] [SECONDS]. A finding
# (crash, undefined behaviour, leak, timeout, memory limit) fails the script with the
# fuzzer's report and the input that reproduces it.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-${FUZZ_SECONDS:-30}}

# Undefined behaviour is already fatal (-fno-sanitize-recover); the stack shows where.
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1

failed=()
for f in "$build"/fuzz/fuzz_*; do
    [ -x "$f" ] || continue
    name=$(basename "$f")
    corpus="fuzz/corpus/${name#fuzz_}"
    work="$build/corpus-$name"
    findings="$build/findings-$name/"
    log="$build/$name.log"
    rm -rf "$findings"
    mkdir -p "$work" "$findings"
    seeds=()
    [ -d "$corpus" ] && seeds=("$corpus")
    echo "-- $name"
    if "$f" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$findings" "$work" "${seeds[@]}" >"$log" 2>&1; then
        tail -n 1 "$log"
        continue
    fi
    failed+=("$name")
    echo "FINDING in $name; the fuzzer's report:"
    # The report without the progress lines of the run before it.
    grep -vE '^#[0-9]+[[:space:]]|^INFO: ' "$log"
    for repro in "$findings"*; do
        [ -f "$repro" ] || continue
        echo "reproducer $repro ($(stat -c %s "$repro") bytes), run again with: $f $repro"
        od -A x -t x1z -v "$repro" | head -n 32
    done
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz findings in: ${failed[*]}"
    exit 1
fi
