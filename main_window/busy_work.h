// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>
#include <vector>

class BusyInputGuard;
class EditorBuffer;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QWidget;
class SpokenNotice;

// The window while the open document is loading or saving: beside the status line, what
// the work is, how far it got and, for a load, a Cancel button (Escape too); keys typed
// meanwhile are held and go in once the work and its continuation are over (into the new
// document after a load; a load given up or failed drops them and says how many); clicks
// are refused; commands are refused with a word why; a close waits for the work, then
// goes on.
class BusyWork : public QObject {
    Q_OBJECT

public:
    // Its widgets go into `statusBar`; `notice` says why something waits.
    BusyWork(QWidget* window, EditorBuffer* document, QStatusBar* statusBar, SpokenNotice* notice);
    ~BusyWork() override;

    // True, with the notice said, when the document is busy: the command is refused.
    bool refuseCommand();
    // True when the document is busy: the close waits for the work to end (a load is
    // given up), and goes on then.
    bool holdClose();

private:
    void started(bool cancellable);
    void ended(bool loadWentThrough);
    void goOn();

    QWidget* window_;
    EditorBuffer* document_;
    SpokenNotice* notice_;
    QLabel* label_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    std::unique_ptr<BusyInputGuard> guard_;
    // Of work that ended, holding what was typed until the work's continuation is over.
    std::vector<std::unique_ptr<BusyInputGuard>> endedGuards_;
    bool closeWhenIdle_ = false;
    bool toldHeld_ = false; // what waits during the work was said
    bool toldRefused_ = false;
};
