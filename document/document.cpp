// SPDX-License-Identifier: GPL-3.0-or-later
// The document's file: loading, saving, and becoming another file.
#include "document/document.h"

#include "document/journal/abandoned_journals.h"
#include "document/journal/recovery_journal.h"
#include "editor/source_editor.h"
#include "toolkit/atomic_file.h"
#include "toolkit/crc32c.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"

namespace {

// Files up to this size are read again before a save writes over them, so that a change
// that kept the size and put the file's time back is noticed too.
constexpr std::uint64_t RereadLimit = 4 << 20;

std::optional<std::uint32_t> checksumOf(const std::string& path)
{
    try {
        InputFile file(path);
        std::string block(1 << 16, '\0');
        std::uint32_t checksum = 0;
        while (const std::size_t got = file.read(block.data(), block.size()))
            checksum = crc32c(checksum, std::string_view(block.data(), got));
        return checksum;
    } catch (const Failure&) {
        return std::nullopt;
    }
}

} // namespace

bool Document::changedOnDisk(const DiskState& disk)
{
    // A file removed meanwhile is simply written again.
    const std::optional<FileIdentity> now = fileIdentity(disk.path);
    if (!now)
        return false;
    const bool sameFile = now->device == disk.identity.device && now->inode == disk.identity.inode &&
                          now->size == disk.identity.size;
    if (!sameFile)
        return true;
    // A large file is judged by its time; a small one by its bytes, whatever its time
    // says (touched, or changed with the time put back).
    if (now->size > RereadLimit)
        return *now != disk.identity;
    const std::optional<std::uint32_t> checksum = checksumOf(disk.path);
    return checksum && *checksum != disk.checksum;
}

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
    // What a save of it killed half-way left beside it goes now.
    removeStaleTemporaries(path);
}

Document::SaveOutcome Document::save(const std::string& path, OutsideChange outsideChange)
{
    if (outsideChange == OutsideChange::Refuse && disk_ && disk_->path == path && changedOnDisk(*disk_))
        return SaveOutcome::ChangedOnDisk;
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
    // edits, and it is nowhere else. A journal whose base was the document's file gets
    // the text whole, as the file may change.
    std::optional<RecoveryJournal::Text> text;
    if (!work.selfContained)
        text = RecoveryJournal::Text{work.text, work.storage};
    const std::string journalPath = journal.path();
    journal_ = std::make_unique<RecoveryJournal>(journalPath, journal.release(), work.wholeLength, std::move(text));
    sinceJournalFlush_.start();
    setCurrentFile(work.base.documentPath, std::move(disk));
}

void Document::setCurrentFile(const std::string& path, std::optional<DiskState> disk)
{
    path_ = path;
    disk_ = std::move(disk);
    emit currentFileChanged(path_);
}
