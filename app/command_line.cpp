// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "toolkit/application_names.h"

CommandLine readCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    std::size_t at = 0;
    for (; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--help" || argument == "-h")
            line.help = true;
        else if (argument == "--version")
            line.version = true;
        else if (argument == "--") {
            ++at;
            break;
        } else
            break; // the document, and whatever follows it
    }
    line.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
    return line;
}

std::string helpText(const std::string& programDirectory)
{
    return std::string("Usage: ") + ProgramName + " [--] [DOCUMENT]\n"
           "       " + ProgramName + " --help | --version\n"
           "\n"
           "A source editor for BASIC scripts. F5 runs the script with the BASIC interpreter,\n"
           "F7 makes an executable of it with the binder.\n"
           "\n"
           "  DOCUMENT    the file to open; without one, the document open at the last close\n"
           "  --          ends the options: a DOCUMENT may then begin with '-'\n"
           "  --help      shows this text\n"
           "  --version   shows the program's name and version\n"
           "\n"
           "Files read:\n"
           "  keywords.txt, color.conf        beside the program, in " + programDirectory + "\n"
           "  vornicbasic, binder, vexabinder the tools, beside the program (with or without .exe)\n"
           "  $XDG_CONFIG_HOME/" + ApplicationTitle + "/vexa.conf\n"
           "                                  the last document (~/.config when unset)\n"
           "  $XDG_STATE_HOME/" + ApplicationTitle + "/recovery/\n"
           "                                  unsaved work kept for recovery (~/.local/state when unset)\n";
}

std::string versionText()
{
    return std::string(ApplicationTitle) + " " + ApplicationVersion + "\n";
}

std::string absoluteDocumentPath(const std::string& path, const std::string& startDirectory)
{
    if (path.empty() || path.front() == '/' || startDirectory.empty())
        return path;
    return startDirectory + (startDirectory.back() == '/' ? "" : "/") + path;
}
