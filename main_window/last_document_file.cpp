// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/last_document_file.h"

std::string firstLine(std::string_view bytes)
{
    return std::string(bytes.substr(0, bytes.find_first_of("\r\n")));
}

std::string lastDocumentFileBytes(const std::string& documentPath)
{
    // A path is the file's first line: one with a line end in it would read back as
    // another path (the part before the line end), so it is not remembered at all.
    if (documentPath.find_first_of("\r\n") != std::string::npos)
        return {};
    return documentPath + "\n";
}
