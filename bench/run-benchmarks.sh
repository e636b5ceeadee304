#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them on generated BASIC text. Each
# figure of ours stands beside the figure of its peer measured in the same run.
# Usage: bench/run-benchmarks.sh [SIZE]   (default 100M; gen_basic.py size syntax)
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-100M}
generator=../shared/bench/gen_basic.py
[ -f "$generator" ] || { echo "missing $generator"; exit 1; }
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTEMBRA_BENCHMARKS=ON >/dev/null
cmake --build build/bench >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 "$generator" "$size" "$data/text.bas"
bin=build/bench/bench_editor

echo "== editor: load $size (best of 3); keys typed at start, middle, end (ours 1000 each;"
echo "   bare QScintilla as shipped 10 each, as each key costs it about a second at this size)"
for who in bare ours; do
    best=""
    for _ in 1 2 3; do
        line=$("$bin" load "$who" "$data/text.bas")
        seconds=${line#load_s=}; seconds=${seconds%% *}
        if [ -z "$best" ] || awk "BEGIN{exit !($seconds < ${best%% *})}"; then best="$seconds ${line#* }"; fi
    done
    echo "$who load_s=$best"
done
echo "bare $("$bin" type bare "$data/text.bas" 10)"
echo "ours $("$bin" type ours "$data/text.bas" 1000)"

echo "== documents: Open and Save through the commands against plain I/O (best of 3)"
for small in 10M "$size"; do
    python3 "$generator" "$small" "$data/doc.bas"
    echo "$small $(build/bench/bench_documents "$data/doc.bas" resources/keywords.txt)"
done

echo "== colouring: scanner, full styling, Ctrl+End after opening"
for small in 10M "$size"; do
    python3 "$generator" "$small" "$data/col.bas"
    echo "$small $(build/bench/bench_colouring "$data/col.bas" resources/keywords.txt | tr '\n' ' ')"
done

echo "== search: text found only at the end, against memmem over lower-cased bytes"
python3 "$generator" "$size" "$data/search.bas"
echo "$size $(build/bench/bench_search "$data/search.bas")"

echo "== tools: a tool printing lines; collection against cat draining a pipe (best of 3);"
echo "   the whole run to the output pane drawn, against drain + bare read-only QScintilla"
for small in 10M "$size"; do
    python3 "$generator" "$small" "$data/out.txt" --eol=lf
    echo "$small $(build/bench/bench_tools collect "$data/out.txt")"
    echo "$small ours $(build/bench/bench_tools whole ours "$data/out.txt")"
    echo "$small bare $(build/bench/bench_tools whole bare "$data/out.txt")"
done
