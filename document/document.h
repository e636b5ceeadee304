// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "toolkit/file_identity.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

class AbandonedJournal;
class InputFile;
class QTimer;
class RecoveryJournal;
class SourceEditor;
struct RecoveredWork;

// The open document: the text in the source editor it fills, the file it belongs to
// (its path, and the file's identity and checksum as loaded or last saved here), and the
// recovery journal that keeps typed work until it is saved. Windows ask the questions;
// the document only loads, saves and keeps.
class Document : public QObject {
    Q_OBJECT

public:
    Document(SourceEditor* editor, QObject* parent = nullptr);
    // Typed work that is not saved stays in its journal.
    ~Document() override;

    // The document's file; empty while the document is untitled.
    const std::string& currentFile() const { return path_; }
    // Whether the text differs from its file: edited since it was loaded or saved, or
    // recovered work not saved yet.
    bool isModified() const;
    // The changes are given up: the text counts as its file's until the next edit.
    void markUnmodified();

    // Replaces the text with a file's bytes and becomes that file; false when the user
    // gave the load up (the document is then as it was). A file of more than a few MiB is
    // read in the background while the window goes on painting and shows how far it
    // got. Throws Failure when the file cannot be read, the document as it was.
    bool open(const std::string& path);
    // Whether a file is large enough to be read in the background.
    static bool opensInBackground(const std::string& path);
    // Whether taking this recovered work in loads it in the background, as a large file
    // opens (the window shows itself first).
    static bool adoptsInBackground(const RecoveredWork& work);
    // Gives up a load under way; a save under way goes on.
    void cancelBusyWork();
    // How long work may last before it shows how far it got (a load, which may be given
    // up, shows a little sooner).
    void setProgressDelay(qint64 milliseconds) { progressDelay_ = milliseconds; }

    enum class OutsideChange { Refuse, Overwrite };
    enum class SaveOutcome { Saved, ChangedOnDisk };
    // Writes the text to a file, replacing it atomically; the text is then saved and,
    // under a new name, the document becomes that file. The document's own file, when
    // another program changed it since it was loaded or saved here, is written over
    // only with Overwrite: else nothing is written and ChangedOnDisk comes back. Throws
    // Failure when the file cannot be written; the document is then as it was.
    SaveOutcome save(const std::string& path, OutsideChange outsideChange = OutsideChange::Refuse);

    // Empties the text: an untitled document, nothing to recover.
    void clear();

    // Whether a save (or a load) is under way: the window waits for it.
    bool isBusy() const { return busy_; }

    // Takes over work recovered from a journal: its text, modified, its file, and the
    // journal itself, which goes on keeping the typing.
    void adopt(AbandonedJournal journal, const RecoveredWork& work);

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
    // Work that lasts: under way (after half a second), as `label` says; `percent` of it
    // done; and then over (told after any such work, shown or not).
    void busy(const QString& label, bool cancellable);
    void progress(int percent);
    void idle();

private:
    // The document's file as it was when loaded or last saved here.
    struct DiskState {
        std::string path;
        FileIdentity identity;
        std::uint32_t checksum; // CRC-32C of its bytes
    };

    // Whether another program changed the file since it was loaded or saved here: its
    // identity differs, or (for a file of a few MiB at most) its bytes do.
    static bool changedOnDisk(const DiskState& disk);
    bool openInBackground(const std::string& path, InputFile& file);
    // Loads the pieces `next` gives (empty: the end), on a thread of its own, into the
    // editor; false when given up. Fails, telling `failure`, with the text as it was.
    bool loadInBackground(std::uint64_t size, const std::string& failure, const QString& label, bool cancellable,
                          const std::function<std::string_view()>& next);
    void becomeOpenedFile(const std::string& path, const FileIdentity& identity, std::uint32_t checksum);
    // Waits for work on another thread until `ready`, with the window painting and the
    // text read-only (keys and clicks wait in the queue), telling of it when it lasts;
    // work that is `cancellable` stops waiting when given up (cancelBusyWork).
    void waitWhileBusy(const std::function<bool()>& ready, const std::atomic<std::uint64_t>& done, std::uint64_t total,
                       const QString& label, bool cancellable);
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
    bool busy_ = false;
    bool cancellable_ = false; // the work under way may be given up
    qint64 progressDelay_ = 500;
    std::atomic<bool> cancelled_{false};

    std::unique_ptr<RecoveryJournal> journal_;
    bool journalFailed_ = false; // no journal until the next document
    QTimer* journalTimer_ = nullptr;
    QElapsedTimer sinceJournalFlush_;
};
