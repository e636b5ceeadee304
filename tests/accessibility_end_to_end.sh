#!/usr/bin/env bash
# The built program on a virtual X server with a session bus and the accessibility bus,
# read and typed into by a screen reader's client (tests/atspi_probe.py).
#   accessibility_end_to_end.sh PROGRAM KEYWORDS
set -euo pipefail
program=$1
keywords=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/home" "$work/run"
chmod 700 "$work/run"
cp "$program" "$work/program/tembrabasic-editor"
cp "$keywords" "$work/program/keywords.txt"
# An interpreter beside the program: it prints 48 MB of bytes that are not UTF-8 in lines
# of 99, then a line that holds a NUL, then one more line.
printf '#!/bin/sh\nhead -c 48000000 /dev/zero | tr "\\\\0" "\\\\377" | fold -w 99\necho\nprintf "before\\\\000after\\\\n"\necho end\n' > "$work/program/vornicbasic"
chmod +x "$work/program/vornicbasic"
printf '10 PRINT "caf\xc3\xa9"\r\n20 END\r\n' > "$work/home/document.bas"

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work=$1
here=$2
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp -noreset 2>/dev/null)
server=$!
read -r -t 20 display <&3 || { echo "no X server"; exit 1; }
export DISPLAY=":$display"
# Keys of their own for the letters typed beyond ASCII: xdotool would otherwise lend a
# key to each for a moment, and a program slow to read it reads the key given back.
xmodmap -e "keycode 200 = eacute" -e "keycode 201 = ssharp"
# Qt reads whether assistive technology is on once, at start: here it always is.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
    "$work/program/tembrabasic-editor" "$work/home/document.bas" >"$work/editor.log" 2>&1 &
editor=$!
timeout 120 /usr/bin/python3 "$here/atspi_probe.py" "$work/home/document.bas"
result=$?
kill "$editor" 2>/dev/null
wait "$editor" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
[ $result -eq 0 ] || cat "$work/editor.log"
exit $result
SESSION
chmod +x "$work/session.sh"
# The buses' own chatter goes to a file, shown only when something failed. The buses and
# what they start (the accessibility bus's launcher puts its socket in the runtime folder)
# live in this test's folders: another test's bus beside them must not take the socket.
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/home/.cache" \
    dbus-run-session -- "$work/session.sh" "$work" "$here" 2>"$work/buses.log" || { cat "$work/buses.log"; exit 1; }
