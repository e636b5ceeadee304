// SPDX-License-Identifier: GPL-3.0-or-later
// The document's file: loading, saving, and becoming another file.
#include "document/document.h"

#include "document/journal/abandoned_journals.h"
#include "document/journal/recovery_journal.h"
#include "editor/source_editor.h"
#include "toolkit/atomic_file.h"
#include "toolkit/crc32c.h"
#include "toolkit/file_bytes.h"

Document::Document(SourceEditor* editor, QObject* parent) : QObject(parent), editor_(editor)
{
    connectJournal();
}

Document::~Document() = default;

bool Document::isModified() const
{
    return recovered_ || editor_->isModified();
}

void Document::markUnmodified()
{
    recovered_ = false;
    editor_->setModified(false);
}

void Document::open(const std::string& path)
{
    InputFile file(path); // a file that cannot be opened changes nothing
    std::uint32_t checksum = 0;
    int reads = 0;
    try {
        editor_->loadText(file.size(), [&](char* buffer, std::size_t capacity) {
            ++reads;
            const std::size_t got = file.read(buffer, capacity);
            checksum = crc32c(checksum, std::string_view(buffer, got));
            return got;
        });
    } catch (...) {
        // Past the first block the old text is gone: what is left belongs to no file.
        if (reads > 1)
            clear();
        throw;
    }
    recovered_ = false;
    endJournal();
    setCurrentFile(path, DiskState{path, file.identity(), checksum});
}

Document::SaveOutcome Document::save(const std::string& path, OutsideChange outsideChange)
{
    if (outsideChange == OutsideChange::Refuse && disk_ && disk_->path == path) {
        const std::optional<FileIdentity> now = fileIdentity(path);
        // A file removed meanwhile is simply written again.
        if (now && *now != disk_->identity)
            return SaveOutcome::ChangedOnDisk;
    }
    const std::string_view bytes = editor_->textForSaving();
    // A copy of the old file into the recovery journal still going on would only
    // compete with the save for the disk; it starts again if the save fails.
    if (journal_)
        journal_->pauseBaseCopy();
    FileIdentity written;
    try {
        written = writeFileAtomically(path, bytes);
    } catch (...) {
        if (journal_)
            journal_->resumeBaseCopy();
        throw;
    }
    DiskState disk{path, written, crc32c(0, bytes)};
    editor_->markSaved();
    recovered_ = false;
    endJournal(); // the work is safe in the file
    if (path == path_)
        disk_ = std::move(disk);
    else
        setCurrentFile(path, std::move(disk));
    return SaveOutcome::Saved;
}

void Document::clear()
{
    editor_->clearText();
    recovered_ = false;
    endJournal();
    setCurrentFile({}, std::nullopt);
}

void Document::adopt(AbandonedJournal journal, const RecoveredWork& work)
{
    endJournal();
    editor_->loadParts(work.text);
    recovered_ = true;
    std::optional<DiskState> disk;
    if (!work.base.documentPath.empty() && work.base.fileIdentity)
        disk = DiskState{work.base.documentPath, *work.base.fileIdentity, work.base.fileChecksum};
    // The journal goes on from where it ended: the recovered text is its base and
    // edits, and it is nowhere else.
    const std::string journalPath = journal.path();
    journal_ = std::make_unique<RecoveryJournal>(journalPath, journal.release(), work.wholeLength);
    sinceJournalFlush_.start();
    setCurrentFile(work.base.documentPath, std::move(disk));
}

void Document::setCurrentFile(const std::string& path, std::optional<DiskState> disk)
{
    path_ = path;
    disk_ = std::move(disk);
    emit currentFileChanged(path_);
}
