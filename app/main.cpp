// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/command_line.h"
#include "app/editor_application.h"
#include "app/editor_windows.h"
#include "main_window/unit1.h"
#include "toolkit/application_names.h"
#include "toolkit/folders.h"
#include "toolkit/termination_signals.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    // --help and --version need no display: answered before Qt starts.
    const CommandLine asked = readCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!asked.unknownOption.empty()) {
        std::fprintf(stderr, "%s: unknown option: %s\n%sTo open a document whose name begins with '-', put -- before it.\n",
                     ProgramName, asked.unknownOption.c_str(), usageText().c_str());
        return 2;
    }
    if (asked.help || asked.version) {
        std::fputs((asked.help ? helpText(directoryPart(runningProgramPath())) : versionText()).c_str(), stdout);
        return 0;
    }

    // A file-size limit (ulimit -f) makes a write that goes past it fail with EFBIG, told
    // as the failed write it is, rather than end the program with the unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);

    // Qt 6.4 asks the desktop once, at start, whether a screen reader runs, and never
    // again: a screen reader started (or restarted) later would find the editor silent.
    // Its accessibility bridge is on from the start instead; the editor's views do
    // nothing for it until a screen reader asks them something.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

    // Qt takes its own options (-platform, -style, ...) out of argv here.
    EditorApplication application(argc, argv);
    configureApplication(application);

    StartupEnvironment environment;
    environment.programPath = runningProgramPath();
    environment.arguments = readCommandLine(std::vector<std::string>(argv + 1, argv + argc)).arguments;
    // The document is named relative to where the program was started; start-up makes
    // the program's own directory current before it opens it.
    if (!environment.arguments.empty())
        environment.arguments.front() = absoluteDocumentPath(environment.arguments.front(), currentDirectory());

    EditorWindows windows(std::move(environment));
    // Asked to end (a logout, the terminal closing, Ctrl+C): what runs is stopped, unsaved
    // work goes to its recovery journal and the program ends without a question; the
    // next start offers the work back.
    onTerminationSignal(&application, [&windows](int signal) {
        windows.form1->stopRuns();
        windows.form1->keepUnsavedWork();
        std::_Exit(128 + signal);
    });
    windows.form1->show();
    return application.exec();
}
