// SPDX-License-Identifier: GPL-3.0-or-later
// The peer of the editor's start: a bare Qt main window holding one QScintilla view, of
// the editor's size, shown as soon as it is made.
#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QMainWindow window;
    auto* view = new QsciScintilla(&window);
    window.setCentralWidget(view);
    window.resize(809, 622);
    window.show();
    return application.exec();
}
