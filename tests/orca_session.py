#!/usr/bin/env python3
# Drives the editor with the keyboard while the real Orca screen reader runs, and
# checks what Orca says after each key, as speech-dispatcher hands it to its output
# module (which writes it to a file as it comes; Orca's own debug file, written in
# blocks, is checked at the end for the same words).
#   orca_session.py WORK EDITOR_PID DOCUMENT
# Orca is started here, after the editor (the editor must be heard all the same), then
# stopped and started again. It is never started with --replace (that would end every
# Orca of the machine) and only its own process is ended.
import os
import re
import signal
import subprocess
import sys
import time

work, document = sys.argv[1], sys.argv[3]
debug_files = []
speech_file = os.path.join(work, "speech.txt")
failures = []
SPOKEN = re.compile(r"SPEECH OUTPUT: '(.*)'\s?\{")


def start_orca():
    # A debug file of its own each time (Orca starts its file anew).
    debug_files.append(os.path.join(work, "orca-debug-%d.txt" % len(debug_files)))
    log = open(os.path.join(work, "orca.log"), "a")
    return subprocess.Popen(["orca", "--debug-file=" + debug_files[-1]], stdout=log, stderr=log)


def stop_orca(orca):
    orca.send_signal(signal.SIGTERM)
    try:
        orca.wait(10)
    except subprocess.TimeoutExpired:
        orca.kill()
        orca.wait()


def spoken_lines():
    try:
        with open(speech_file, encoding="utf-8", errors="replace") as f:
            return f.read().split("\n")[:-1]
    except FileNotFoundError:
        return []


def debug_spoken():
    spoken = []
    for name in debug_files:
        try:
            with open(name, encoding="utf-8", errors="replace") as f:
                spoken += [m.group(1) for m in SPOKEN.finditer(f.read())]
        except FileNotFoundError:
            pass
    return spoken


def said_since(count):
    # What Orca said after `count` utterances, without the echo of the keys themselves
    # (key names, said with a space at the end).
    return [s for s in spoken_lines()[count:] if not s.endswith(" ")]


def wait_until_quiet(quiet=1.2, limit=15.0):
    # Orca works through its events in its own time: until it has said nothing new for
    # a while.
    end = time.time() + limit
    count = len(spoken_lines())
    since = time.time()
    while time.time() < end:
        time.sleep(0.1)
        now = len(spoken_lines())
        if now != count:
            count, since = now, time.time()
        elif time.time() - since >= quiet:
            break
    return count


def wait_for_speech(count, limit=8.0):
    end = time.time() + limit
    while time.time() < end and not said_since(count):
        time.sleep(0.1)
    wait_until_quiet()
    return said_since(count)


def xdotool(*arguments):
    subprocess.run(["xdotool", *arguments], check=False)


def step(name, keys, expected, limit=15.0):
    # Waits for what Orca is to say (a busy machine may keep it waiting), then until it
    # is quiet, and checks all it said.
    check = (lambda said: said == expected) if isinstance(expected, list) else expected
    count = wait_until_quiet()
    keys()
    end = time.time() + limit
    while time.time() < end and not check(said_since(count)):
        time.sleep(0.1)
    wait_until_quiet()
    said = said_since(count)
    print("%-34s said %r" % (name, said))
    if not check(said):
        failures.append("%s: Orca said %r, not %r" % (name, said, expected))
        if len(failures) >= 3:
            # The session has lost its way: what follows would only wait out its limits.
            for failure in failures:
                print("FAIL:", failure)
            print("%d failures; the rest of the session is left out" % len(failures))
            orca.kill()
            sys.exit(1)


def shown_windows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "tembrabasic"], capture_output=True, text=True)
    return found.stdout.split()


def other_orcas():
    found = subprocess.run(["pgrep", "-u", str(os.getuid()), "-x", "orca"], capture_output=True, text=True)
    return found.stdout.split()


def key(*names):
    return lambda: xdotool("key", "--delay", "60", *names)


def held(modifier, name):
    # A modifier held until the key has been heard, as a user's finger does. xdotool's
    # chord lets it go 30 ms after the key, and Orca, which takes the modifiers of the
    # last key event it has seen, may see the release before the caret's move and then
    # read a word step as a character step.
    def press():
        count = len(spoken_lines())
        xdotool("keydown", modifier)
        xdotool("key", name)
        end = time.time() + 10
        while time.time() < end and not said_since(count):
            time.sleep(0.05)
        xdotool("keyup", modifier)
    return press


window = ""
for _ in range(100):
    window = subprocess.run(["xdotool", "search", "--name", "^VornicBASIC$"], capture_output=True, text=True).stdout.split()
    if window:
        window = window[0]
        break
    time.sleep(0.1)
if not window:
    print("FAIL: the editor's window did not appear")
    sys.exit(1)
# Orca runs once per user: another one (of a test beside this one, or the user's own)
# makes it refuse to start. It is waited for, and the test skipped if it stays.
end = time.time() + 180
while other_orcas() and time.time() < end:
    time.sleep(1)
if other_orcas():
    print("SKIP: another Orca runs for this user (%s); Orca starts only once per user" % " ".join(other_orcas()))
    sys.exit(77)
# Orca starts after the editor.
orca = start_orca()
wait_for_speech(0, limit=20.0)
# Keys go to the window under the pointer and with the input focus (no window manager).
step("the window focused", lambda: (xdotool("mousemove", "--window", window, "300", "200"),
                                    xdotool("windowfocus", "--sync", window)),
     lambda s: s[-2:] == ["Source editor text.", "REM Größe der Liste."])

# Alt and a letter open their menu every time, the first chord after start among them,
# heard with the menu's name before its first item, and one Escape goes back to the
# editor; nothing goes into the text (checked at the end).
menus = [("f", "File menu.", "New."), ("e", "Edit menu.", "Cut."), ("p", "Project menu.", "Make Executable   F7 grayed."),
         ("o", "Options menu.", "TembraBASIC paths."), ("h", "Help menu.", "BASIC keywords.")]
for _ in range(2):
    for letter, name, first in menus:
        step("Alt+%s: its menu" % letter.upper(), key("alt+" + letter), lambda s, name=name, first=first: s[-2:] == [name, first])
        step("Escape: back to the editor", key("Escape"), lambda s: s[-2:] == ["Source editor text.", "REM Größe der Liste."])

step("Down", key("Down"), ["LET n = 42"])
step("Down", key("Down"), ["PRINT n"])
step("Up, Up", key("Up", "Up"), lambda s: s[-1:] == ["REM Größe der Liste"])
step("End, Left: the line's last character", key("End", "Left"), lambda s: s[-1:] == ["e"])
step("Home", key("Home"), ["R"])
step("Ctrl+Right: the first word", held("ctrl", "Right"), ["REM"])
step("Right", key("Right"), ["r"])
step("Shift+Right", held("shift", "Right"), ["r", "selected"])
step("type a letter over it", key("o"), ["Selection deleted."])
step("Insert+KP_Enter twice: the status bar",
     lambda: (xdotool("keydown", "Insert"), xdotool("key", "--delay", "150", "KP_Enter", "KP_Enter"), xdotool("keyup", "Insert")),
     lambda s: s[-2:] == ["Status line statusbar.", "Line: 1 Column: 7 File: %s." % document])
# Along the menu bar: each menu's name, then its first item, is heard, never the editor
# in between.
step("F10: the File menu", key("F10"), lambda s: s[-2:] == ["File menu.", "New."])
for move, name, item in [("Right", "Edit menu.", "Cut."), ("Right", "Project menu.", "Make Executable   F7 grayed."),
                         ("Right", "Options menu.", "TembraBASIC paths."), ("Right", "Help menu.", "BASIC keywords."),
                         ("Left", "Options menu.", "TembraBASIC paths."), ("Left", "Project menu.", "Make Executable   F7 grayed."),
                         ("Left", "Edit menu.", "Cut."), ("Left", "File menu.", "New.")]:
    step("%s: the next menu" % move, key(move),
         lambda s, name=name, item=item: s[-2:] == [name, item] and not any("Source editor" in line for line in s))
step("Escape: back to the editor", key("Escape"), lambda s: "Source editor text." in s)
step("Ctrl+Tab: the output pane", key("ctrl+Tab"), ["Output read only text."])
step("Escape: back to the editor", key("Escape"), ["Source editor text.", "REM Goöße der Liste."])
step("F5: the run's end", key("F5"), ["vornicbasic ended: 2 lines of output."])
# Run in the console: it starts, asks, waits; the answer typed in its input line; its end.
step("F9: the program asks and waits", key("F9"),
     lambda s: any("Your name?" in line for line in s) and any("document.bas is waiting for input" in line for line in s))
step("an answer, Return: its end", lambda: (xdotool("type", "--delay", "60", "Ann"), xdotool("key", "Return")),
     lambda s: "document.bas ended: exit code 0 after " in " ".join(s) and "Last output: Hello Ann." in " ".join(s))

# The paths window: a file chosen by typing its path and Return leaves no pop-up behind
# and the focus on the button that opened the file dialog; Return on Done closes it.
step("Alt+O, Return: the paths window", key("alt+o", "Return"), lambda s: "Options dialog." in s)
step("Tab: the interpreter's button", key("Tab"), lambda s: s[-1:] == ["Choose the interpreter push button."])
step("Space: the file dialog", key("space"), lambda s: any(line.startswith("Select compiler dialog") for line in s))
# A folder of many files, read in the background while the path is typed.
xdotool("type", "--delay", "60", "/usr/bin/env")
wait_until_quiet()
step("Return: back on the button", key("Return"), lambda s: s[-1:] == ["Choose the interpreter push button."])
if len(shown_windows()) != 2:
    failures.append("after the file dialog, the windows shown are %r, not the main and the paths window" % shown_windows())
step("Tab: Done", key("Tab"), lambda s: s[-1:] == ["Done push button."])
step("Return on Done: the window closes", key("Return"), lambda s: "Source editor text." in s)
if len(shown_windows()) != 1:
    failures.append("after Done, the windows shown are %r, not the main window alone" % shown_windows())

# Orca stopped and started again: the editor is still heard.
stop_orca(orca)
orca = start_orca()
count = len(spoken_lines())
said = wait_for_speech(count, limit=30.0)
if not said:
    # A screen reader that did not come up (it found no accessibility bus yet on a busy
    # machine) is started once more, as its user would.
    print("Orca said nothing after its start: started once more")
    stop_orca(orca)
    orca = start_orca()
    said = wait_for_speech(count, limit=30.0)
print("%-34s said %r" % ("Orca started again", said))
step("Down after the restart", key("Down"), lambda s: s[-1:] == ["LET n = 42"])
# F1: the keyword under the caret explained in a window of its own, read as text; Escape
# closes it and the editor has the keys again.
step("Home, F1: the keyword's help", key("Home", "F1"), lambda s: any("BASIC keywords: LET" in line for line in s))
step("Escape: back to the editor", key("Escape"), lambda s: "Source editor text." in s)
# Folding: what a fold key did is heard, and a folded line is heard as folded, with how
# to open it.
step("Alt+Shift+1: fold to level 1", key("alt+shift+1"), lambda s: any("Folded to level 1: 1 block folded." in line for line in s))
# (Orca speaks a notice's sentences one by one.)
step("Ctrl+End, Up: the folded line", key("ctrl+End", "Up"),
     lambda s: any("FOR i = 1 TO 2" in line for line in s) and
     "Line 5 is folded: 2 lines hidden.  Alt+Shift+Delete unfolds it." in " ".join(s))
step("Alt+Shift+Delete: unfolded", key("alt+shift+Delete"), lambda s: any("Unfolded line 5: 2 lines shown." in line for line in s))
# Completion: the list is heard as it opens and as the choice moves; Escape closes it.
step("Ctrl+End, RE, Ctrl+Space: the list", key("ctrl+End", "R", "E", "ctrl+space"),
     lambda s: "Completions: 6.  READ, 1 of 6." in " ".join(s))
step("Down: the next word", key("Down"), lambda s: any("REDIM, 2 of 6" in line for line in s))
step("Escape, BackSpace twice: as it was", key("Escape", "BackSpace", "BackSpace"), lambda s: True, limit=3)
# Saved: the text is what was typed into it, no key of a menu chord among it.
step("Ctrl+S", key("ctrl+s"), lambda s: True, limit=2)
with open(document, "rb") as saved:
    text = saved.read()
if text != "REM Goöße der Liste\nLET n = 42\nPRINT n\nEND\nFOR i = 1 TO 2\n  PRINT i\nNEXT\n".encode("utf-8"):
    failures.append("the document holds %r" % text)
stop_orca(orca)

# Orca's own record holds what was heard.
recorded = debug_spoken()
for words in ("LET n = 42", "REM Größe der Liste", "vornicbasic ended: 2 lines of output.", "document.bas is waiting for input."):
    if words not in recorded:
        failures.append("Orca's debug file does not record %r" % words)

for failure in failures:
    print("FAIL:", failure)
print("PASS" if not failures else "%d failures" % len(failures))
sys.exit(1 if failures else 0)
