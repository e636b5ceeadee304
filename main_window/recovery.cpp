// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping typed work that is not saved, and offering it back after the editor ended
// without saving it (a crash, a kill, a logout, a power cut).
#include "main_window/unit1.h"

#include "editor/source_editor.h"
#include "main_window/recovery_journal.h"
#include "toolkit/failure.h"
#include "toolkit/message_boxes.h"

#include <QDateTime>
#include <QDir>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Typing is written this long after it stops, and at least this often while it goes on.
constexpr int QuietMilliseconds = 250;
constexpr qint64 LongestUnwritten = 1000;

std::string timeText(std::int64_t milliseconds)
{
    return QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

} // namespace

void TForm1::connectJournal()
{
    journalTimer_ = new QTimer(this);
    journalTimer_->setSingleShot(true);
    journalTimer_->setInterval(QuietMilliseconds);
    connect(journalTimer_, &QTimer::timeout, this, [this] { flushJournal(); });
    connect(SynMemo1, &SourceEditor::aboutToChange, this, [this] { startJournal(); });
    connect(SynMemo1, &SourceEditor::textInserted, this, [this](long position, std::string_view bytes) {
        if (journal_) {
            journal_->inserted(static_cast<std::uint64_t>(position), bytes);
            journalEdited();
        }
    });
    connect(SynMemo1, &SourceEditor::textRemoved, this, [this](long position, long length, std::string_view) {
        if (journal_) {
            journal_->removed(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
            journalEdited();
        }
    });
}

void TForm1::startJournal()
{
    if (journal_ || journalFailed_)
        return;
    // Before the first edit the text is what the document's file holds, when it has one
    // and it was loaded or saved here; else the text itself is the base.
    JournalBase base;
    base.documentPath = State.CurrentFile;
    const bool fileIsBase = onDisk_ && onDisk_->path == State.CurrentFile && !SynMemo1->isModified();
    if (fileIsBase) {
        base.fileIdentity = onDisk_->identity;
        base.fileChecksum = onDisk_->checksum;
    }
    // A large file is copied in by the journal's own thread, never on this one.
    std::optional<std::string_view> snapshot;
    if (!fileIsBase || static_cast<std::size_t>(SynMemo1->length()) <= RecoveryJournal::SnapshotLimit)
        snapshot = SynMemo1->textView();
    try {
        journal_ = std::make_unique<RecoveryJournal>(recoveryDirectory(), base, snapshot);
        sinceJournalFlush_.start();
    } catch (const Failure& failure) {
        journalFailed_ = true;
        // Not now: the editor is in the middle of an edit. The user hears of it at once.
        QTimer::singleShot(0, this, [this, reason = std::string(failure.what())] { reportJournalProblem(reason); });
    }
}

void TForm1::journalEdited()
{
    // Called while the editor reports its edits: what it has reported goes now.
    if (sinceJournalFlush_.elapsed() >= LongestUnwritten) {
        journal_->flush();
        sinceJournalFlush_.start();
    }
    journalTimer_->start();
}

void TForm1::flushJournal()
{
    if (!journal_)
        return;
    SynMemo1->reportEdits();
    journal_->flush();
    sinceJournalFlush_.start();
    const std::string problem = journal_->lastError();
    if (!problem.empty())
        reportJournalProblem("Unable to write file \"" + journal_->path() + "\": " + problem);
}

void TForm1::endJournal()
{
    journalTimer_->stop();
    journalFailed_ = false;
    if (journal_) {
        journal_->discard();
        journal_.reset();
    }
}

void TForm1::keepUnsavedWork()
{
    if (!journal_)
        return;
    SynMemo1->reportEdits();
    journal_->flushAndWait();
}

void TForm1::reportJournalProblem(const std::string& reason)
{
    if (journalProblemShown_)
        return;
    journalProblemShown_ = true;
    showInformation(this, "Unsaved work cannot be kept for recovery after a crash.\r\n" + reason +
                              "\r\nEditing goes on; save your work often.");
}

bool TForm1::offerRecoveredWork()
{
    const QDir directory(QString::fromStdString(recoveryDirectory()));
    const QStringList names = directory.entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name);
    bool recovered = false;
    for (const QString& name : names) {
        const std::string path = recoveryDirectory() + name.toStdString();
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        // A journal locked is another editor's, still running; one no longer at its path
        // was given up by its editor just now.
        struct stat opened {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 ||
            ::stat(path.c_str(), &named) != 0 || opened.st_ino != named.st_ino || opened.st_dev != named.st_dev) {
            ::close(fd);
            continue;
        }
        const JournalRead read = readJournal(fd);
        if (read.outcome != JournalOutcome::Recovered) {
            // Kept aside under another name, so that it is reported once.
            const std::string aside = path + ".unreadable";
            ::rename(path.c_str(), aside.c_str());
            ::close(fd);
            const std::string document =
                read.work.base.documentPath.empty() ? std::string("an untitled document") : "\"" + read.work.base.documentPath + "\"";
            showInformation(this, read.outcome == JournalOutcome::BaseLost
                                      ? "Unsaved changes to " + document +
                                            " cannot be recovered: the file was changed before they were kept. "
                                            "The recovery file was set aside as " + aside + "."
                                      : "A recovery file cannot be read and was set aside as " + aside + ".");
            continue;
        }
        if (recovered) {
            ::close(fd); // one document at a time: offered again at the next start
            continue;
        }
        const RecoveredWork& work = read.work;
        std::string question = work.base.documentPath.empty()
                                   ? "An untitled document has unsaved work, last edited " + timeText(work.lastEdit) + "."
                                   : "\"" + work.base.documentPath + "\" has unsaved changes, last edited " +
                                         timeText(work.lastEdit) + ".";
        if (work.fileChanged)
            question += "\r\nThe file was changed or removed since; the recovered text is offered as it was, "
                        "not merged with the file.";
        question += "\r\n\r\nRecover the unsaved work?";
        if (!askToRecover(this, question)) {
            ::unlink(path.c_str());
            ::close(fd);
            continue;
        }
        SynMemo1->loadUnsaved(work.text);
        State.CurrentFile = work.base.documentPath;
        onDisk_.reset();
        if (!work.base.documentPath.empty() && work.base.fileIdentity)
            onDisk_ = DiskState{work.base.documentPath, *work.base.fileIdentity, work.base.fileChecksum};
        // The journal goes on from where it ended: the recovered text is its base and
        // edits, and it is nowhere else.
        journal_ = std::make_unique<RecoveryJournal>(path, fd, work.wholeLength);
        sinceJournalFlush_.start();
        recovered = true;
    }
    return recovered;
}
