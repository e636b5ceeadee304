// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <string>

class Document;
class OutputPane;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QToolButton;
class QWidget;
class SourceEditor;

// The main window's controls and its document, found by their object names as a
// user's tools find them: what a test looks at and presses without reaching into the
// window's members.
struct MainWindowUi {
    QFrame* Panel1;
    QToolButton* speedNew;
    QToolButton* speedOpen;
    QToolButton* speedSave;
    QToolButton* speedCompile;
    QToolButton* speedRunApp;
    QToolButton* speedOptions;
    QToolButton* speedExit;
    SourceEditor* SynMemo1;
    OutputPane* Memo1;
    QStatusBar* StatusBar1;
    QLabel* statusText;
    QMenu* menuFile;
    QAction* menuNew;
    QAction* menuLoad;
    QAction* menuFastSave;
    QAction* menuSave;
    QAction* menuQuit;
    QMenu* menuEdit;
    QAction* menuCut;
    QAction* menuCopy;
    QAction* menuPaste;
    QAction* menuUndo;
    QAction* menuSearch;
    QAction* menuReplace;
    QAction* menuGoToLine;
    QAction* menuProcedures;
    QMenu* MenuItem1;
    QAction* menuCompile;
    QAction* menuRunApp;
    QMenu* Options;
    QAction* menuOptions;
    QAction* menuFont;
    QAction* menuColor;
    QMenu* MenuItem3;
    QAction* menuAbout;
    QMenu* PopupMenu1;
    QAction* popCut;
    QAction* popCopy;
    QAction* popPaste;
    QAction* popUndo;
    QAction* popSearch;
    QAction* popReplace;
    Document* document;

    // The status line's text.
    QString statusLine() const;
    // The document's file; empty while untitled.
    std::string currentFile() const;
};

// Finds the controls of a main window; a control that is missing ends the test program.
MainWindowUi ui(const QWidget& mainWindow);

// Shows a main window and waits until it is drawn and its document has no load under
// way; false when that does not come.
bool showWhenReady(QWidget& mainWindow);

// Waits until the window's document has no load or save under way, and until what was
// typed meanwhile has gone where it was typed; false when that takes too long.
bool waitUntilIdle(const QWidget& mainWindow, int timeoutMs = 120000);
