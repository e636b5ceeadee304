#!/usr/bin/env bash
# Starts a program on the X display in DISPLAY and prints the seconds from its start
# until its window is mapped and it has gone quiet (at most 20 ms of processor time
# over half a second): the time to show what it was asked to open.
#   time_to_idle.sh PROGRAM [ARGUMENTS...]
set -u
start=$(date +%s.%N)
"$@" >/dev/null 2>&1 &
pid=$!
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat" 2>/dev/null; }
base=$(ticks)
since=$(date +%s.%N)
while kill -0 "$pid" 2>/dev/null; do
    sleep 0.05
    now=$(date +%s.%N)
    used=$(ticks)
    if [ $((used - base)) -gt 2 ]; then
        base=$used
        since=$now
    fi
    if xdotool search --pid "$pid" >/dev/null 2>&1 && awk "BEGIN { exit !($now - $since > 0.5) }"; then
        break
    fi
done
awk "BEGIN { printf \"%.2f\n\", $since - $start }"
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
