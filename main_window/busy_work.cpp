// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/busy_work.h"

#include "document/document.h"
#include "document/editor_buffer.h"
#include "editor/source_editor.h"
#include "toolkit/gui/busy_input_guard.h"
#include "toolkit/gui/spoken_notice.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <utility>

BusyWork::BusyWork(QWidget* window, EditorBuffer* document, QStatusBar* statusBar, SpokenNotice* notice)
    : QObject(window), window_(window), document_(document), notice_(notice)
{
    // How far long work on the document got (a large save).
    label_ = new QLabel(statusBar);
    label_->setObjectName(QStringLiteral("progressLabel"));
    bar_ = new QProgressBar(statusBar);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setRange(0, 100);
    bar_->setMaximumWidth(160);
    bar_->setFocusPolicy(Qt::NoFocus);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), statusBar);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setFocusPolicy(Qt::NoFocus);
    statusBar->addPermanentWidget(label_);
    statusBar->addPermanentWidget(bar_);
    statusBar->addPermanentWidget(cancel_);
    label_->hide();
    bar_->hide();
    cancel_->hide();

    Document* work = document_->document();
    connect(work, &Document::workStarted, this, [this](Document::Activity activity, bool cancellable) {
        started(cancellable);
        // A load shows what came of it first: that may be read meanwhile.
        if (activity == Document::Activity::Loading)
            guard_->allowScrolling(document_->editor());
    });
    connect(work, &Document::workEnded, this, [this](Document::Activity activity, Document::Outcome::Kind kind) {
        ended(activity != Document::Activity::Loading || kind == Document::Outcome::Kind::Done);
    });
    connect(work, &Document::busy, this, [this](const QString& label, bool cancellable) {
        label_->setText(label);
        bar_->setAccessibleName(label);
        bar_->setValue(0);
        label_->show();
        bar_->show();
        cancel_->setVisible(cancellable);
    });
    connect(work, &Document::progress, bar_, &QProgressBar::setValue);
    connect(cancel_, &QPushButton::clicked, work, &Document::cancelBusyWork);
}

BusyWork::~BusyWork() = default;

bool BusyWork::refuseCommand()
{
    Document* work = document_->document();
    if (!work->isBusy())
        return false;
    work->showBusyNow();
    notice_->say(work->busyLabel() + QStringLiteral(": wait until it is done."));
    return true;
}

bool BusyWork::holdClose()
{
    // Not in the middle of a load or a save: a load is given up, a save finishes, and
    // then the close goes on.
    Document* work = document_->document();
    if (!work->isBusy())
        return false;
    work->cancelBusyWork();
    work->showBusyNow();
    closeWhenIdle_ = true;
    return true;
}

void BusyWork::started(bool cancellable)
{
    toldHeld_ = false;
    toldRefused_ = false;
    Document* work = document_->document();
    // Escape gives up work that may be given up; for other work it is a key like any.
    std::function<void()> onEscape;
    if (cancellable)
        onEscape = [work] { work->cancelBusyWork(); };
    guard_ = std::make_unique<BusyInputGuard>(window_, cancel_, std::move(onEscape), [this, work](bool held) {
        // Said once a work: the work shows at once, and why nothing happens yet.
        bool& told = held ? toldHeld_ : toldRefused_;
        if (std::exchange(told, true))
            return;
        work->showBusyNow();
        notice_->say(work->busyLabel() + (held ? QStringLiteral(": what is typed now goes in once it is done.")
                                                : QStringLiteral(": wait until it is done.")));
    });
}

void BusyWork::ended(bool loadWentThrough)
{
    label_->hide();
    bar_->hide();
    cancel_->hide();
    // What was typed meanwhile goes where it was typed; into a document that did not
    // come, it goes nowhere, and that is said.
    std::unique_ptr<BusyInputGuard> guard = std::move(guard_);
    if (guard && !loadWentThrough) {
        if (guard->heldKeys() > 0)
            notice_->say(QStringLiteral("The document was not opened: %1 %2 typed meanwhile went nowhere.")
                             .arg(guard->heldKeys())
                             .arg(guard->heldKeys() == 1 ? QStringLiteral("key") : QStringLiteral("keys")));
        guard.reset();
    }
    if (guard)
        endedGuards_.push_back(std::move(guard));
    // The work's continuation runs once this returns, and may ask a question (a save that
    // failed says so) or begin other work (Open after saving): what was typed, and a
    // close asked for meanwhile, go on only once it is over.
    QTimer::singleShot(0, this, [this] { goOn(); });
}

void BusyWork::goOn()
{
    if (document_->isBusy())
        return; // the end of the work under way goes on from there
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(50, this, [this] { goOn(); });
        return;
    }
    for (const std::unique_ptr<BusyInputGuard>& guard : std::exchange(endedGuards_, {}))
        guard->replayHeldInput();
    // A close asked for meanwhile goes on.
    if (std::exchange(closeWhenIdle_, false) && window_->isVisible())
        window_->close();
}
