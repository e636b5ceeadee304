// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/file_identity.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

class AbandonedJournal;
class QTimer;
class RecoveryJournal;
class SourceEditor;
struct RecoveredWork;

// The open document: the text in the source editor it fills, the file it belongs to
// (its path, and the file's identity and checksum as loaded or last saved here), and the
// recovery journal that keeps typed work until it is saved. Windows ask the questions;
// the document only loads, saves and keeps.
//
// Loading and saving are work with states: the document is idle, or loading, or saving,
// and goes back to idle when the work ends; workStarted and workEnded tell the changes. Work on a
// large text is done by a thread of its own while the window goes on, in steps that
// continue on the document's thread; small work is done at once, in the same steps. The
// outcome goes to the continuation given with the command (before the command returns
// when the work was done at once). While the document is busy no other work starts on it
// (callers ask isBusy first; a command given meanwhile fails at once and says so).
class Document : public QObject {
    Q_OBJECT

public:
    enum class Activity { Idle, Loading, Saving };

    // How a load or a save ended.
    struct Outcome {
        enum class Kind {
            Done,
            GivenUp,       // a load that the user gave up: the document is as it was
            ChangedOnDisk, // a save refused: another program changed the file
            Failed,        // `failure` says why; the document is as it was
        };
        Kind kind = Kind::Done;
        std::string failure;
    };
    using Continuation = std::function<void(const Outcome&)>;

    Document(SourceEditor* editor, QObject* parent = nullptr);
    // Work under way ends first (a load is given up, a save is not committed: the file
    // stays as it was). Typed work that is not saved stays in its journal. Destroy the
    // document before its editor.
    ~Document() override;

    // The document's file; empty while the document is untitled.
    const std::string& currentFile() const { return path_; }
    // Whether the text differs from its file: edited since it was loaded or saved, or
    // recovered work not saved yet.
    bool isModified() const;
    // The changes are given up: the text counts as its file's until the next edit.
    void markUnmodified();

    // Replaces the text with a file's bytes and becomes that file. A file of more than a
    // few MiB is read in the background into a document that nothing else sees, while the
    // window goes on and shows how far it got; it may be given up (cancelBusyWork).
    // Failed when the file cannot be read, with the document as it was.
    void open(const std::string& path, Continuation then);
    // Whether a file is large enough to be read in the background.
    static bool opensInBackground(const std::string& path);
    // Whether taking this recovered work in loads it in the background, as a large file
    // opens (the window shows itself first).
    static bool adoptsInBackground(const RecoveredWork& work);
    // Takes over work recovered from a journal: its text, modified, its file, and the
    // journal itself, which goes on keeping the typing. Never given up. Failed (out of
    // memory) leaves the document as it was and the journal where it is.
    void adopt(AbandonedJournal journal, const RecoveredWork& work, Continuation then);

    enum class OutsideChange { Refuse, Overwrite };
    // Writes the text to a file, replacing it atomically; the text is then saved and,
    // under a new name, the document becomes that file. The document's own file, when
    // another program changed it since it was loaded or saved here, is written over only
    // with Overwrite: else nothing is written and the outcome is ChangedOnDisk (told at
    // once). The text is frozen while it is written (SourceEditor::FrozenText); the save
    // is Done only when the bytes handed to the system are known to equal the text then,
    // and only then does the new file replace the old one. Failed leaves the old file,
    // the modified flag and the journal as they were.
    void save(const std::string& path, OutsideChange outsideChange, Continuation then);

    // The memory an opened document may take when it is less than the system has left
    // (tests play a small computer); nothing: what the system has left.
    void setMemoryLimit(std::optional<std::uint64_t> bytes) { memoryLimit_ = bytes; }

    // Runs `hook` on the save's thread just before a save replaces its file (tests play
    // another program that changes the file at that moment).
    void setBeforeReplace(std::function<void()> hook) { beforeReplace_ = std::move(hook); }

    // Empties the text: an untitled document, nothing to recover.
    void clear();

    Activity activity() const { return activity_; }
    bool isBusy() const { return activity_ != Activity::Idle; }
    // What the work under way is, as the window shows it ("Saving /path").
    const QString& busyLabel() const { return label_; }
    // Gives up a load under way; a save or a recovery goes on.
    void cancelBusyWork();
    // Shows the work under way now rather than after the delay (the user did something
    // that has to wait for it).
    void showBusyNow();
    // How long work may last before it shows how far it got (a load, which may be given
    // up, shows a little sooner).
    void setProgressDelay(qint64 milliseconds) { progressDelay_ = milliseconds; }

    // Writes typed work that is not saved to its journal and waits until it is on disk:
    // the program is about to end without asking.
    void keepUnsavedWork();
    // The work is saved or given up: its journal goes.
    void forgetUnsavedWork();

signals:
    // The document is now this file (empty: untitled): after open, clear, adopt, and a
    // save under another name.
    void currentFileChanged(const std::string& path);
    // Typed work cannot be kept for recovery (the reason given).
    void journalProblem(const std::string& reason);
    // Work in the background began (the document is busy until it ends), and ended, as
    // `outcome` says, just before its continuation runs. Work done at once tells neither.
    void workStarted(Activity activity, bool cancellable);
    void workEnded(Activity activity, Outcome::Kind outcome);
    // Busy work to show, as `label` says: after half a second, or when asked for.
    void busy(const QString& label, bool cancellable);
    // How far it got.
    void progress(int percent);

private:
    // The document's file as it was when loaded or last saved here.
    struct DiskState {
        std::string path;
        FileIdentity identity;
        std::uint32_t checksum; // CRC-32C of its bytes
    };
    struct Work;

    // Whether another program changed the file since it was loaded or saved here: its
    // identity differs, or (for a file of a few MiB at most) its bytes do. `now` is
    // where the file is now (a save that is replacing it moved it).
    static bool changedOnDisk(const DiskState& disk, const std::string& now);

    // Busy work: begun, then steps that run on a thread of their own (or at once for
    // small work) and continue here, then ended with its outcome.
    // Fails `then` at once while other work is under way.
    bool refusedWhileBusy(const Continuation& then);
    void beginWork(Activity activity, const QString& label, bool cancellable, std::uint64_t total, bool inBackground,
                   Continuation then);
    // Runs `step` (on the worker thread for work in the background), then `next` here;
    // what `step` throws fails the work.
    void runStep(std::function<void()> step, std::function<void()> next);
    void continueWith(const std::function<void()>& next);
    void endWork(Outcome outcome);
    void updateProgress();

    // Loads the pieces `next` puts into the buffer it is given (as many bytes as it says;
    // none: the end) into a document of Scintilla's own that the editor takes once it is
    // whole; then `loaded` runs. `next` runs on a thread of its own.
    void loadInBackground(std::function<std::size_t(char* buffer, std::size_t capacity)> next, const std::string& failure,
                          std::function<void()> loaded);
    void openAtOnce(const std::string& path);
    // Runs `next` (a step of the work under way) once the editor drew the preview.
    void afterPreviewDrawn(std::function<void()> next);
    // The piece of the text at `at`, as the load took it: what of it the preview shows.
    void growPreview(std::uint64_t at, std::string_view piece);
    void becomeOpenedFile(const std::string& path, const FileIdentity& identity, std::uint32_t checksum);
    void takeRecoveredWork(AbandonedJournal journal, const RecoveredWork& work);
    // The save's steps after the writing: the text is checked against what was
    // written (while the new file is flushed to disk); once both are done, the new file
    // replaces the old one, or goes when they differ.
    void verifySave();
    void decideSave();
    void commitSave();
    void failDifferentSave();
    void finishSave();

    // Becoming a file: the one place where the document's file changes.
    void setCurrentFile(const std::string& path, std::optional<DiskState> disk);

    // The journal: begun before the first edit, fed every edit, written soon after
    // typing stops and at least every second, and removed once the work is safe.
    void connectJournal();
    void startJournal();
    void journalEdited();
    void flushJournal();
    void endJournal();

    SourceEditor* editor_;
    std::string path_;
    std::optional<DiskState> disk_;
    bool recovered_ = false; // recovered text that no file holds

    Activity activity_ = Activity::Idle;
    QString label_;
    bool cancellable_ = false;
    bool shown_ = false;
    qint64 progressDelay_ = 500;
    QElapsedTimer since_;
    QTimer* progressTimer_ = nullptr;
    std::unique_ptr<Work> work_;
    std::uint64_t workNumber_ = 0; // which work a step that went round the event loop was for
    std::thread worker_;
    std::thread checker_; // a large save's check of the text
    std::atomic<bool> cancelled_{false};
    std::atomic<std::uint64_t> done_{0};
    std::uint64_t total_ = 0;

    std::function<void()> beforeReplace_;
    std::optional<std::uint64_t> memoryLimit_;

    std::unique_ptr<RecoveryJournal> journal_;
    bool journalFailed_ = false; // no journal until the next document
    QTimer* journalTimer_ = nullptr;
    QElapsedTimer sinceJournalFlush_;
};
