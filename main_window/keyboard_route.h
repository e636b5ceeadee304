// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QMainWindow;
class QToolButton;
class QWidget;

// The main window from the keyboard alone: F10 opens the menu bar as its Alt chord does;
// Ctrl+Tab and F6 (with Shift: backwards) go round the window's areas; in the tool bar
// the arrow keys go from button to button, Enter presses one and Escape goes back to the
// editor, as it does from the output pane; one Escape from a menu of the bar gives the
// keys back to the control that had them.
class KeyboardRoute : public QObject {
    Q_OBJECT

public:
    struct Areas {
        QWidget* editor;
        QWidget* output;
        QWidget* consoleInput; // in the round while it shows
        QWidget* toolBar;
        QList<QToolButton*> buttons; // the tool bar's, in their order
    };
    KeyboardRoute(QMainWindow* window, Areas areas);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveFocusArea(bool forward);
    void focusToolBar(QToolButton* from, int step);
    // Escape in a menu of the bar: the menu closes and the keys go back to where they were.
    void leaveMenuBar();

    QMainWindow* window_;
    Areas areas_;
    // The control of the window that had the keys last (never the menu bar).
    QPointer<QWidget> lastControl_;
};
