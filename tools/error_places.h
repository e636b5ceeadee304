// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A place in the document that a line of a tool's output names: an error or a warning.
struct ErrorPlace {
    long line = 0; // counted from 1
    bool warning = false;
    std::string message; // what the same line says of it; may be empty
};

// The place of the document at `documentPath` that a line of output names, in one of
// the forms interpreters and compilers print:
//   ---Error in FILE, line N: ...     (yabasic; ---Fatal in, ---Warning in too)
//   FILE(N) error ...  FILE(N): ...   FILE(N,C) ...
//   FILE:N: ...        FILE:N:C: ...
//   Line N: ...        ... error ... line N ...   (no file named: the line says "line N"
//                                                  at its start or beside "error" or
//                                                  "warning", in any case)
// FILE counts when it is the document: its path, its name alone, or a relative path
// that its path ends with. Places in other files, line 0 and lines past what a long can
// hold give nothing; so does every other line.
std::optional<ErrorPlace> errorPlaceIn(std::string_view line, std::string_view documentPath);

// The message of a line that carries only a message, as yabasic prints it under the
// line with the place: "---Error: syntax error" gives "syntax error" (---Fatal: and
// ---Warning: too).
std::optional<std::string> errorMessageIn(std::string_view line);
