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

echo "== editor: load $size (best of 3); keys typed at start, middle, end (1000 each), against"
echo "   a bare QScintilla with its change notifications masked"
for who in bare ours; do
    best=""
    for _ in 1 2 3; do
        line=$("$bin" load "$who" "$data/text.bas")
        seconds=${line#load_s=}; seconds=${seconds%% *}
        if [ -z "$best" ] || awk "BEGIN{exit !($seconds < ${best%% *})}"; then best="$seconds ${line#* }"; fi
    done
    echo "$who load_s=$best"
done
echo "bare $("$bin" type bare "$data/text.bas" 1000)"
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

echo "== long lines: one line of SIZE against the same text wrapped at 80 columns, through the"
echo "   main window: open to the first screen, keys at the line's start and end (median, worst),"
echo "   save against the same safe save done plainly"
for small in 1M 10M 50M; do
    keys=5
    [ "$small" = 50M ] && keys=2
    python3 "$generator" "$small" "$data/long.bas"
    python3 bench/long_line_text.py "$data/long.bas" "$data/one.bas" "$data/wrapped.bas"
    echo "$small one line $(build/bench/bench_long_lines "$data/one.bas" resources/keywords.txt $keys 2>/dev/null)"
    echo "$small wrapped  $(build/bench/bench_long_lines "$data/wrapped.bas" resources/keywords.txt $keys 2>/dev/null)"
    if command -v scite >/dev/null && command -v Xvfb >/dev/null; then
        # The real programs under a real X server, from start to the document shown and
        # the program quiet; three runs each, alternating, each in a home of its own.
        Xvfb :97 -screen 0 1280x1024x24 >/dev/null 2>&1 &
        xvfb=$!
        sleep 1
        ours=() theirs=()
        for _ in 1 2 3; do
            home=$(mktemp -d)
            ours+=("$(DISPLAY=:97 HOME=$home XDG_CONFIG_HOME=$home/.config bench/time_to_idle.sh build/bench/tembrabasic-editor "$data/one.bas")")
            theirs+=("$(DISPLAY=:97 HOME=$home bench/time_to_idle.sh scite "$data/one.bas")")
            rm -rf "$home"
        done
        kill $xvfb
        echo "$small one line, open to quiet under Xvfb: ours ${ours[*]} s, SciTE ${theirs[*]} s"
    fi
done

echo "== keyword list from about a million lines (those of a generated program), in ascending,"
echo "   descending and shuffled order (median of 5 each)"
python3 "$generator" 33M "$data/keywords.bas"
build/bench/bench_keywords "$data/keywords.bas"

echo "== recovery journal: keys typed at the end and in the middle of $size through the main"
echo "   window, with the journal and without it (1000 each); its size after 10,000 keys; a"
echo "   journal of 10,000 edits read back into the editor against opening the document"
python3 "$generator" "$size" "$data/journal.bas"
for _ in 1 2 3; do
    for journal in off on; do
        build/bench/bench_journal type "$data/journal.bas" resources/keywords.txt $journal 1000 2>/dev/null
    done
done
build/bench/bench_journal size "$data/journal.bas" resources/keywords.txt 10000 2>/dev/null
build/bench/bench_journal recover "$data/journal.bas" 10000 2>/dev/null

echo "== screen readers: keys at the end and in the middle of $size with assistive technology"
echo "   on and a client reading the caret, its line and the character count after every key,"
echo "   against it off (1000 each, three runs alternating); the character index's memory;"
echo "   select all, delete and undo, on and off"
python3 "$generator" "$size" "$data/access.bas"
for _ in 1 2 3; do
    for state in off on; do
        build/bench/bench_accessibility type "$data/access.bas" $state 1000 2>/dev/null
    done
done
build/bench/bench_accessibility index "$data/access.bas" 2>/dev/null
for _ in 1 2; do
    for state in off on; do
        build/bench/bench_accessibility delete "$data/access.bas" $state 2>/dev/null
    done
done
