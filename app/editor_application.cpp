// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/editor_application.h"

#include "toolkit/gui/screen_reader_keys.h"

// Sends events to the screen reader keys first and to QApplication only if they are not taken;
// until that object exists, they go straight to QApplication.
EditorApplication::EditorApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    // Its making is told through notify already.
    screenReaderKeys_ = new ScreenReaderKeys(this);
}

bool EditorApplication::notify(QObject* receiver, QEvent* event)
{
    if (screenReaderKeys_ && screenReaderKeys_->take(receiver, event))
        return true;
    return QApplication::notify(receiver, event);
}
