// SPDX-License-Identifier: GPL-3.0-or-later
// The document's file: loading, saving, and becoming another file.
#include "document/document.h"

#include "document/journal/abandoned_journals.h"
#include "document/journal/recovery_journal.h"
#include "editor/source_editor.h"
#include "toolkit/atomic_file.h"
#include "toolkit/crc32c.h"
#include "toolkit/failure.h"
#include "toolkit/displayable_text.h"
#include "toolkit/file_bytes.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <future>

namespace {

// Work that lasts longer than this shows how far it got.
constexpr qint64 BusyAfterMilliseconds = 500;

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
    const std::vector<std::string_view> parts = editor_->textPartsForSaving();
    // A copy of the old file into the recovery journal still going on would only
    // compete with the save for the disk; it starts again if the save fails.
    if (journal_)
        journal_->pauseBaseCopy();
    std::uint64_t total = 0;
    for (const std::string_view part : parts)
        total += part.size();
    // Written by a thread of its own while the window goes on painting; the text stays
    // as it is meanwhile (read-only, and no key or command reaches it), and its checksum
    // is taken beside the writing.
    std::atomic<std::uint64_t> done{0};
    std::future<std::uint32_t> checksum = std::async(std::launch::async, [&parts] {
        std::uint32_t crc = 0;
        for (const std::string_view part : parts)
            crc = crc32c(crc, part);
        return crc;
    });
    std::future<FileIdentity> writing = std::async(std::launch::async, [&] {
        return writeFileAtomically(path, parts, [&done](std::uint64_t written) { done = written; });
    });
    waitWhileBusy(writing, done, total, QStringLiteral("Saving ") + QString::fromStdString(displayableText(path)));
    const std::uint32_t crc = checksum.get();
    FileIdentity written;
    try {
        written = writing.get();
    } catch (...) {
        if (journal_)
            journal_->resumeBaseCopy();
        throw;
    }
    DiskState disk{path, written, crc};
    editor_->markSaved();
    recovered_ = false;
    endJournal(); // the work is safe in the file
    if (path == path_)
        disk_ = std::move(disk);
    else
        setCurrentFile(path, std::move(disk));
    return SaveOutcome::Saved;
}

void Document::waitWhileBusy(std::future<FileIdentity>& work, const std::atomic<std::uint64_t>& done, std::uint64_t total,
                             const QString& label)
{
    // The window keeps painting; keys and clicks wait in the queue until the work is
    // done, and after half a second the work shows how far it got.
    busy_ = true;
    editor_->setReadOnly(true);
    QElapsedTimer since;
    since.start();
    bool shown = false;
    while (work.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (!shown && since.elapsed() >= BusyAfterMilliseconds) {
            shown = true;
            emit busy(label);
        }
        if (shown)
            emit progress(total ? static_cast<int>(100 * done.load() / total) : 0);
    }
    editor_->setReadOnly(false);
    busy_ = false;
    if (shown)
        emit idle();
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
