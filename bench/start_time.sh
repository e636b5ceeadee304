#!/usr/bin/env bash
# The editor's start against a bare Qt + QScintilla window, on a virtual X server
# without a window manager: exec to the first top-level window mapped and to its first
# pixels drawn, and the processor time used until then. Runs alternate between the two
# programs; the first run of each is a warm-up and is not counted.
# Usage: bench/start_time.sh BUILD_DIR [RUNS]   (default 9 counted runs each)
set -euo pipefail
. "$(dirname "$(realpath "$0")")/x_server.sh"
in_session_bus "$@"
build=$1
runs=${2:-9}
start_x_server
declare -A results
for run in $(seq 0 "$runs"); do
    for who in ours bare; do
        home="$work/home-$who-$run"
        mkdir -p "$home"
        if [ "$who" = ours ]; then
            line=$(HOME=$home XDG_CONFIG_HOME=$home/.config XDG_STATE_HOME=$home/.local/state \
                   "$build/first_frame" "$build/tembrabasic-editor")
        else
            line=$(HOME=$home XDG_CONFIG_HOME=$home/.config "$build/first_frame" "$build/bare_window")
        fi
        [ "$run" -eq 0 ] && continue
        results[$who]+="$line"$'\n'
    done
done
for who in ours bare; do
    printf '%s' "${results[$who]}" | python3 -c '
import sys, statistics
who = sys.argv[1]
rows = [dict(field.split("=") for field in line.split()) for line in sys.stdin if line.strip()]
out = [who, "(%d runs)" % len(rows)]
for key in ("mapped_ms", "drawn_ms", "cpu_ms"):
    values = sorted(float(row[key]) for row in rows)
    out.append("%s median %.0f [%.0f-%.0f]" % (key, statistics.median(values), values[0], values[-1]))
print("  ".join(out))' "$who"
done
