#!/usr/bin/env bash
# The built program on a virtual X server whose only keyboard layout is Russian, keys
# pressed as a keyboard sends them (XTest, by key code): Ctrl on the keys printed A and C
# selects all and copies in the editor; a letter key types its Cyrillic letter; Ctrl on
# the key printed V in the output pane pastes at the editor's caret through the Edit
# menu; F5 in the editor saves; a letter typed at the end is saved by Ctrl on the key
# printed S in the output pane, and Ctrl on the key printed Q there ends the program. The
# file on disk shows what each did.
set -euo pipefail
binary=$1
keywords=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/home" "$work/config" "$work/state"
cp "$binary" "$work/program/tembrabasic-editor"
cp "$keywords" "$work/program/keywords.txt"
# An interpreter that does nothing, so that F5 saves and runs.
cp /bin/true "$work/program/vornicbasic"
printf '10 PRINT 1\r\n' > "$work/home/doc.bas"

cat > "$work/keys.py" <<'KEYS'
# Presses the given X11 key codes together, in order, and lets them go in reverse.
import ctypes, sys, time
x11 = ctypes.CDLL("libX11.so.6")
xtest = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
display = ctypes.c_void_p(x11.XOpenDisplay(None))
codes = [int(code) for code in sys.argv[1:]]
for code in codes:
    xtest.XTestFakeKeyEvent(display, code, True, 0)
for code in reversed(codes):
    xtest.XTestFakeKeyEvent(display, code, False, 0)
x11.XFlush(display)
time.sleep(0.3)
KEYS

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work=$1
setxkbmap -layout ru || { echo "setxkbmap failed"; exit 1; }
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
    "$work/program/tembrabasic-editor" "$work/home/doc.bas" >"$work/out.log" 2>&1 &
pid=$!
window=""
for _ in $(seq 1 150); do
    window=$(xdotool search --name '^VornicBASIC$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "no main window"; cat "$work/out.log"; exit 1; }
sleep 0.5
keys() { /usr/bin/python3 "$work/keys.py" "$@"; }
xdotool mousemove --window "$window" 300 150 click 1   # into the editor
sleep 0.3
keys 37 38      # Ctrl + the key printed A (Cyrillic ef): select all
keys 37 54      # Ctrl + C (es): copy
keys 53         # the key printed X: Cyrillic che, typed over the selection
xdotool mousemove --window "$window" 400 555 click 1   # into the output pane
sleep 0.3
keys 37 55      # Ctrl + V (em): the Edit menu's Paste, after the typed letter
xdotool mousemove --window "$window" 300 150 click 1   # back into the editor
sleep 0.3
keys 71         # F5: save and run
sleep 1
keys 37 115     # Ctrl+End: the end of the text
keys 53         # the key printed X again: another che at the end
xdotool mousemove --window "$window" 400 555 click 1   # into the output pane
sleep 0.3
keys 37 39      # Ctrl + S (yeru): the File menu's Save
keys 37 24      # Ctrl + Q (short i): the File menu's Quit
for _ in $(seq 1 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "Ctrl+Q did not end the program" > "$work/failed"
    kill "$pid" 2>/dev/null
fi
wait "$pid" 2>/dev/null
exit 0
SESSION
chmod +x "$work/session.sh"
xvfb-run -a -s "-screen 0 1280x900x24 -noreset" "$work/session.sh" "$work"
[ ! -e "$work/failed" ] || { echo "FAIL: $(cat "$work/failed")"; cat "$work/out.log"; exit 1; }
expected=$(printf '\xd1\x8710 PRINT 1\r\n\xd1\x87' | od -An -tx1)
actual=$(od -An -tx1 < "$work/home/doc.bas")
if [ "$actual" != "$expected" ]; then
    echo "FAIL: the document holds"; od -c "$work/home/doc.bas"; echo "not"; printf '\xd1\x8710 PRINT 1\r\n\xd1\x87' | od -c
    cat "$work/out.log"
    exit 1
fi
echo "keys under a Russian layout: select all, copy, type, paste from the output pane, save, save and quit from the output pane"
