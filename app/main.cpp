// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application.h"
#include "app/editor_windows.h"
#include "main_window/unit1.h"
#include "toolkit/folders.h"
#include "toolkit/termination_signals.h"

#include <QApplication>

#include <cstdlib>

int main(int argc, char* argv[])
{
    // Qt takes its own options (-platform, -style, ...) out of argv here.
    QApplication application(argc, argv);
    configureApplication(application);

    StartupEnvironment environment;
    environment.programPath = runningProgramPath();
    for (int i = 1; i < argc; ++i)
        environment.arguments.emplace_back(argv[i]);

    EditorWindows windows(std::move(environment));
    // Asked to end (a logout, the terminal closing, Ctrl+C): unsaved work goes to its
    // recovery journal and the program ends without a question; the next start offers
    // the work back.
    onTerminationSignal(&application, [&windows](int signal) {
        windows.form1->keepUnsavedWork();
        std::_Exit(128 + signal);
    });
    windows.form1->show();
    return application.exec();
}
