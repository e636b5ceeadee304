// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QWidget;

// The main window's menu shortcuts under any keyboard layout. Qt reads a Ctrl chord on
// a key without a Latin letter as its Latin key only when a Latin layout is loaded
// beside; with a Cyrillic, Greek, ... layout alone the Edit menu's Ctrl+C, Ctrl+V, ...
// would do nothing from the output pane or the tool bar. Such a chord that reaches one
// of the window's controls unhandled triggers the enabled action whose shortcut is its
// Latin reading (the source editor reads its own chords so itself).
class MenuShortcutsUnderAnyLayout : public QObject {
    Q_OBJECT

public:
    explicit MenuShortcutsUnderAnyLayout(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
};
