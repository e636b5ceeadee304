// SPDX-License-Identifier: GPL-3.0-or-later
// The document's file: loading, saving, and becoming another file.
#include "document/document.h"

#include "document/journal/abandoned_journals.h"
#include "document/journal/recovery_journal.h"
#include "editor/source_editor.h"
#include "toolkit/atomic_file.h"
#include "toolkit/available_memory.h"
#include "toolkit/crc32c.h"
#include "toolkit/displayable_text.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/line_lengths.h"
#include "toolkit/whole_lines.h"

#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

namespace {

// Files and texts larger than this are loaded and saved in the background.
constexpr std::uint64_t BackgroundLimit = 4 << 20;
constexpr std::size_t LoadBlock = 1 << 20;
// How many blocks a load reads ahead of the document that takes them.
constexpr std::size_t LoadAhead = 8;
// What a large file shows at once while the rest of it loads: many screens of ordinary
// lines, and of a single long line as much as lays out in a few tens of milliseconds.
constexpr std::size_t PreviewBytes = 64 << 10;
// How much of the text the preview grows to as it arrives: enough to read and scroll a
// long way while the rest loads, little beside the text being loaded.
constexpr std::size_t PreviewLimit = 4 << 20;
// How long the load waits for the preview to be drawn when no drawing comes (a window
// that is not shown yet).
constexpr int PreviewDrawWait = 200;
// How long after the preview's drawing the load goes on: the event loop hands the drawing
// to the window system first.
constexpr int PreviewFlushWait = 10;

// What an opened document takes in memory, about: its text and its colours, a byte each
// for every byte of the file, and its lines' starts and marks; a line as it is laid out
// on screen, about ten bytes for every byte of it (places and colours of each character);
// and what the program takes anyway.
std::uint64_t memoryToShow(std::uint64_t size, std::uint64_t longestLine)
{
    return size / 2 * 5 + longestLine * 10 + (64 << 20);
}

std::string tooLargeMessage(const std::string& path, std::uint64_t needed, std::uint64_t room)
{
    return "Unable to open file \"" + path + "\": it is too large for the memory this computer has left (it would take about " +
           memorySizeText(needed) + ", and about " + memorySizeText(room) + " is available)";
}

// Files up to this size are read again before a save writes over them, so that a change
// that kept the size and put the file's time back is noticed too.
constexpr std::uint64_t RereadLimit = 4 << 20;

// A saved text is checked against what was written at once on the window's thread up to
// this size (a few milliseconds), and beyond it by this many threads at most, beside
// the window's.
constexpr std::size_t CheckAtOnce = 64 << 20;
constexpr unsigned CheckThreads = 4;

// How often the progress of work in the background is looked at.
constexpr int ProgressInterval = 20;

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

QString labelFor(const char* doing, const std::string& path)
{
    return QString::fromLatin1(doing) + QStringLiteral(" ") + QString::fromStdString(displayableText(path));
}

Document::Outcome failed(std::string why)
{
    return {Document::Outcome::Kind::Failed, std::move(why)};
}

Document::Outcome failedBy(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return failed("Out of memory");
    } catch (const std::exception& failure) {
        return failed(failure.what());
    } catch (...) {
        return failed("Unknown failure");
    }
}

// Blocks handed from a thread that fills them to one that takes them, in order, a few
// at a time; either side may close the pipe, after which the other gets no more.
class BlockPipe {
public:
    BlockPipe(std::size_t blocks, std::size_t size) : blocks_(blocks, std::vector<char>(size))
    {
        for (std::vector<char>& block : blocks_)
            empty_.push_back(&block);
    }

    // The filling side: a block to fill (nothing once closed), then the block filled.
    std::vector<char>* empty()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closed_ || !empty_.empty(); });
        if (closed_)
            return nullptr;
        std::vector<char>* block = empty_.front();
        empty_.pop_front();
        return block;
    }
    void filled(std::vector<char>* block, std::size_t length)
    {
        const std::lock_guard lock(mutex_);
        filled_.push_back({block, length});
        changed_.notify_all();
    }
    // The taking side: the next block filled and its length (nothing once the pipe is
    // closed and empty), then the block back once taken.
    std::pair<std::vector<char>*, std::size_t> next()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return closed_ || !filled_.empty(); });
        if (filled_.empty())
            return {nullptr, 0};
        const auto block = filled_.front();
        filled_.pop_front();
        return block;
    }
    void taken(std::vector<char>* block)
    {
        const std::lock_guard lock(mutex_);
        empty_.push_back(block);
        changed_.notify_all();
    }
    void close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

private:
    std::vector<std::vector<char>> blocks_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<char>*> empty_;
    std::deque<std::pair<std::vector<char>*, std::size_t>> filled_;
    bool closed_ = false;
};

} // namespace

// What busy work holds from one step to the next.
struct Document::Work {
    Continuation then;
    bool inBackground = false;
    // A load.
    std::unique_ptr<InputFile> file;
    std::unique_ptr<SourceEditor::BackgroundLoad> load;
    std::uint32_t checksum = 0;
    LineLengths lines;
    // What more of the text the preview shows as it arrives, while one shows.
    std::optional<WholeLines> preview;
    // A save.
    std::string path;
    std::unique_ptr<SourceEditor::FrozenText> frozen;
    std::unique_ptr<AtomicFileWriter> writer;
    FileIdentity written;
    bool flushed = false;  // the flush is over: the new file is on disk, unless
    std::exception_ptr flushFailure; // says why not
    bool checked = false;  // the text was checked against what was written
    bool matches = false;  // and is what was written
    std::optional<DiskState> unchangedSince; // the file as it must be when it is replaced
    bool replaced = false;
};

bool Document::changedOnDisk(const DiskState& disk, const std::string& where)
{
    // A file removed meanwhile is simply written again.
    const std::optional<FileIdentity> now = fileIdentity(where);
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
    const std::optional<std::uint32_t> checksum = checksumOf(where);
    return checksum && *checksum != disk.checksum;
}

Document::Document(SourceEditor* editor, QObject* parent) : QObject(parent), editor_(editor)
{
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(ProgressInterval);
    connect(progressTimer_, &QTimer::timeout, this, [this] { updateProgress(); });
    connectJournal();
}

Document::~Document()
{
    // A load is given up; a save's writing ends, and its new file goes with the writer.
    cancelled_ = true;
    if (worker_.joinable())
        worker_.join();
    if (checker_.joinable())
        checker_.join();
    work_.reset();
    editor_->endPreview();
}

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
    return identity && identity->size > BackgroundLimit;
}

bool Document::adoptsInBackground(const RecoveredWork& work)
{
    return textSize(work) > BackgroundLimit;
}

void Document::beginWork(Activity activity, const QString& label, bool cancellable, std::uint64_t total,
                         bool inBackground, Continuation then)
{
    work_ = std::make_unique<Work>();
    ++workNumber_;
    work_->then = std::move(then);
    work_->inBackground = inBackground;
    activity_ = activity;
    label_ = label;
    cancellable_ = cancellable;
    shown_ = false;
    cancelled_ = false;
    done_ = 0;
    total_ = total;
    // Work done at once is over before anything else can happen.
    if (!inBackground)
        return;
    since_.start();
    progressTimer_->start();
    emit workStarted(activity, cancellable);
    updateProgress();
}

void Document::runStep(std::function<void()> step, std::function<void()> next)
{
    if (!work_->inBackground) {
        try {
            step();
        } catch (...) {
            endWork(failedBy(std::current_exception()));
            return;
        }
        continueWith(next);
        return;
    }
    worker_ = std::thread([this, step = std::move(step), next = std::move(next)]() mutable {
        std::exception_ptr error;
        try {
            step();
        } catch (...) {
            error = std::current_exception();
        }
        // Goes on here; dropped when the document is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, error, next = std::move(next)] {
                worker_.join();
                if (error)
                    endWork(failedBy(error));
                else
                    continueWith(next);
            },
            Qt::QueuedConnection);
    });
}

void Document::continueWith(const std::function<void()>& next)
{
    // A step that fails here fails the work; once the work has ended (its continuation
    // runs inside endWork), what fails is the caller's.
    try {
        next();
    } catch (...) {
        if (!work_)
            throw;
        endWork(failedBy(std::current_exception()));
    }
}

void Document::endWork(Outcome outcome)
{
    const Activity activity = std::exchange(activity_, Activity::Idle);
    std::unique_ptr<Work> work = std::move(work_);
    // A save that did not go through: the copy of the old file into the journal goes on
    // (it is still the base).
    if (activity == Activity::Saving && outcome.kind != Outcome::Kind::Done && journal_)
        journal_->resumeBaseCopy();
    Continuation then = std::move(work->then);
    const bool told = work->inBackground;
    // What the work held goes first: the text thaws, a new file not committed is removed,
    // and a load that did not come brings back the text it showed its preview over.
    work.reset();
    editor_->endPreview();
    progressTimer_->stop();
    label_.clear();
    cancellable_ = false;
    shown_ = false;
    if (told)
        emit workEnded(activity, outcome.kind);
    if (then)
        then(outcome);
}

bool Document::refusedWhileBusy(const Continuation& then)
{
    // One piece of work at a time: a second one would take the text from under the first.
    if (!isBusy())
        return false;
    then(failed("The document is busy: " + label_.toStdString() + "."));
    return true;
}

void Document::cancelBusyWork()
{
    if (activity_ == Activity::Loading && cancellable_)
        cancelled_ = true;
}

void Document::showBusyNow()
{
    if (!work_ || !work_->inBackground || shown_)
        return;
    shown_ = true;
    emit busy(label_, cancellable_);
    emit progress(total_ ? static_cast<int>(100 * done_.load() / total_) : 0);
}

void Document::updateProgress()
{
    if (!work_)
        return;
    // Work that may be given up shows a little sooner, with its Cancel button.
    if (!shown_ && since_.elapsed() >= (cancellable_ ? progressDelay_ * 3 / 5 : progressDelay_))
        showBusyNow();
    else if (shown_)
        emit progress(total_ ? static_cast<int>(100 * done_.load() / total_) : 0);
}

void Document::open(const std::string& path, Continuation then)
{
    if (refusedWhileBusy(then))
        return;
    // A file that cannot be opened changes nothing.
    std::unique_ptr<InputFile> file;
    try {
        file = std::make_unique<InputFile>(path);
    } catch (const Failure& failure) {
        then(failed(failure.what()));
        return;
    }
    // A file larger than the memory it would take is refused before any is taken (and
    // one whose longest line would take too much to lay out, once that line is read).
    std::optional<std::uint64_t> room;
    if (file->size() > BackgroundLimit) {
        room = availableMemory();
        if (memoryLimit_ && (!room || *memoryLimit_ < *room))
            room = memoryLimit_;
    }
    if (room && memoryToShow(file->size(), 0) > *room) {
        then(failed(tooLargeMessage(path, memoryToShow(file->size(), 0), *room)));
        return;
    }
    if (file->size() <= BackgroundLimit) {
        beginWork(Activity::Loading, labelFor("Opening", path), false, file->size(), false, std::move(then));
        work_->file = std::move(file);
        runStep([this, path] { openAtOnce(path); }, [this] { endWork({}); });
        return;
    }
    beginWork(Activity::Loading, labelFor("Opening", path), true, file->size(), true, std::move(then));
    work_->file = std::move(file);
    // The first screens at once, with how far the load got; a file whose start cannot be
    // read shows none and fails as the load reads it.
    try {
        const std::string start = readFileStart(path, PreviewBytes);
        editor_->beginPreview(start, work_->file->size(), std::min<std::uint64_t>(work_->file->size(), PreviewLimit));
        work_->preview.emplace(start.size(), PreviewLimit, PreviewBytes);
    } catch (const Failure&) {
    }
    showBusyNow();
    Work* work = work_.get();
    afterPreviewDrawn([this, work, room, path] {
        loadInBackground(
            [work, room, path](char* buffer, std::size_t capacity) {
                const std::string_view piece(buffer, work->file->read(buffer, capacity));
                work->checksum = crc32c(work->checksum, piece);
                if (room) {
                    work->lines.feed(piece);
                    const std::uint64_t needed = memoryToShow(work->file->size(), work->lines.longest());
                    if (needed > *room)
                        throw Failure(tooLargeMessage(path, needed, *room));
                }
                return piece.size();
            },
            "Unable to read file \"" + path + "\"",
            [this, path] {
                becomeOpenedFile(path, work_->file->identity(), work_->checksum);
                endWork({});
            });
    });
}

void Document::afterPreviewDrawn(std::function<void()> next)
{
    // The loading document takes the memory of the whole text at once on this thread
    // (about a second for a GiB), so it comes once the preview is on screen: after the
    // editor's next drawing, or a moment when none comes.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto started = std::make_shared<bool>(false);
    auto go = [this, connection, started, number = workNumber_, next = std::move(next)] {
        QObject::disconnect(*connection);
        if (std::exchange(*started, true) || !work_ || workNumber_ != number)
            return;
        // Given up already: no memory is taken for it.
        if (cancelled_) {
            endWork({Outcome::Kind::GivenUp, {}});
            return;
        }
        continueWith(next);
    };
    *connection = connect(editor_, &SourceEditor::aboutToPaint, this, [this, go] { QTimer::singleShot(PreviewFlushWait, this, go); });
    QTimer::singleShot(editor_->isVisible() ? PreviewDrawWait : 0, this, go);
}

void Document::openAtOnce(const std::string& path)
{
    // Read whole before the editor is touched: a file that fails half-way changes nothing.
    InputFile& file = *work_->file;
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
}

void Document::loadInBackground(std::function<std::size_t(char*, std::size_t)> next, const std::string& failure,
                                std::function<void()> loaded)
{
    // Filled by a thread of its own into a document of Scintilla's own, which nothing
    // else sees and which the editor shows once it is whole: until then the editor shows
    // what it showed (or the preview), and a load that fails or is given up leaves it so.
    work_->load = editor_->startBackgroundLoad(total_);
    if (!work_->load) {
        endWork(failed(failure + ": not enough memory"));
        return;
    }
    SourceEditor::BackgroundLoad* load = work_->load.get();
    const bool growing = work_->preview.has_value();
    runStep(
        [this, load, growing, number = workNumber_, next = std::move(next), failure] {
            // Two threads: this one hands the blocks to Scintilla, which counts their
            // lines; another one reads the next blocks meanwhile (and checks them).
            BlockPipe pipe(LoadAhead, LoadBlock);
            std::exception_ptr readFailure;
            std::thread reader([this, &pipe, &next, &readFailure] {
                try {
                    while (!cancelled_) {
                        std::vector<char>* block = pipe.empty();
                        if (!block)
                            break;
                        const std::size_t got = next(block->data(), block->size());
                        if (got == 0)
                            break;
                        pipe.filled(block, got);
                    }
                } catch (...) {
                    readFailure = std::current_exception();
                }
                pipe.close();
            });
            bool noMemory = false;
            std::size_t at = 0; // where the block starts in the text
            while (!cancelled_) {
                const auto [block, length] = pipe.next();
                if (!block)
                    break;
                const std::string_view piece(block->data(), length);
                // The preview's share of the text goes to the window's thread as it is.
                if (growing && at < PreviewLimit)
                    QMetaObject::invokeMethod(
                        this,
                        [this, number, at, more = std::string(piece.substr(0, std::min<std::size_t>(length, PreviewLimit - at)))] {
                            if (work_ && workNumber_ == number && !cancelled_)
                                growPreview(at, more);
                        },
                        Qt::QueuedConnection);
                if (!load->add(piece)) {
                    noMemory = true;
                    break;
                }
                at += length;
                done_ += length;
                pipe.taken(block);
            }
            pipe.close();
            reader.join();
            if (readFailure)
                std::rethrow_exception(readFailure);
            if (noMemory)
                throw Failure(failure + ": not enough memory");
        },
        [this, loaded = std::move(loaded)] {
            if (cancelled_) {
                endWork({Outcome::Kind::GivenUp, {}});
                return;
            }
            editor_->finishBackgroundLoad(std::move(work_->load));
            loaded();
        });
}

void Document::growPreview(std::uint64_t at, std::string_view piece)
{
    // By whole lines: the line cut at the end of the first part is finished once, and
    // no line shown is laid out again and again as it grows (a single long line would
    // be, at every block); a line longer than the first part stops it.
    if (!work_->preview || work_->preview->ended())
        return;
    editor_->extendPreview(work_->preview->take(at, piece));
}

void Document::becomeOpenedFile(const std::string& path, const FileIdentity& identity, std::uint32_t checksum)
{
    recovered_ = false;
    endJournal();
    setCurrentFile(path, DiskState{path, identity, checksum});
    // What a save of it killed half-way left beside it goes now.
    removeStaleTemporaries(path);
}

void Document::save(const std::string& path, OutsideChange outsideChange, Continuation then)
{
    if (refusedWhileBusy(then))
        return;
    const bool guarded = outsideChange == OutsideChange::Refuse && disk_ && disk_->path == path;
    if (guarded && changedOnDisk(*disk_, path)) {
        then({Outcome::Kind::ChangedOnDisk, {}});
        return;
    }
    editor_->trimForSaving();
    const auto length = static_cast<std::uint64_t>(editor_->length());
    beginWork(Activity::Saving, labelFor("Saving", path), false, length, length > BackgroundLimit, std::move(then));
    work_->path = path;
    // Looked at again as the new file replaces it: another program may change it while
    // the text is written.
    if (guarded)
        work_->unchangedSince = disk_;
    // A copy of the old file into the recovery journal still going on would only
    // compete with the save for the disk (and with the freeze for the memory); it
    // starts again if the save fails.
    if (journal_)
        journal_->pauseBaseCopy();
    // Held still until the save ends: the writer reads it on its thread, and the text
    // saved is the text written.
    work_->frozen = editor_->freezeText();
    Work* work = work_.get();
    const auto write = [this, work] {
        work->writer = std::make_unique<AtomicFileWriter>(work->path);
        work->writer->write(work->frozen->bytes(), [this](std::uint64_t written) { done_ = written; });
    };
    if (!work->inBackground) {
        runStep(
            [work, write] {
                write();
                work->written = work->writer->finish();
                work->flushed = true;
            },
            [this] { verifySave(); });
        return;
    }
    // The text is checked while the thread flushes the new file to disk.
    worker_ = std::thread([this, work, write] {
        try {
            write();
        } catch (...) {
            QMetaObject::invokeMethod(
                this,
                [this, error = std::current_exception()] {
                    worker_.join();
                    endWork(failedBy(error));
                },
                Qt::QueuedConnection);
            return;
        }
        QMetaObject::invokeMethod(this, [this] { verifySave(); }, Qt::QueuedConnection);
        std::exception_ptr error;
        try {
            work->written = work->writer->finish();
        } catch (...) {
            error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this,
            [this, error] {
                worker_.join();
                work_->flushed = true;
                work_->flushFailure = error;
                decideSave();
            },
            Qt::QueuedConnection);
    });
}

void Document::verifySave()
{
    // The text as the editor holds it now, taken here, against the bytes the writer
    // handed to the system: a save is done only when they are the same.
    Work& work = *work_;
    const std::string_view text = editor_->textView();
    const std::uint32_t written = work.writer->checksum();
    if (text.size() > CheckAtOnce && text.size() == work.writer->size()) {
        // Read by threads of their own, as the writer read it (it is frozen: nothing
        // moves it), while the window goes on; the work waits for them before it ends.
        try {
            checker_ = std::thread([this, text, written] {
                const bool matches = crc32cOnThreads(text, CheckThreads) == written;
                QMetaObject::invokeMethod(
                    this,
                    [this, matches] {
                        checker_.join();
                        work_->matches = matches;
                        work_->checked = true;
                        decideSave();
                    },
                    Qt::QueuedConnection);
            });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: checked here.
        }
    }
    work.matches = text.size() == work.writer->size() && crc32c(0, text) == written;
    work.checked = true;
    decideSave();
}

void Document::decideSave()
{
    // Once the new file is on disk and the text is checked, the new file replaces the
    // old one, or goes.
    const Work& work = *work_;
    if (!work.flushed || !work.checked)
        return;
    if (work.flushFailure)
        endWork(failedBy(work.flushFailure));
    else if (work.matches)
        commitSave();
    else
        failDifferentSave();
}

void Document::failDifferentSave()
{
    endWork(failed("Unable to write file \"" + work_->path +
                   "\": the text changed while it was written, so the file was left as it was"));
}

void Document::commitSave()
{
    Work* work = work_.get();
    runStep(
        [work, hook = beforeReplace_] {
            if (hook)
                hook();
            if (!work->unchangedSince) {
                work->writer->commit();
                work->replaced = true;
                return;
            }
            const DiskState& disk = *work->unchangedSince;
            work->replaced = work->writer->commitIfUnchanged(
                [&disk](const std::string& replaced) { return !changedOnDisk(disk, replaced); });
        },
        [this] {
            // Another program changed the file while the text was written: its file
            // stays, and the text and its journal are kept.
            if (!work_->replaced) {
                endWork({Outcome::Kind::ChangedOnDisk, {}});
                return;
            }
            finishSave();
        });
}

void Document::finishSave()
{
    Work& work = *work_;
    DiskState disk{work.path, work.written, work.writer->checksum()};
    work.frozen.reset();
    editor_->markSaved();
    recovered_ = false;
    endJournal(); // the work is safe in the file
    if (work.path == path_)
        disk_ = std::move(disk);
    else
        setCurrentFile(work.path, std::move(disk));
    endWork({});
}

void Document::clear()
{
    if (isBusy())
        return; // the work under way holds the text
    editor_->clearText();
    recovered_ = false;
    endJournal();
    setCurrentFile({}, std::nullopt);
}

void Document::adopt(AbandonedJournal journal, const RecoveredWork& work, Continuation then)
{
    if (refusedWhileBusy(then))
        return;
    const std::string name = work.base.documentPath.empty() ? std::string("untitled document") : work.base.documentPath;
    if (!adoptsInBackground(work)) {
        editor_->loadParts(work.text);
        takeRecoveredWork(std::move(journal), work);
        then({});
        return;
    }
    // As a large file opens, from the recovered parts in memory; never given up, as the
    // work is nowhere else.
    beginWork(Activity::Loading, labelFor("Recovering", name), false, textSize(work), true, std::move(then));
    auto recovered = std::make_shared<RecoveredWork>(work);
    auto kept = std::make_shared<AbandonedJournal>(std::move(journal));
    auto index = std::make_shared<std::size_t>(0);
    auto rest = std::make_shared<std::string_view>();
    loadInBackground(
        [recovered, index, rest](char* buffer, std::size_t capacity) {
            while (rest->empty() && *index < recovered->text.size())
                *rest = recovered->text[(*index)++];
            const std::string_view piece = rest->substr(0, capacity);
            rest->remove_prefix(piece.size());
            std::copy(piece.begin(), piece.end(), buffer);
            return piece.size();
        },
        "Unable to recover the unsaved work",
        [this, recovered, kept] {
            takeRecoveredWork(std::move(*kept), *recovered);
            endWork({});
        });
}

void Document::takeRecoveredWork(AbandonedJournal journal, const RecoveredWork& work)
{
    endJournal();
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
