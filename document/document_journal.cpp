// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping typed work that is not saved in a recovery journal, so that it survives the
// editor ending without saving it (a crash, a kill, a logout, a power cut).
#include "document/document.h"

#include "document/journal/journal_directory.h"
#include "document/journal/recovery_journal.h"
#include "editor/source_editor.h"
#include "toolkit/failure.h"

#include <QTimer>

namespace {

// Typing is written this long after it stops, and at least this often while it goes on.
constexpr int QuietMilliseconds = 250;
constexpr qint64 LongestUnwritten = 1000;

} // namespace

void Document::connectJournal()
{
    journalTimer_ = new QTimer(this);
    journalTimer_->setSingleShot(true);
    journalTimer_->setInterval(QuietMilliseconds);
    connect(journalTimer_, &QTimer::timeout, this, [this] { flushJournal(); });
    connect(editor_, &SourceEditor::aboutToChange, this, [this] { startJournal(); });
    // Many edits made at once are kept as they are told whole, not as the stretches of
    // text they are then reported in.
    connect(editor_, &SourceEditor::editsMade, this, [this](long offset, const TextEdits& edits) {
        if (journal_) {
            journal_->editedMany(static_cast<std::uint64_t>(offset), edits);
            journalEdited();
        }
    });
    connect(editor_, &SourceEditor::textInserted, this, [this](long position, std::string_view bytes) {
        if (journal_ && !editor_->reportingManyEdits()) {
            journal_->inserted(static_cast<std::uint64_t>(position), bytes);
            journalEdited();
        }
    });
    connect(editor_, &SourceEditor::textRemoved, this, [this](long position, long length, std::string_view) {
        if (journal_ && !editor_->reportingManyEdits()) {
            journal_->removed(static_cast<std::uint64_t>(position), static_cast<std::uint64_t>(length));
            journalEdited();
        }
    });
}

void Document::startJournal()
{
    if (journal_ || journalFailed_)
        return;
    // Before the first edit the text is what the document's file holds, when it has one
    // and it was loaded or saved here; else the text itself is the base.
    JournalBase base;
    base.documentPath = path_;
    const bool fileIsBase = disk_ && disk_->path == path_ && !isModified();
    if (fileIsBase) {
        base.fileIdentity = disk_->identity;
        base.fileChecksum = disk_->checksum;
    }
    // A large file is copied in by the journal's own thread, never on this one.
    std::optional<std::string_view> snapshot;
    if (!fileIsBase || static_cast<std::size_t>(editor_->length()) <= RecoveryJournal::SnapshotLimit)
        snapshot = editor_->textView();
    try {
        journal_ = std::make_unique<RecoveryJournal>(recoveryDirectory(), base, snapshot);
        sinceJournalFlush_.start();
    } catch (const Failure& failure) {
        journalFailed_ = true;
        // Not now: the editor is in the middle of an edit.
        QTimer::singleShot(0, this, [this, reason = std::string(failure.what())] { emit journalProblem(reason); });
    }
}

void Document::journalEdited()
{
    // Called while the editor reports its edits: what it has reported goes now.
    if (sinceJournalFlush_.elapsed() >= LongestUnwritten) {
        journal_->flush();
        sinceJournalFlush_.start();
    }
    journalTimer_->start();
}

void Document::flushJournal()
{
    if (!journal_)
        return;
    editor_->reportEdits();
    journal_->flush();
    // The document's file changed before it could be kept as the journal's base: the
    // text itself is kept whole instead.
    if (journal_->wantsSnapshot())
        journal_->snapshot(std::string(editor_->textView()));
    sinceJournalFlush_.start();
    const std::string problem = journal_->lastError();
    if (!problem.empty())
        emit journalProblem("Unable to write file \"" + journal_->path() + "\": " + problem);
}

void Document::endJournal()
{
    journalTimer_->stop();
    journalFailed_ = false;
    if (journal_) {
        journal_->discard();
        journal_.reset();
    }
}

void Document::keepUnsavedWork()
{
    if (!journal_)
        return;
    editor_->reportEdits();
    journal_->flushAndWait();
}

void Document::forgetUnsavedWork()
{
    endJournal();
}
