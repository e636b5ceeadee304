#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them on generated BASIC text. Each
# figure of ours stands beside the figure of its peer measured in the same run.
# Usage: bench/run-benchmarks.sh [SIZE]   (default 100M; gen_basic.py size syntax)
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-100M}
# The shared BASIC generator lives in the folder "shared" beside the project, wherever
# this clone is: looked for beside each folder from the clone's up to the root, unless
# TEMBRA_GENERATOR names it.
generator=${TEMBRA_GENERATOR:-}
if [ -z "$generator" ]; then
    dir=$(pwd -P)
    while [ -n "$dir" ]; do
        if [ -f "$dir/shared/bench/gen_basic.py" ]; then generator=$dir/shared/bench/gen_basic.py; break; fi
        [ "$dir" = / ] && break
        dir=$(dirname "$dir")
    done
fi
[ -n "$generator" ] && [ -f "$generator" ] ||
    { echo "gen_basic.py not found: put the shared folder beside the project or set TEMBRA_GENERATOR"; exit 1; }
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTEMBRA_BENCHMARKS=ON >/dev/null
cmake --build build/bench >/dev/null
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
python3 "$generator" "$size" "$data/text.bas"
bin=build/bench/bench_editor

echo "== start: exec to the main window mapped and drawn, and processor time, against a bare"
echo "   Qt + QScintilla window, alternating, on a virtual X server (median [range] of 9)"
bench/start_time.sh build/bench 9 2>/dev/null

echo "== editor: load $size (best of 3); keys typed at start, middle, end, against a bare"
echo "   QScintilla with its change notifications masked: the key alone (1000 each), and the"
echo "   key with the view repainted (50 each: the bare view repaints in time that grows with"
echo "   the caret's offset, about a second at the end of 100 MiB)"
for who in bare ours; do
    best=""
    for _ in 1 2 3; do
        line=$("$bin" load "$who" "$data/text.bas")
        seconds=${line#load_s=}; seconds=${seconds%% *}
        if [ -z "$best" ] || awk "BEGIN{exit !($seconds < ${best%% *})}"; then best="$seconds ${line#* }"; fi
    done
    echo "$who load_s=$best"
done
for paint in nopaint paint; do
    keys=1000
    [ $paint = paint ] && keys=50
    for who in bare ours; do
        echo "$who $paint $("$bin" type $who "$data/text.bas" $keys $paint 2>/dev/null)"
    done
done

echo "== documents: Open through the command against plain read() (best of 3 each); Save, the"
echo "   window painting, against the same safe save done plainly and against overwriting in place"
echo "   (median of 6 after a warm-up round, each side first in turn and starting with nothing left"
echo "   for the disk to write); holding the text still against copying it"
for small in 10M "$size" 1G; do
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

echo "== tools: cat printing lines; collection against plain read() of the same pipe into a"
echo "   reused buffer (best of 5 each); the whole run to the output pane drawn, with the growth"
echo "   of peak memory, against a bare read-only QScintilla (undo off, notifications masked)"
echo "   fed the same pipe with the same line-end conversion; and, for the record, the same"
echo "   bare pane with a document that keeps no style bytes"
for small in 10M "$size"; do
    python3 "$generator" "$small" "$data/out.txt" --eol=lf
    echo "$small $(build/bench/bench_tools collect "$data/out.txt" 2>/dev/null)"
    for who in ours bare bare-nostyles; do
        echo "$small $who $(build/bench/bench_tools whole $who "$data/out.txt" 2>/dev/null)"
    done
done

echo "== replace all: a whole word (PRINT by WRITE) in the editor, in its case, in any case and as a"
echo "   regular expression, one edit with its change bars and undo, against the same replacement"
echo "   done plainly on a std::string (median of 3)"
python3 "$generator" "$size" "$data/replace.bas"
build/bench/bench_replace "$data/replace.bas" 2>/dev/null | sed "s/^/$size /"

echo "== writing help on SIZE, against plain passes over the same bytes (counting line ends, and"
echo "   cutting the text into the colouring's tokens): every line's fold read after the text came"
echo "   (at once, and a piece a turn of the event loop as the window does it), fold to level 1 and"
echo "   unfold all, Indent Blocks over the whole text and its Undo, the completion candidates for a"
echo "   word at the end of the text at each key (median of 3)"
python3 "$generator" "$size" "$data/writing.bas"
build/bench/bench_writing "$data/writing.bas" resources/keywords.txt 2>/dev/null | sed "s/^/$size /"

echo "== console: a program printing SIZE (cat of generated text) run in the console, against"
echo "   the same program writing to a pipe that a thread drains, shown nowhere; a key to the editor"
echo "   every 20 ms on both sides, timed from posted to taken (the window idle on the pipe's side);"
echo "   and, for the record, the same program on a terminal read plainly by a thread"
python3 "$generator" "$size" "$data/flood.txt" --eol=lf
echo "$size $(build/bench/bench_console "$data/flood.txt" resources/keywords.txt 2>/dev/null | tr '\n' ' ')"

echo "== console: a program drawing on a long line: 65,000 characters without a line end, then a"
echo "   million cursor moves right and left on it (6 MB), in the console against the pipe as above;"
echo "   the keys' worst is how long the window may keep a key waiting"
python3 "$generator" 1M "$data/source.bas"
python3 bench/cursor_flood.py "$data/source.bas" "$data/cursor.txt"
echo "cursor moves $(build/bench/bench_console "$data/cursor.txt" resources/keywords.txt 2>/dev/null | tr '\n' ' ')"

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

if command -v scite >/dev/null && command -v Xvfb >/dev/null; then
    echo "== opening: first screen against the empty window, whole load and memory against SciTE"
    echo "   (bench/README.md, Opening)"
    for small in "$size" 1G; do
        echo "$small"
        bench/open_against_scite.sh build/bench "$small" 5 2>/dev/null
    done
fi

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
echo "   from the first keys after opening to their record in the journal (its base, the file,"
echo "   copied in meanwhile), and what ending the program then waits for, at 400 MiB and 1 GiB,"
echo "   beside the same record appended and flushed plainly (three runs each)"
for big in 400M 1G; do
    python3 "$generator" "$big" "$data/big.bas"
    for _ in 1 2 3; do
        echo "$big $(build/bench/bench_journal disk "$data/big.bas" resources/keywords.txt 2>/dev/null)"
    done
done
rm -f "$data/big.bas"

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

if command -v scite >/dev/null && command -v Xvfb >/dev/null; then
    echo "== the real programs against SciTE under Xvfb, alternating: $size opened to the first"
    echo "   screen with text (median [range] of 5), and keys typed at its end, one every 250 ms,"
    echo "   each from the key to the window's first drawing (3 runs of 20 keys)"
    bench/against_scite.sh build/bench "$size" open 5 2>/dev/null
    [ -x build/bench/key_to_frame ] && bench/against_scite.sh build/bench "$size" keys 3 20 2>/dev/null
    echo "== Replace All's memory: every PRINT by WRITE in $size and one Undo, the peak resident size"
    echo "   of the whole process against SciTE's replaceall and a bare QScintilla (3 rounds, alternating)"
    bench/replace_memory.sh build/bench "$size" 3 2>&1 | tail -3
fi
