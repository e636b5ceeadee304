// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/tool_output.h"

#include <cstring>

namespace {

// The first CR or LF at or after `from`, or `end`.
const char* nextLineEnd(const char* from, const char* end)
{
    for (; from < end; ++from) {
        if (*from == '\n' || *from == '\r')
            return from;
    }
    return end;
}

} // namespace

std::string toolOutputText(std::string_view bytes)
{
    std::string text;
    if (bytes.empty())
        return text;
    // Most output has LF line ends, each growing by one byte; lines average well over
    // sixteen bytes.
    text.reserve(bytes.size() + bytes.size() / 16 + 2);
    const char* position = bytes.data();
    const char* const end = position + bytes.size();
    while (position < end) {
        const char* lineEnd = nextLineEnd(position, end);
        text.append(position, lineEnd);
        text += "\r\n";
        if (lineEnd == end)
            break;
        position = lineEnd + 1;
        if (*lineEnd == '\r' && position < end && *position == '\n')
            ++position;
    }
    return text;
}
