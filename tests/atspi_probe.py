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
print("PASS")
