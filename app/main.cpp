// SPDX-License-Identifier: GPL-3.0-or-later
#include "about_window/unit3.h"
#include "app/application.h"
#include "colour_window/unit4.h"
#include "main_window/unit1.h"
#include "paths_window/unit2.h"
#include "toolkit/folders.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // Qt takes its own options (-platform, -style, ...) out of argv here.
    QApplication application(argc, argv);
    configureApplication(application);

    StartupEnvironment environment;
    environment.programPath = runningProgramPath();
    for (int i = 1; i < argc; ++i)
        environment.arguments.emplace_back(argv[i]);

    // The main window's start-up runs before the other windows exist.
    TForm1 form1(std::move(environment));
    TForm2 form2(&form1);
    TForm3 form3(&form1);
    TForm4 form4(&form1);
    form1.setSecondaryWindows(&form2, &form3, &form4);

    form1.show();
    return application.exec();
}
