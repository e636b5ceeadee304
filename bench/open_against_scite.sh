#!/usr/bin/env bash
# Opening a large document, the editor against SciTE and against its own empty window,
# on a virtual X server without a window manager, each run in a home of its own:
#   empty   the editor started without a document: exec to its first pixels drawn
#           (first_frame);
#   ours    the editor on the document: exec to its first screen of text drawn, and to
#           the next page shown after Page Down sent at the first screen (the key waits
#           for the load, so this is the whole load as a user sees it), with the
#           processor time and the most memory used until then (open_to_end --page);
#   scite   SciTE on the same document: exec to text drawn (SciTE reads the whole file
#           before it maps its window, so that is its whole load), and the same figures
#           (first_frame --text).
#   before  with TEMBRA_BEFORE=PROGRAM, another build of the editor (an older one) on the
#           same document: exec to text drawn (first_frame --text).
# They alternate, each going first in turn; the first round is a warm-up and is not
# counted. Each figure is given as median [range], with the ratios of the medians.
# Usage: bench/open_against_scite.sh BUILD_DIR SIZE [RUNS]
#   (SIZE as gen_basic.py takes it, e.g. 100M or 1G; default 5 counted runs;
#    TEMBRA_TEXT=FILE opens that file instead of generated text; TEMBRA_ONE_LINE=1 makes
#    the generated text one line, as long_line_text.py does, and sends End instead of
#    Page Down)
set -euo pipefail
. "$(dirname "$(realpath "$0")")/x_server.sh"
in_session_bus "$@"
need_scite
build=$(realpath "$1")
size=$2
runs=${3:-5}
for tool in first_frame open_to_end tembrabasic-editor; do
    [ -x "$build/$tool" ] || { echo "open_against_scite: $build/$tool was not built (open_to_end needs libxcb-xtest0-dev)" >&2; exit 2; }
done
find_generator
start_x_server
if [ -n "${TEMBRA_TEXT:-}" ]; then
    text=$(realpath "$TEMBRA_TEXT")
else
    [ -n "$generator" ] || { echo "gen_basic.py not found: set TEMBRA_GENERATOR"; exit 1; }
    text=$work/big.bas
    python3 "$generator" "$size" "$text"
    if [ -n "${TEMBRA_ONE_LINE:-}" ]; then
        python3 "$(dirname "$(realpath "$0")")/long_line_text.py" "$text" "$work/one.bas" "$work/wrapped.bas"
        text=$work/one.bas
    fi
fi
key=--page
[ -n "${TEMBRA_ONE_LINE:-}" ] && key=--line-end
declare -A results
sides=(empty ours scite)
[ -n "${TEMBRA_BEFORE:-}" ] && sides+=(before)
for run in $(seq 0 "$runs"); do
    for k in $(seq 0 $((${#sides[@]} - 1))); do
        who=${sides[$(((run + k) % ${#sides[@]}))]}
        home="$work/home-$who-$run"
        mkdir -p "$home"
        case $who in
            empty) line=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state \
                          "$build/first_frame" "$build/tembrabasic-editor") ;;
            ours) line=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state \
                         "$build/open_to_end" $key "$build/tembrabasic-editor" "$text") ;;
            scite) line=$(HOME=$home "$build/first_frame" --text scite "$text") ;;
            before) line=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state \
                           "$build/first_frame" --text "$TEMBRA_BEFORE" "$text") ;;
        esac
        rm -rf "$home"
        [ "$run" -eq 0 ] && continue
        results[$who]+="$line"$'\n'
    done
done
for who in "${sides[@]}"; do printf '%s\n' "${results[$who]}" > "$work/$who.txt"; done
python3 - "$work" <<'PYTHON'
import sys, statistics
work = sys.argv[1]
def rows(who):
    return [dict(f.split("=") for f in line.split()) for line in open(f"{work}/{who}.txt") if line.strip()]
medians = {}
import os
for who in ("empty", "ours", "scite", "before"):
    if not os.path.exists(f"{work}/{who}.txt"):
        continue
    r = rows(who)
    out = [who, "(%d runs)" % len(r)]
    for key in r[0]:
        values = sorted(float(row[key]) for row in r)
        medians[(who, key)] = statistics.median(values)
        out.append("%s %.0f [%.0f-%.0f]" % (key, medians[(who, key)], values[0], values[-1]))
    print("  ".join(out))
print("first screen / empty window: %.2f" % (medians[("ours", "first_ms")] / medians[("empty", "drawn_ms")]))
print("whole load / SciTE's: %.2f" % (medians[("ours", "page_ms")] / medians[("scite", "drawn_ms")]))
print("peak memory / SciTE's: %.2f" % (medians[("ours", "max_rss_mib")] / medians[("scite", "max_rss_mib")]))
if ("before", "drawn_ms") in medians:
    print("before: whole load / SciTE's: %.2f" % (medians[("before", "drawn_ms")] / medians[("scite", "drawn_ms")]))
PYTHON
