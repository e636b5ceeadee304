#!/usr/bin/python3
# A screen reader's view of the running editor, through AT-SPI (the accessibility bus
# that Orca uses): finds the editor, reads its text, caret and character count, types
# into it with xdotool, and checks what it was told of each change. Prints what it saw
# and exits 1 on the first thing that is not as expected.
#   atspi_probe.py EXPECTED_TEXT_FILE
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib


def find(node, test, depth=0):
    if node is None or depth > 40:
        return None
    try:
        if test(node):
            return node
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return None
    for child in children:
        found = find(child, test, depth + 1)
        if found:
            return found
    return None


def fail(message):
    print("FAIL:", message)
    sys.exit(1)


expected = open(sys.argv[1], "rb").read().decode("utf-8")
desktop = pyatspi.Registry.getDesktop(0)
editor = status = None
for _ in range(100):
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "TembraBASIC-Editor":
            editor = find(app, lambda n: n.name == "Source editor")
            status = find(app, lambda n: n.getRoleName() == "label" and n.name.startswith("Line: "))
    if editor and status:
        break
    time.sleep(0.2)
if not editor:
    fail("the source editor is not on the accessibility bus")
if not status:
    fail("the status line does not read as its text")

text = editor.queryText()
print("text", repr(text.getText(0, -1)), "count", text.characterCount, "caret", text.caretOffset)
if text.getText(0, -1) != expected or text.characterCount != len(expected):
    fail("the editor's text is not the document's")
line_end = expected.index("\r")

events = []


def heard(event):
    if event.source == editor:
        events.append((event.type, event.detail1, event.detail2, event.any_data))


def act():
    window = subprocess.check_output(["xdotool", "search", "--name", "^VornicBASIC$"]).split()[0]
    subprocess.call(["xdotool", "mousemove", "--window", window, "300", "200", "click", "1"])
    time.sleep(0.3)
    # Keys as a keyboard sends them (the pointer rests on the editor, which has the focus).
    subprocess.call(["xdotool", "key", "--delay", "50", "ctrl+Home", "End", "eacute", "ssharp", "x", "BackSpace"])
    return False


pyatspi.Registry.registerEventListener(heard, "object:text-changed", "object:text-caret-moved")
GLib.timeout_add(500, act)
GLib.timeout_add(5000, lambda: pyatspi.Registry.stop())
pyatspi.Registry.start()

for event in events:
    print("event", event)
changes = [e for e in events if e[0].startswith("object:text-changed")]
want = [
    ("object:text-changed:insert", line_end, 1, "é"),
    ("object:text-changed:insert", line_end + 1, 1, "ß"),
    ("object:text-changed:insert", line_end + 2, 1, "x"),
    ("object:text-changed:delete", line_end + 2, 1, "x"),
]
if changes != want:
    fail("the changes told were %r, not %r" % (changes, want))
typed = expected[:line_end] + "éß" + expected[line_end:]
print("after", repr(text.getText(0, -1)), "caret", text.caretOffset, "status", repr(status.name))
if text.getText(0, -1) != typed or text.characterCount != len(typed):
    fail("the text after typing is not what was typed")
if text.caretOffset != line_end + 2:
    fail("the caret is not after what was typed")
if ("object:text-caret-moved", line_end + 2, 0, 0) not in events:
    fail("the caret's last move was not told")
# The status line shows where the caret is after the last key: after "éß".
if not status.name.startswith("Line: 1 Column: %d " % (line_end + 3)):
    fail("the status line reads %r" % status.name)

# The output pane reads as it shows: a run that printed more than one answer on the bus
# can carry (bytes that are not UTF-8, each a character of three bytes there), then a
# NUL within a line. A question for all of it must not cut the program off the bus.
output = None
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and app.name == "TembraBASIC-Editor":
        output = find(app, lambda n: n.name == "Output" and n.getRoleName() == "text")
if not output:
    fail("the output pane is not on the accessibility bus")
subprocess.call(["xdotool", "key", "F5"])
shown = output.queryText()
tail = "before\u2400after\r\nend\r\n"
for _ in range(300):
    time.sleep(0.1)
    count = shown.characterCount
    if count > len(tail) and shown.getText(count - len(tail), count) == tail:
        break
else:
    fail("the output pane's last lines read %r" % shown.getText(max(0, shown.characterCount - 40), -1))
print("output", count, "characters, ending", repr(shown.getText(count - 40, count)))
# What is checked is that the answer comes and the program stays on the bus, not how
# soon: the question may wait longer than a screen reader's usual 0.8 s (a build with
# sanitizers on a busy machine takes seconds to put megabytes into words).
pyatspi.setTimeout(30000, 15000)
try:
    whole = shown.getText(0, -1)
except Exception as error:
    fail("asking for the output pane's whole text failed: %s" % error)
pyatspi.setTimeout(800, 15000)
if not whole.startswith("\ufffd" * 99 + "\r\n"):
    fail("the output pane's text begins %r" % whole[:120])
if text.getText(0, -1) != typed:
    fail("the editor no longer reads as its text after the output pane's whole text was asked for")

# The colour options window: its buttons say their colours. Once the run has ended: its
# Stop box gone and the main window active again.
frame = editor
while frame is not None and frame.getRoleName() != "frame":
    frame = frame.parent
for _ in range(200):
    if frame.getState().contains(pyatspi.STATE_ACTIVE):
        break
    time.sleep(0.1)
else:
    fail("the main window did not become active again after the run")
subprocess.call(["xdotool", "key", "--delay", "100", "alt+o", "c"])
keywords = None
for _ in range(200):
    time.sleep(0.1)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == "TembraBASIC-Editor":
            keywords = find(app, lambda n: n.getRoleName() == "push button" and n.name.startswith("Keywords color"))
    if keywords:
        break
if not keywords or keywords.name != "Keywords color, blue, #0000FF":
    print("the editor's text", repr(text.getText(0, -1)))
    fail("the keywords colour button reads %r" % (keywords.name if keywords else None))
print("colour button", repr(keywords.name))
subprocess.call(["xdotool", "key", "Escape"])
print("PASS")
