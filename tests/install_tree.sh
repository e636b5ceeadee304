#!/usr/bin/env bash
# Installs the build into a directory of its own (DESTDIR, prefix /usr) and checks what a
# desktop and a user find there: the program beside the files it reads, the link in
# bin/, the launcher, MIME type, metainfo, icons and man page, all of them valid; then
# runs the installed program: --help and --version without a display, and its window on
# a virtual X server, keywords found and a document named relative to where it started.
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

root="$work/root"
DESTDIR="$root" cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; echo "FAIL: the install did not run"; exit 1; }

# --- the files ---
program="$root/usr/lib/tembrabasic-editor/tembrabasic-editor"
[ -x "$program" ] || fail "no program in lib/tembrabasic-editor"
[ -f "$root/usr/lib/tembrabasic-editor/keywords.txt" ] || fail "no keywords.txt beside the program"
for data in keyword_reference.txt bwbasic_keywords.txt; do
    [ -s "$root/usr/lib/tembrabasic-editor/$data" ] || fail "no $data beside the program"
done
[ -x "$root/usr/lib/tembrabasic-editor/tembrabasic-run-guard" ] || fail "no run guard beside the program"
link="$root/usr/bin/tembrabasic-editor"
[ -L "$link" ] || fail "bin/tembrabasic-editor is not a link"
[ "$(readlink "$link")" = "../lib/tembrabasic-editor/tembrabasic-editor" ] ||
    fail "bin/tembrabasic-editor links to $(readlink "$link"), not into the installed tree"
for file in share/applications/tembrabasic-editor.desktop \
            share/mime/packages/tembrabasic-editor.xml \
            share/metainfo/io.github.tembrabasic.Editor.metainfo.xml \
            share/man/man1/tembrabasic-editor.1.gz \
            share/doc/tembrabasic-editor/copyright \
            share/icons/hicolor/scalable/apps/tembrabasic-editor.svg; do
    [ -s "$root/usr/$file" ] || fail "$file missing or empty"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$root/usr/share/icons/hicolor/${size}x${size}/apps/tembrabasic-editor.png"
    actual=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print("%dx%d" % struct.unpack(">II", d[16:24]) if d[:8]==b"\x89PNG\r\n\x1a\n" else "not a PNG")' "$png" 2>/dev/null)
    [ "$actual" = "${size}x${size}" ] || fail "icon ${size}x${size} is ${actual:-missing}"
done
unexpected=$(cd "$root" && find . -type f -o -type l | grep -v -E '^\./usr/(bin|lib/tembrabasic-editor|share/(applications|mime/packages|metainfo|man/man1|doc/tembrabasic-editor|icons/hicolor))/' || true)
[ -z "$unexpected" ] || fail "installed outside its places: $unexpected"

# --- valid for the desktop ---
desktop-file-validate "$root/usr/share/applications/tembrabasic-editor.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/io.github.tembrabasic.Editor.metainfo.xml" \
    >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log"; fail "appstreamcli validate"; }
grep -q '<release version="'"$version"'"' "$root/usr/share/metainfo/io.github.tembrabasic.Editor.metainfo.xml" ||
    fail "the metainfo's releases do not name version $version"
xmllint --noout "$root/usr/share/mime/packages/tembrabasic-editor.xml" 2>/dev/null ||
    python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' "$root/usr/share/mime/packages/tembrabasic-editor.xml" ||
    fail "the MIME type file is not well-formed XML"
grep -q '^Exec=tembrabasic-editor -- %f$' "$root/usr/share/applications/tembrabasic-editor.desktop" || fail "Exec line"
zcat "$root/usr/share/man/man1/tembrabasic-editor.1.gz" | grep -q "TembraBASIC-Editor $version" || fail "man page version"
if command -v man >/dev/null; then
    MANWIDTH=80 man -l "$root/usr/share/man/man1/tembrabasic-editor.1.gz" 2>"$work/man.log" | grep -q -- "--version" ||
        fail "man cannot show the man page: $(cat "$work/man.log")"
fi

# --- the command line, without a display ---
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$link" --version 2>&1)
status=$?
[ $status -eq 0 ] || fail "--version ended with $status"
[ "$out" = "TembraBASIC-Editor $version" ] || fail "--version printed '$out'"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$link" --help 2>&1)
status=$?
[ $status -eq 0 ] || fail "--help ended with $status"
grep -q '^Usage: tembrabasic-editor \[--\] \[DOCUMENT\]' <<<"$out" || fail "--help has no usage line: $out"
# Through the link, the directory named is the program's own.
grep -qF "$root/usr/lib/tembrabasic-editor" <<<"$out" || fail "--help does not name the program's directory: $out"
# An option it does not know: told on standard error with the usage, exit code 2.
for option in --foo -v; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$link" "$option" 2>"$work/err.log")
    status=$?
    [ $status -eq 2 ] || fail "$option ended with $status"
    [ -z "$out" ] || fail "$option printed on standard output: $out"
    grep -qF "unknown option: $option" "$work/err.log" || fail "$option: no message: $(cat "$work/err.log")"
    grep -q '^Usage: tembrabasic-editor' "$work/err.log" || fail "$option: no usage: $(cat "$work/err.log")"
done

# --- the installed program on a virtual X server ---
mkdir -p "$work/home/data" "$work/config" "$work/state"
printf '10 PRINT "Hello"\r\n' >"$work/home/data/t1.bas"
cat >"$work/session.sh" <<'SESSION'
#!/usr/bin/env bash
# Starts the program in $work/home with the given arguments and prints the names of its
# top-level windows once its main window is up.
set -u
work=$1
program=$2
shift 2
cd "$work/home" || exit 1
HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=xcb \
    "$program" "$@" >"$work/out.log" 2>&1 &
pid=$!
for _ in $(seq 1 150); do
    xdotool search --name '^VornicBASIC$' >/dev/null 2>&1 && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
# The start-up's messages come after the window is made: give them a moment.
sleep 1.5
for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    xdotool getwindowname "$id"
done | sort -u
main=$(xdotool search --name '^VornicBASIC$' 2>/dev/null | head -n 1)
[ -n "$main" ] && xprop -id "$main" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\(.*\)"$/class: \1/p'
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit 0
SESSION
chmod +x "$work/session.sh"
# The launcher tells the desktop which windows are its program's by their class.
export WINDOW_CLASS
WINDOW_CLASS=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/tembrabasic-editor.desktop")
run() { xvfb-run -a -s "-screen 0 1280x900x24 -noreset" "$work/session.sh" "$work" "$@" 2>/dev/null; }

shown=$(run "$link" data/t1.bas)
grep -qx 'VornicBASIC' <<<"$shown" || fail "the installed program's main window did not appear: $shown $(cat "$work/out.log")"
! grep -qx 'TembraBASIC-Editor' <<<"$shown" || fail "the installed program showed a message on start (keywords or data/t1.bas not found)"
grep -qxF "class: $WINDOW_CLASS" <<<"$shown" || fail "no window of the launcher's class '$WINDOW_CLASS'"
# A document whose name begins with a dash: after --, and as itself.
printf '10 PRINT "dash"\r\n' >"$work/home/data/-x.bas"
for arguments in "-- data/-x.bas" "data/-x.bas"; do
    # shellcheck disable=SC2086
    shown=$(run "$link" $arguments)
    grep -qx 'VornicBASIC' <<<"$shown" || fail "'$arguments': no main window: $shown"
    ! grep -qx 'TembraBASIC-Editor' <<<"$shown" || fail "'$arguments': a message instead of the document"
done
# The same check sees a message when there is one: a document that is not there.
shown=$(run "$link" data/missing.bas)
grep -qx 'TembraBASIC-Editor' <<<"$shown" || fail "no message for a missing document, so the check above proves nothing: $shown"
# Without keywords.txt beside it, the installed program says so.
mv "$root/usr/lib/tembrabasic-editor/keywords.txt" "$work/keywords.txt"
shown=$(run "$link" data/t1.bas)
grep -qx 'TembraBASIC-Editor' <<<"$shown" || fail "no message without keywords.txt: $shown"

[ $failures -eq 0 ] && echo "install tree: all checks passed"
exit $((failures > 0))
