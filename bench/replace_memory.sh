#!/usr/bin/env bash
# Replace All's memory against SciTE and a bare QScintilla, on a virtual X server without a
# window manager: each side opens the document written by gen_basic.py, replaces every
# PRINT by WRITE in any case (SciTE's replaceall command, as given on its command line),
# and undoes it (SciTE opening and saving as it waits: the saves tell when it is done). Peak resident size of each process (VmHWM), and each side's replaced text
# checked against SciTE's. Runs alternate, each side going first in turn.
# Usage: bench/replace_memory.sh BUILD_DIR SIZE [RUNS]   (default 3 runs)
set -euo pipefail
. "$(dirname "$(realpath "$0")")/x_server.sh"
need_scite
build=$(realpath "$1")
size=$2
runs=${3:-3}
source=$(dirname "$(realpath "$0")")/..
find_generator
[ -n "$generator" ] || { echo "gen_basic.py not found: set TEMBRA_GENERATOR"; exit 1; }
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
start_x_server
python3 "$generator" "$size" "$work/big.bas"

# SciTE: replace, save, undo, save; its peak read once the last save is whole.
scite_run() {
    local home=$work/home-scite out=$work/scite.bas undone=$work/scite-undone.bas
    rm -rf "$home" "$out" "$undone"
    mkdir -p "$home"
    local start end
    start=$(date +%s.%N)
    HOME=$home scite "$work/big.bas" -background.open.size=2000000000 -background.save.size=2000000000 '-replaceall:PRINT\000WRITE' "-saveas:$out" -menucommand:201 "-saveas:$undone" \
        >/dev/null 2>&1 &
    local pid=$!
    local size_bytes
    size_bytes=$(stat -c %s "$work/big.bas")
    while kill -0 "$pid" 2>/dev/null && ! { [ -f "$undone" ] && [ "$(stat -c %s "$undone")" = "$size_bytes" ]; }; do sleep 0.05; done
    end=$(date +%s.%N)
    local peak
    peak=$(awk '/VmHWM/ {printf "%.0f", $2 / 1024}' "/proc/$pid/status")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    cmp -s "$undone" "$work/big.bas" || { echo "SciTE's undo did not give the text back" >&2; exit 1; }
    echo "peak_MiB=$peak whole_s=$(echo "$end - $start" | bc)"
}

declare -A results
for run in $(seq 1 "$runs"); do
    case $((run % 3)) in
        0) order="ours bare scite" ;;
        1) order="scite ours bare" ;;
        2) order="bare scite ours" ;;
    esac
    for who in $order; do
        case $who in
            scite) line=$(scite_run) ;;
            ours) line=$("$build/bench_replace_memory" ours "$work/big.bas" "$source/resources/keywords.txt" "$work/ours.bas" 2>/dev/null) ;;
            bare) line=$("$build/bench_replace_memory" bare "$work/big.bas" "$work/bare.bas" 2>/dev/null) ;;
        esac
        results[$who]+="$line"$'\n'
        echo "run $run $who $line"
    done
    cmp -s "$work/ours.bas" "$work/scite.bas" || echo "ours replaced otherwise than SciTE" >&2
    cmp -s "$work/bare.bas" "$work/scite.bas" || echo "the bare QScintilla replaced otherwise than SciTE" >&2
done
for who in ours bare scite; do
    printf '%s' "${results[$who]}" | python3 -c '
import sys, statistics
who = sys.argv[1]
rows = [dict(field.split("=") for field in line.split()) for line in sys.stdin if line.strip()]
out = [who, "(%d runs)" % len(rows)]
for key in rows[0]:
    values = sorted(float(row[key]) for row in rows)
    out.append("%s median %.2f [%.2f-%.2f]" % (key, statistics.median(values), values[0], values[-1]))
print("  ".join(out))' "$who"
done
