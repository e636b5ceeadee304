// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/last_document_file.h"

std::string firstLine(std::string_view bytes)
{
    return std::string(bytes.substr(0, bytes.find_first_of("\r\n")));
}

std::string lastDocumentFileBytes(const std::string& documentPath)
{
    return documentPath + "\n";
}
