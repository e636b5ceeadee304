// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/command_lines.h"

namespace {

// Builds the commands that start each tool, every builder fixing its own argument order and one
// helper deriving the message text, and works out the executable's path from the document's.
ToolCommand command(const std::string& program, std::vector<std::string> arguments)
{
    ToolCommand result{program, std::move(arguments), program};
    // Reads them from the result, since the parameter was moved from above.
    for (const std::string& argument : result.arguments)
        result.commandLine += " \"" + argument + '"';
    return result;
}

// Continuation bytes have 10 as their top bits: 0xA9 gives 0x80, while 'A' (0x41) gives 0x40.
bool isContinuationByte(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

} // namespace

ToolCommand scriptCommand(const std::string& interpreterPath, const std::string& document)
{
    return command(interpreterPath, {document});
}

ToolCommand binderCommand(const std::string& binderPath, const std::string& vexaBinderPath,
                          const std::string& document, const std::string& executable)
{
    return command(binderPath, {vexaBinderPath, document, executable});
}

ToolCommand bindCommand(const std::string& interpreterPath, const std::string& document, const std::string& executable)
{
    // The executable precedes the document here, the reverse of binderCommand.
    return command(interpreterPath, {"--bind", executable, document});
}

std::string executablePath(const std::string& document)
{
    std::size_t length = document.size();
    // One character per pass: "abécd" loses d, c, both bytes of é, then b, giving "a.exe". A path
    // of four characters or fewer leaves just ".exe".
    for (int removed = 0; removed < 4 && length > 0; ++removed) {
        --length;
        // Back over the rest of a multi-byte sequence (at most three more bytes).
        for (int step = 0; step < 3 && length > 0 && isContinuationByte(document[length]); ++step)
            --length;
    }
    return document.substr(0, length) + ".exe";
}
