// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>

class ScreenReaderKeys;

// The program's application: every event passes here first, so that a key from the
// window system is handed to the screen readers before anything of the program, the
// accessibility bridge of Qt included, sees it (see ScreenReaderKeys).
class EditorApplication : public QApplication {
    Q_OBJECT

public:
    EditorApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    ScreenReaderKeys* screenReaderKeys_ = nullptr;
};
