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
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

// Files larger than this are read in the background.
constexpr std::uint64_t BackgroundOpenLimit = 4 << 20;
constexpr std::size_t LoadBlock = 1 << 20;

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

std::uint64_t textSize(const RecoveredWork& work)
{
    std::uint64_t size = 0;
    for (const std::string_view part : work.text)
        size += part.size();
    return size;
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

bool Document::opensInBackground(const std::string& path)
{
    const std::optional<FileIdentity> identity = fileIdentity(path);
    return identity && identity->size > BackgroundOpenLimit;
}

bool Document::adoptsInBackground(const RecoveredWork& work)
{
    return textSize(work) > BackgroundOpenLimit;
}

bool Document::open(const std::string& path)
{
    InputFile file(path); // a file that cannot be opened changes nothing
    if (file.size() > BackgroundOpenLimit)
        return openInBackground(path, file);
    // Read whole before the editor is touched: a file that fails half-way changes nothing.
    std::string bytes(file.size(), '\0');
    std::size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + LoadBlock); // the file grew while we read it
        const std::size_t got = file.read(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.resize(filled);
    const std::uint32_t checksum = crc32c(0, bytes);
    editor_->loadBytes(bytes);
    becomeOpenedFile(path, file.identity(), checksum);
    return true;
}

bool Document::openInBackground(const std::string& path, InputFile& file)
{
    std::vector<char> block(LoadBlock);
    std::uint32_t checksum = 0;
    const bool loaded = loadInBackground(file.size(), "Unable to read file \"" + path + "\"",
                                         QStringLiteral("Opening ") + QString::fromStdString(displayableText(path)), true,
                                         [&]() -> std::string_view {
                                             const std::string_view piece(block.data(), file.read(block.data(), block.size()));
                                             checksum = crc32c(checksum, piece);
                                             return piece;
                                         });
    if (loaded)
        becomeOpenedFile(path, file.identity(), checksum);
    return loaded;
}

bool Document::loadInBackground(std::uint64_t size, const std::string& failure, const QString& label, bool cancellable,
                                const std::function<std::string_view()>& next)
{
    // Filled by a thread of its own into a document of Scintilla's own, which the editor
    // shows once it is whole: until then the editor shows what it showed, and a load
    // that fails or is given up leaves it so.
    std::unique_ptr<SourceEditor::BackgroundLoad> load = editor_->startBackgroundLoad(size);
    if (!load)
        throw Failure(failure + ": not enough memory");
    std::atomic<std::uint64_t> done{0};
    cancelled_ = false;
    std::future<void> filling = std::async(std::launch::async, [&] {
        while (!cancelled_) {
            const std::string_view piece = next();
            if (piece.empty())
                break;
            if (!load->add(piece))
                throw Failure(failure + ": not enough memory");
            done += piece.size();
        }
    });
    waitWhileBusy([&filling] { return filling.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, done, size,
                  label, cancellable);
    if (cancelled_) {
        try {
            filling.get();
        } catch (...) {
            // Given up: how the filling ended does not matter.
        }
        return false;
    }
    filling.get(); // a failure: the document as it was
    editor_->finishBackgroundLoad(std::move(load));
    return true;
}

void Document::becomeOpenedFile(const std::string& path, const FileIdentity& identity, std::uint32_t checksum)
{
    recovered_ = false;
    endJournal();
    setCurrentFile(path, DiskState{path, identity, checksum});
    // What a save of it killed half-way left beside it goes now.
    removeStaleTemporaries(path);
}

void Document::cancelBusyWork()
{
    if (busy_ && cancellable_)
        cancelled_ = true;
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
    cancelled_ = false; // a save is never given up
    std::future<std::uint32_t> checksum = std::async(std::launch::async, [&parts] {
        std::uint32_t crc = 0;
        for (const std::string_view part : parts)
            crc = crc32c(crc, part);
        return crc;
    });
    std::future<FileIdentity> writing = std::async(std::launch::async, [&] {
        return writeFileAtomically(path, parts, [&done](std::uint64_t written) { done = written; });
    });
    waitWhileBusy([&writing] { return writing.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, done, total,
                  QStringLiteral("Saving ") + QString::fromStdString(displayableText(path)), false);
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

void Document::waitWhileBusy(const std::function<bool()>& ready, const std::atomic<std::uint64_t>& done, std::uint64_t total,
                             const QString& label, bool cancellable)
{
    // The window keeps painting. Keys and clicks wait in the queue; once the work has
    // lasted a moment it shows how far it got, and work that may be given up takes the
    // keys and clicks that give it up (the window lets no other through meanwhile).
    busy_ = true;
    cancellable_ = cancellable;
    editor_->setReadOnly(true);
    QElapsedTimer since;
    since.start();
    bool shown = false;
    while (!ready() && !cancelled_) {
        QCoreApplication::processEvents(shown && cancellable ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 15);
        if (!ready())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!shown && since.elapsed() >= (cancellable ? progressDelay_ * 3 / 5 : progressDelay_)) {
            shown = true;
            emit busy(label, cancellable);
        }
        if (shown)
            emit progress(total ? static_cast<int>(100 * done.load() / total) : 0);
    }
    editor_->setReadOnly(false);
    busy_ = false;
    cancellable_ = false;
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
    if (adoptsInBackground(work)) {
        // As a large file opens, from the recovered parts in memory; never given up, as
        // the work is nowhere else.
        std::size_t index = 0;
        std::string_view rest;
        const std::string name = work.base.documentPath.empty() ? std::string("untitled document") : work.base.documentPath;
        loadInBackground(textSize(work), "Unable to recover the unsaved work",
                         QStringLiteral("Recovering ") + QString::fromStdString(displayableText(name)), false,
                         [&]() -> std::string_view {
                             while (rest.empty() && index < work.text.size())
                                 rest = work.text[index++];
                             const std::string_view piece = rest.substr(0, LoadBlock);
                             rest.remove_prefix(piece.size());
                             return piece;
                         });
    } else {
        editor_->loadParts(work.text);
    }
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
