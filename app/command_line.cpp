// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "toolkit/application_names.h"

#include <algorithm>
#include <string_view>

namespace {

// Qt's own options, with one dash or two: those followed by a value, and the others.
constexpr std::string_view QtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                                   "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                                   "session", "style", "stylesheet", "display", "geometry", "title",
                                                   "name", "visual"};
// A name from this list stands alone, so readCommandLine never skips the argument after it.
constexpr std::string_view QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The name of a Qt option (without its dashes), or nothing.
std::string_view qtOptionName(std::string_view argument)
{
    if (!argument.starts_with('-'))
        return {};
    // Both spellings come down to one name: -style and --style each leave "style". A lone "-"
    // leaves nothing, which matches no name in either table.
    argument.remove_prefix(argument.starts_with("--") ? 2 : 1);
    // "style=fusion" is cut to "style"; without a '=' find gives npos and substr keeps the whole
    // argument.
    argument = argument.substr(0, argument.find('='));
    for (const std::string_view name : QtOptionsWithValue)
        if (argument == name)
            return name;
    for (const std::string_view name : QtFlags)
        if (argument == name)
            return name;
    return {};
}

// Expects a name as qtOptionName returns it, with no dashes and no "=value".
bool takesValue(std::string_view name)
{
    for (const std::string_view option : QtOptionsWithValue)
        if (name == option)
            return true;
    return false;
}

// Spelled out as ASCII ranges so that the locale has no say; the bytes of a UTF-8 accented letter
// fall outside them.
bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// --word[=value], or a dash and letters or digits alone (-v): what options look like.
// A name such as -x.bas or --- does not.
bool looksLikeAnOption(std::string_view argument)
{
    if (argument.starts_with("--")) {
        // The '=' is found counting from the dashes, hence the 2 taken off: in "--colour=red" it
        // is at 8, and the name is the 6 characters "colour".
        const std::string_view name = argument.substr(2, argument.find('=') == std::string_view::npos ? std::string_view::npos
                                                                                                       : argument.find('=') - 2);
        // Turns away "---" and "--=x", and must test for emptiness before front() is read.
        if (name.empty() || !isAsciiLetterOrDigit(name.front()))
            return false;
        for (const char c : name)
            if (!isAsciiLetterOrDigit(c) && c != '-')
                return false;
        return true;
    }
    if (argument.size() < 2 || argument.front() != '-')
        return false;
    // Unlike the two-dash form, no '=' or inner dash is accepted: "-v=1" counts as a document
    // name.
    for (const char c : argument.substr(1))
        if (!isAsciiLetterOrDigit(c))
            return false;
    return true;
}

} // namespace

// Main calls this twice, before Qt starts and again once Qt has taken its options out of argv, so
// the first call has to step over them. {"-style", "fusion", "a.bas", "-v"} gives the arguments
// {"a.bas", "-v"}: nothing after the document is read as an option.
CommandLine readCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    std::size_t at = 0;
    for (; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == "--") {
            // The break skips the loop's own increment, so "--" is stepped over here.
            ++at;
            break;
        } else if (const std::string_view qt = qtOptionName(argument); !qt.empty()) {
            // With "-style=fusion" the value is in the same argument and nothing more is skipped.
            // A separate value is passed over unread, even if it looks like an option.
            if (takesValue(qt) && argument.find('=') == std::string::npos)
                ++at; // and its value
        } else if (looksLikeAnOption(argument)) {
            // Reached only after our own options and Qt's have been ruled out, as "-style" would
            // look like an unknown one too. The arguments stay empty.
            line.unknownOption = argument;
            return line;
        } else {
            break; // the document, and whatever follows it
        }
    }
    // A Qt option that lacks its value at the end moves the index too far: with "-style" alone it
    // reaches 2 for a size of 1, and the iterator below would pass the end.
    at = std::min(at, arguments.size());
    line.arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(at), arguments.end());
    return line;
}

std::string usageText()
{
    return std::string("Usage: ") + ProgramName + " [--] [DOCUMENT]\n"
           "       " + ProgramName + " --help | --version\n";
}

std::string helpText(const std::string& programDirectory)
{
    return usageText() +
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
           "  vornicbasic, binder, vexabinder the tools, beside the program (with or without .exe),\n"
           "                                  else on the search path ($PATH); without vornicbasic,\n"
           "                                  yabasic or bwbasic on the search path\n"
           "  keyword_reference.txt, bwbasic_keywords.txt\n"
           "                                  beside the program: F1's reference, bwbasic's words\n"
           "  $XDG_CONFIG_HOME/" + ApplicationTitle + "/vexa.conf\n"
           "                                  the last document (~/.config when unset)\n"
           "  $XDG_CONFIG_HOME/" + ApplicationTitle + "/recent_files.conf\n"
           "                                  File > Recent Files, the newest first\n"
           "  $XDG_CONFIG_HOME/" + ApplicationTitle + "/writing.conf\n"
           "                                  whether completion lists open as one types\n"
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
    // The separator is added only where it is missing: "/home/u" gives "/home/u/a.bas", and "/"
    // gives "/a.bas". Parts such as ".." are kept as they are.
    return startDirectory + (startDirectory.back() == '/' ? "" : "/") + path;
}
