#!/usr/bin/env bash
# Opening a large document to the first screen with text, against SciTE, on a virtual X
# server without a window manager: exec to the first top-level window mapped and to text
# drawn in it, the processor time and the most memory used until then. The document is
# written by gen_basic.py (in the page cache for both). Runs alternate between the two
# programs, each going first in turn; the first run of each is a warm-up and is not
# counted.
# Usage: bench/open_time.sh BUILD_DIR SIZE [RUNS]   (SIZE as gen_basic.py takes it, e.g.
# 100M or 1G; default 5 counted runs each)
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ] && command -v dbus-run-session >/dev/null; then
    exec dbus-run-session -- "$0" "$@"
fi
command -v scite >/dev/null || { echo "open_time: SciTE is not installed (apt install scite)" >&2; exit 2; }
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
build=$(realpath "$1")
size=$2
runs=${3:-5}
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
                   "$build/first_frame" --text "$build/tembrabasic-editor" "$work/big.bas")
        else
            line=$(HOME=$home "$build/first_frame" --text scite "$work/big.bas")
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
for key in ("mapped_ms", "drawn_ms", "cpu_ms", "max_rss_mib"):
    values = sorted(float(row[key]) for row in rows)
    out.append("%s median %.0f [%.0f-%.0f]" % (key, statistics.median(values), values[0], values[-1]))
print("  ".join(out))' "$who"
done
