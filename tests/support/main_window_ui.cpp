// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window_ui.h"

#include "document/document.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"

#include <QAction>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>

namespace {

// Searches all descendants, not just direct children, and needs both the type and the object name
// to match. The result is never null, because a failed search ends the program.
template <typename T>
T* named(const QWidget& window, const char* name)
{
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("The main window has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

// Menu items are actions of the window's menus, named like the menus that hold them.
QAction* action(const QWidget& window, const char* name)
{
    // An action that opens a menu can share the name searched for, so those with a menu are passed
    // over and the first plain item is taken.
    for (QAction* candidate : window.findChildren<QAction*>(QLatin1String(name)))
        if (!candidate->menu())
            return candidate;
    // qFatal() does not return, so no return statement is needed after it.
    qFatal("The main window has no action named %s", name);
}

} // namespace

MainWindowUi ui(const QWidget& w)
{
    // The values are matched to the struct's fields by position alone. Swapping two of the same
    // type, such as menuCut and menuCopy, still compiles but makes tests press the wrong item, so
    // a new field must go in the same place in both lists.
    return MainWindowUi{
        named<QFrame>(w, "Panel1"),
        named<QToolButton>(w, "speedNew"),
        named<QToolButton>(w, "speedOpen"),
        named<QToolButton>(w, "speedSave"),
        named<QToolButton>(w, "speedCompile"),
        named<QToolButton>(w, "speedRunApp"),
        named<QToolButton>(w, "speedOptions"),
        named<QToolButton>(w, "speedExit"),
        named<SourceEditor>(w, "SynMemo1"),
        named<OutputPane>(w, "Memo1"),
        named<QStatusBar>(w, "StatusBar1"),
        named<QLabel>(w, "StatusBar1Text"),
        named<QMenu>(w, "menuFile"),
        action(w, "menuNew"),
        action(w, "menuLoad"),
        action(w, "menuFastSave"),
        action(w, "menuSave"),
        action(w, "menuQuit"),
        named<QMenu>(w, "menuEdit"),
        action(w, "menuCut"),
        action(w, "menuCopy"),
        action(w, "menuPaste"),
        action(w, "menuUndo"),
        action(w, "menuSearch"),
        action(w, "menuReplace"),
        action(w, "menuGoToLine"),
        action(w, "menuProcedures"),
        named<QMenu>(w, "MenuItem1"),
        action(w, "menuCompile"),
        action(w, "menuRunApp"),
        named<QMenu>(w, "Options"),
        action(w, "menuOptions"),
        action(w, "menuFont"),
        action(w, "menuColor"),
        named<QMenu>(w, "MenuItem3"),
        action(w, "menuAbout"),
        named<QMenu>(w, "PopupMenu1"),
        action(w, "popCut"),
        action(w, "popCopy"),
        action(w, "popPaste"),
        action(w, "popUndo"),
        action(w, "popSearch"),
        action(w, "popReplace"),
        named<Document>(w, "document"),
    };
}

QString MainWindowUi::statusLine() const
{
    return statusText->text();
}

std::string MainWindowUi::currentFile() const
{
    return document->currentFile();
}

bool waitUntilIdle(const QWidget& mainWindow, int timeoutMs)
{
    // This looks up every control, so any missing one ends the program here too.
    const Document* document = ui(mainWindow).document;
    // qWaitFor() keeps handling events while it waits, so the document's work can go on and
    // finish.
    if (!QTest::qWaitFor([document] { return !document->isBusy(); }, timeoutMs))
        return false;
    // Held keys are posted as the work ends.
    QCoreApplication::sendPostedEvents();
    // Handles whatever the delivered events set off in their turn, before the caller looks at the
    // window.
    QCoreApplication::processEvents();
    return true;
}

bool showWhenReady(QWidget& mainWindow)
{
    mainWindow.show();
    // A window that is not exposed in time gives false at once, without the wait for the document,
    // which may take up to 120000 ms.
    return QTest::qWaitForWindowExposed(&mainWindow) && waitUntilIdle(mainWindow);
}
