#!/usr/bin/env bash
# The real programs against SciTE on a large document, on a virtual X server without a
# window manager, each opening the document written by gen_basic.py:
#   open  exec to the first top-level window mapped and to text drawn in it, with the
#         processor time and the most memory used until then (first_frame --text);
#   keys  Ctrl+End once the text shows, then "x" typed KEYS times, one every 250 ms, each
#         timed from the key to the window's first drawing (key_to_frame); the editor's
#         first keys fall while its recovery journal copies the document beside them.
# Runs alternate between the two programs, each going first in turn; the first run of
# each is a warm-up and is not counted.
# Usage: bench/against_scite.sh BUILD_DIR SIZE open|keys [RUNS] [KEYS]
#   (SIZE as gen_basic.py takes it, e.g. 100M or 1G; default 5 counted runs, 20 keys)
set -euo pipefail
. "$(dirname "$(realpath "$0")")/x_server.sh"
in_session_bus "$@"
need_scite
build=$(realpath "$1")
size=$2
mode=$3
runs=${4:-5}
keys=${5:-20}
case $mode in
    open) stopwatch=("$build/first_frame" --text) ;;
    keys) stopwatch=("$build/key_to_frame" --keys "$keys") ;;
    *) echo "against_scite: the mode is open or keys" >&2; exit 2 ;;
esac
[ -x "${stopwatch[0]}" ] || { echo "against_scite: ${stopwatch[0]} was not built (key_to_frame needs libxcb-xtest0-dev and libxcb-damage0-dev)" >&2; exit 2; }
# The generator, as run-benchmarks.sh finds it.
find_generator
[ -n "$generator" ] || { echo "gen_basic.py not found: set TEMBRA_GENERATOR"; exit 1; }
start_x_server
python3 "$generator" "$size" "$work/big.bas"
declare -A results
for run in $(seq 0 "$runs"); do
    if [ $((run % 2)) -eq 0 ]; then order="ours scite"; else order="scite ours"; fi
    for who in $order; do
        home="$work/home-$who-$run"
        mkdir -p "$home"
        if [ "$who" = ours ]; then
            line=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state \
                   "${stopwatch[@]}" "$build/tembrabasic-editor" "$work/big.bas")
        else
            line=$(HOME=$home "${stopwatch[@]}" scite "$work/big.bas")
        fi
        rm -rf "$home"
        [ "$run" -eq 0 ] && continue
        results[$who]+="$line"$'\n'
    done
done
# Each figure's median and range over the counted runs (a list of figures, as keys_ms
# is, counts each of its figures).
for who in ours scite; do
    printf '%s' "${results[$who]}" | python3 -c '
import sys, statistics
who = sys.argv[1]
rows = [dict(field.split("=") for field in line.split()) for line in sys.stdin if line.strip()]
out = [who, "(%d runs)" % len(rows)]
for key in rows[0]:
    values = sorted(float(value) for row in rows for value in row[key].split(","))
    out.append("%s median %.2f [%.2f-%.2f]" % (key, statistics.median(values), values[0], values[-1]))
print("  ".join(out))' "$who"
done
