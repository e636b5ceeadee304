// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// The file in the configuration directory that names the document open at the last
// close: the path on its first line, then a line end.
inline constexpr std::string_view LastDocumentFileName = "vexa.conf";

// The first line of a file's bytes, without its line end (LF, CR LF or CR).
std::string firstLine(std::string_view bytes);

// What the file holds for a document path: nothing for a path that holds a line end,
// which the file cannot give back.
std::string lastDocumentFileBytes(const std::string& documentPath);
