#!/usr/bin/env bash
# Typing at the end of a large document, against SciTE, on a virtual X server without a
# window manager: each program opens the document written by gen_basic.py, Ctrl+End is
# pressed once the text shows, then "x" is typed KEYS times, one every 250 ms, each
# timed from the key to the first drawing in the window (key_to_frame). The editor's
# first keys fall while its recovery journal copies the document beside them. Runs
# alternate between the two programs, each going first in turn; the first run of each is
# a warm-up and is not counted.
# Usage: bench/typing_time.sh BUILD_DIR SIZE [RUNS] [KEYS]   (default 3 counted runs of
# 20 keys each)
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- "$0" "$@"
fi
command -v scite >/dev/null || { echo "typing_time: SciTE is not installed (apt install scite)" >&2; exit 2; }
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
build=$(realpath "$1")
size=$2
runs=${3:-3}
keys=${4:-20}
[ -x "$build/key_to_frame" ] || { echo "typing_time: key_to_frame was not built (libxcb-xtest0-dev, libxcb-damage0-dev)" >&2; exit 2; }
# The generator is looked for as run-benchmarks.sh looks for it.
generator=${TEMBRA_GENERATOR:-}
dir=$(dirname "$(realpath "$0")")
while [ -z "$generator" ] && [ -n "$dir" ]; do
    if [ -f "$dir/shared/bench/gen_basic.py" ]; then generator=$dir/shared/bench/gen_basic.py; fi
    [ "$dir" = / ] && break
    dir=$(dirname "$dir")
done
[ -n "$generator" ] || { echo "gen_basic.py not found: set TEMBRA_GENERATOR"; exit 1; }
work=$(mktemp -d)
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null)
server=$!
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 20 display <&3
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
python3 "$generator" "$size" "$work/big.bas"
declare -A results
for run in $(seq 0 "$runs"); do
    if [ $((run % 2)) -eq 0 ]; then order="ours scite"; else order="scite ours"; fi
    for who in $order; do
        home="$work/home-$who-$run"
        mkdir -p "$home"
        if [ "$who" = ours ]; then
            line=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state \
                   "$build/key_to_frame" --keys "$keys" "$build/tembrabasic-editor" "$work/big.bas")
        else
            line=$(HOME=$home "$build/key_to_frame" --keys "$keys" scite "$work/big.bas")
        fi
        rm -rf "$home"
        [ "$run" -eq 0 ] && continue
        results[$who]+="$line"$'\n'
    done
done
for who in ours scite; do
    printf '%s' "${results[$who]}" | python3 -c '
import sys, statistics
who = sys.argv[1]
rows = [dict(field.split("=") for field in line.split()) for line in sys.stdin if line.strip()]
out = [who, "(%d runs)" % len(rows)]
ends = sorted(float(row["ctrl_end_ms"]) for row in rows)
out.append("ctrl_end_ms median %.1f [%.1f-%.1f]" % (statistics.median(ends), ends[0], ends[-1]))
keys = sorted(float(value) for row in rows for value in row["keys_ms"].split(","))
out.append("key_ms median %.2f [%.2f-%.2f] p90 %.2f" % (statistics.median(keys), keys[0], keys[-1], keys[int(len(keys) * 0.9)]))
print("  ".join(out))' "$who"
done
