#!/usr/bin/env python3
# Turns a generated BASIC program into a document of one line (its line ends become
# ": ", the statement separator, so the size stays the same) and into the same text
# wrapped at 80 columns (a line end after every 80 bytes, never inside a character).
#   long_line_text.py SOURCE ONE_LINE WRAPPED
import sys

source, one_line, wrapped = sys.argv[1:4]
text = open(source, "rb").read().replace(b"\r\n", b": ")
open(one_line, "wb").write(text)
pieces = []
start = 0
while start < len(text):
    end = min(len(text), start + 80)
    while end < len(text) and end > start + 1 and (text[end] & 0xC0) == 0x80:
        end -= 1
    pieces.append(text[start:end])
    start = end
open(wrapped, "wb").write(b"\n".join(pieces) + b"\n")
