#!/usr/bin/env python3
# Turns a generated BASIC program into what a program prints that draws on a long line:
# the program's first 65,000 characters as one line (line ends become ": "), never cut
# inside a character, then a million cursor moves right and left (ESC [ C, ESC [ D) on it,
# then a line end.
#   cursor_flood.py SOURCE OUT
import sys

source, out = sys.argv[1:3]
text = open(source, "rb").read().replace(b"\r\n", b": ").replace(b"\n", b": ")
line = text.decode("utf-8")[:65000].encode("utf-8")
with open(out, "wb") as flood:
    flood.write(line)
    flood.write(b"\x1b[C\x1b[D" * 1000000)
    flood.write(b"\n")
