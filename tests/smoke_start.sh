#!/usr/bin/env bash
# Starts the built program on a virtual X server, from a program directory of its own
# with a home of its own, and checks that its main window appears.
set -euo pipefail
binary=$1
keywords=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/home" "$work/config"
cp "$binary" "$work/program/tembrabasic-editor"
cp "$keywords" "$work/program/keywords.txt"
printf '10 PRINT "Hello"\n' > "$work/home/hello.bas"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work=$1
HOME="$work/home" XDG_CONFIG_HOME="$work/config" QT_QPA_PLATFORM=xcb \
    "$work/program/tembrabasic-editor" "$work/home/hello.bas" >"$work/out.log" 2>&1 &
pid=$!
found=""
for _ in $(seq 1 150); do
    found=$(xdotool search --name '^VornicBASIC$' 2>/dev/null | head -n 1 || true)
    [ -n "$found" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$found" ]; then
    echo "the main window did not appear"
    cat "$work/out.log"
    kill "$pid" 2>/dev/null
    exit 1
fi
echo "main window $found appeared"
kill -0 "$pid" || { echo "the program ended early"; exit 1; }
kill "$pid"
wait "$pid" 2>/dev/null
exit 0
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x900x24" "$work/session.sh" "$work"
