#!/usr/bin/env bash
# Times the benchmarks of two commits side by side: bench_compare.sh BEFORE AFTER [FILTER]
# Both are built Release (bench programs only) in scratch worktrees, then every bench program
# runs ROUNDS times (default 5), before and after alternately; one Markdown table of medians.
# FILTER is Google Benchmark's --benchmark_filter. JOBS (default 4) caps the build, TIME picks
# real_time (default) or cpu_time, SLOWER the flagged ratio (default 1.05); RESULTS=DIR keeps
# the JSON output of every run.
set -euo pipefail
if [ $# -lt 2 ] || [ $# -gt 3 ]; then
    echo "usage: $0 BEFORE AFTER [FILTER]" >&2
    exit 2
fi
filter=${3:-.}
rounds=${ROUNDS:-5}
jobs=${JOBS:-4}
repo=$(git rev-parse --show-toplevel)
commits=("$(git rev-parse --verify "$1^{commit}")" "$(git rev-parse --verify "$2^{commit}")")
sides=(before after)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/bench-compare.XXXXXX")
cleanup() {
    [ -n "${RESULTS:-}" ] && [ -d "$scratch/results" ] && mkdir -p "$RESULTS" && cp "$scratch"/results/* "$RESULTS"/
    for side in "${sides[@]}"; do
        [ -d "$scratch/$side" ] && git -C "$repo" worktree remove --force "$scratch/$side" 2>/dev/null
    done
    rm -rf "$scratch"
    git -C "$repo" worktree prune
}
trap cleanup EXIT

declare -A programs # side -> bench programs with at least one benchmark the filter matches
for i in 0 1; do
    side=${sides[$i]}
    src=$scratch/$side
    git -C "$repo" worktree add --detach -q "$src" "${commits[$i]}"
    cmake -S "$src" -B "$src/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBREVORA_TESTS=OFF \
        -DBREVORA_BENCH=ON >"$scratch/$side.configure.log"
    mapfile -t targets < <(ninja -C "$src/build" -t targets all | sed -n 's/^\(bench_[A-Za-z0-9_]*\): phony$/\1/p')
    if [ ${#targets[@]} -eq 0 ]; then
        echo "no bench programs in $side (${commits[$i]})" >&2
        exit 1
    fi
    echo "building ${#targets[@]} bench programs of $side ${commits[$i]:0:10}" >&2
    cmake --build "$src/build" --parallel "$jobs" --target "${targets[@]}" >"$scratch/$side.build.log" ||
        { tail -n 40 "$scratch/$side.build.log" >&2; exit 1; }
    for t in "${targets[@]}"; do
        "$src/build/bench/$t" --benchmark_list_tests=true --benchmark_filter="$filter" 2>/dev/null |
            grep -q . && programs[$side]+="$t "
    done
done

mkdir "$scratch/results"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
mapfile -t all < <(printf '%s\n' ${programs[before]:-} ${programs[after]:-} | sort -u)
for ((r = 1; r <= rounds; r++)); do
    # Before first in odd rounds, after first in even ones, so neither side always runs second.
    order=(before after)
    ((r % 2)) || order=(after before)
    for t in "${all[@]}"; do
        for side in "${order[@]}"; do
            case " ${programs[$side]:-} " in *" $t "*) ;; *) continue ;; esac
            echo "round $r/$rounds $side $t" >&2
            out=$scratch/results/$side.$t.$r.json
            (cd "$scratch/$side/build" && "./bench/$t" --benchmark_filter="$filter" \
                --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>"$out.log") ||
                { echo "$side $t failed:" >&2; tail -n 20 "$out.log" >&2; exit 1; }
        done
    done
done

echo "## Benchmarks, ${commits[0]:0:10} (before) against ${commits[1]:0:10} (after)"
echo
echo "$rounds alternated rounds, medians of ${TIME:-real_time}; filter \`$filter\`; nproc $(nproc);" \
    "load average $load_before at the start, $(cut -d' ' -f1-3 /proc/loadavg) at the end."
echo
python3 - "$scratch/results" "${TIME:-real_time}" "${SLOWER:-1.05}" <<'EOF'
import glob, json, os, re, statistics, sys

folder, field, slower = sys.argv[1], sys.argv[2], float(sys.argv[3])
to_ns = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
times = {}  # (program, name) -> side -> [ns]
failed = set()
for path in glob.glob(os.path.join(folder, "*.json")):
    side, program, _ = os.path.basename(path).split(".", 2)
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    for b in runs:
        if b.get("run_type", "iteration") != "iteration":
            continue
        name = re.sub(r"/repeats:\d+$", "", b.get("run_name", b["name"]))
        key = (program, name)
        if b.get("error_occurred"):
            failed.add((key, side))
            continue
        times.setdefault(key, {}).setdefault(side, []).append(b[field] * to_ns[b["time_unit"]])
for key, side in failed:
    times.setdefault(key, {})

def shown(ns):
    unit = next(u for u in ("s", "ms", "us", "ns") if ns >= to_ns[u] or u == "ns")
    return f"{ns / to_ns[unit]:.4g} {unit}"

print("| benchmark | before | after | after/before | |")
print("|---|---:|---:|---:|---|")
for key in sorted(times):
    program, name = key
    medians = {s: statistics.median(v) for s, v in times[key].items()}
    cells = []
    for side in ("before", "after"):
        if side in medians:
            cells.append(shown(medians[side]))
        elif (key, side) in failed:
            cells.append("error")
        else:
            cells.append("—")
    if len(medians) == 2:
        ratio = medians["after"] / medians["before"]
        note = f"**slower by {(ratio - 1) * 100:.1f}%**" if ratio > slower else ""
        cells += [f"{ratio:.3f}", note]
    else:
        bad = [s for s in ("before", "after") if (key, s) in failed and s not in medians]
        cells += ["", f"failed on {' and '.join(bad)}" if bad else f"{next(iter(medians))} only"]
    print(f"| {program.removeprefix('bench_')}: {name} | " + " | ".join(cells) + " |")
EOF
changed=$(git -C "$repo" diff --name-only "${commits[@]}" -- bench/ | sed 's/^bench\///' | paste -sd' ')
[ -z "$changed" ] || printf '\nChanged in bench/ between the two (their rows may time different work): %s\n' "$changed"
