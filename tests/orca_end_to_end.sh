#!/usr/bin/env bash
# The built program with the real Orca screen reader: on a virtual X server, in a D-Bus
# session with the accessibility bus, speech going through speech-dispatcher to a file
# (no sound card: ALSA's null device). tests/orca_session.py drives it.
#   orca_end_to_end.sh PROGRAM KEYWORDS
set -euo pipefail
program=$1
keywords=$2
here=$(cd "$(dirname "$0")" && pwd)
for needed in orca speech-dispatcher Xvfb xdotool dbus-run-session; do
    command -v "$needed" >/dev/null || { echo "SKIP: $needed is not installed (scripts/install-dependencies.sh installs it)"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/program" "$work/home/.config/speech-dispatcher/modules" "$work/run"
chmod 700 "$work/run"
cp "$program" "$work/program/tembrabasic-editor"
cp "$keywords" "$work/program/keywords.txt"
# An interpreter beside the program, which prints two lines; on a terminal (run in the
# console) it asks a name and greets it.
printf '#!/bin/sh\nif [ -t 0 ]; then printf "Your name? "; read name; echo "Hello $name"; exit 0; fi\necho "Hello from the run"\necho "second line"\n' > "$work/program/vornicbasic"
chmod +x "$work/program/vornicbasic"
printf 'REM Gr\xc3\xb6\xc3\x9fe der Liste\nLET n = 42\nPRINT n\nEND\nFOR i = 1 TO 2\n  PRINT i\nNEXT\n' > "$work/home/document.bas"
# No sound card: speech goes to ALSA's null device, and its text to a file.
printf 'pcm.!default { type null }\nctl.!default { type hw card 0 }\n' > "$work/home/.asoundrc"
cat > "$work/home/.config/speech-dispatcher/speechd.conf" <<'CONF'
AddModule "tofile" "sd_generic" "tofile.conf"
DefaultModule tofile
AudioOutputMethod "alsa"
CONF
# Each utterance as one line of the file, in UTF-8.
cat > "$work/home/.config/speech-dispatcher/modules/tofile.conf" <<CONF
GenericExecuteSynth "printf '%s\\\\n' '\$DATA' >> $work/speech.txt"
GenericLanguage "en" "en" "utf-8"
AddVoice "en" "MALE1" "default"
CONF

cat > "$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
set -u
work=$1
here=$2
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_STATE_HOME="$work/home/.local/state" XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x900x24 -nolisten tcp -noreset 2>/dev/null)
server=$!
read -r -t 20 display <&3 || { echo "no X server"; exit 1; }
export DISPLAY=":$display"
# The screen reader is not running when the editor starts: Qt must not be told to be
# on, the editor is so by itself.
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON
QT_QPA_PLATFORM=xcb "$work/program/tembrabasic-editor" "$work/home/document.bas" >"$work/editor.log" 2>&1 &
editor=$!
timeout 420 /usr/bin/python3 "$here/orca_session.py" "$work" "$editor" "$work/home/document.bas"
result=$?
kill "$editor" 2>/dev/null
wait "$editor" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
[ $result -eq 0 ] || [ $result -eq 77 ] || { echo "--- editor"; cat "$work/editor.log"; echo "--- orca"; tail -n 20 "$work/orca.log"; }
exit $result
SESSION
chmod +x "$work/session.sh"
# The buses and what they start (the accessibility bus's launcher puts its socket in the
# runtime folder) live in this test's folders: another test's bus beside them must not
# take the socket from under a restarted Orca.
# A skip (77: another Orca runs for this user) passes through.
code=0
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CACHE_HOME="$work/home/.cache" \
    dbus-run-session -- "$work/session.sh" "$work" "$here" 2>"$work/buses.log" || code=$?
[ $code -eq 0 ] || [ $code -eq 77 ] || tail -n 20 "$work/buses.log"
exit $code
