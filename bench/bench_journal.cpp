// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal's cost, against the same work without it, in the same run:
//   bench_journal type FILE KEYWORDS on|off KEYS  keys typed at the end and in the middle
//                                                 of FILE through the main window, with
//                                                 the journal kept or not (no place for it)
//   bench_journal size FILE KEYWORDS KEYS         the journal's size after KEYS keystrokes
//   bench_journal recover FILE EDITS              a journal of FILE with EDITS edits read
//                                                 back into the editor, against opening FILE
//   bench_journal disk FILE KEYWORDS              after opening FILE through the main window,
//                                                 from the first keys to their record in the
//                                                 journal, and then what the end of the program
//                                                 waits for (keepUnsavedWork) after more keys,
//                                                 against the same record appended to a file
//                                                 and flushed plainly
// Runs in a temporary home of its own.
#include "app/editor_windows.h"
#include "document/journal/journal_directory.h"
#include "document/journal/journal_reader.h"
#include "document/journal/recovery_journal.h"
#include "document/document.h"
#include "editor/basic_highlighter.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "toolkit/crc32c.h"
#include "toolkit/file_bytes.h"

#include "bench_support.h"
#include "bench_world.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Keys typed at a place, each from the key to the view drawn, with whatever the event
// loop has to do meanwhile (the journal's timer among it).
KeyTimes typeAt(TForm1& form, long position, int keys)
{
    SourceEditor& editor = *ui(form).SynMemo1;
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
    QApplication::processEvents();
    editor.viewport()->repaint();
    return keyTimes(typeLetters(&editor, keys, false, [&editor] {
        QApplication::processEvents();
        editor.viewport()->repaint();
    }));
}

// Closes any modal box as soon as it shows (the note that no journal can be kept).
void closeBoxesAsTheyShow(QObject* parent)
{
    auto* timer = new QTimer(parent);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (QWidget* box = QApplication::activeModalWidget())
            box->close();
    });
    timer->start(5);
}

std::unique_ptr<EditorWindows> openWindow(const std::string& root, const std::string& file)
{
    auto windows = std::make_unique<EditorWindows>(StartupEnvironment{root + "tembrabasic-editor", {file}});
    windows->form1->show();
    QApplication::processEvents();
    return windows;
}

std::uint64_t journalBytes(const std::string& directory)
{
    std::uint64_t total = 0;
    for (const QFileInfo& info : QDir(QString::fromStdString(directory)).entryInfoList({"*.journal"}, QDir::Files))
        total += static_cast<std::uint64_t>(info.size());
    return total;
}

int type(const std::string& root, const std::string& file, bool journal, int keys)
{
    if (!journal) {
        // The state directory is a file: no journal can be made.
        std::ofstream(root + "no-state");
        qputenv("XDG_STATE_HOME", QByteArray::fromStdString(root + "no-state/state"));
    }
    auto windows = openWindow(root, file);
    closeBoxesAsTheyShow(windows->form1.get());
    TForm1& form = *windows->form1;
    const long length = ui(form).SynMemo1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const KeyTimes end = typeAt(form, length, keys);
    const KeyTimes middle = typeAt(form, length / 2, keys);
    form.keepUnsavedWork();
    std::printf("journal=%s key_ms_median end=%.3f middle=%.3f key_ms_worst end=%.2f middle=%.2f\n", journal ? "on" : "off",
                end.median, middle.median, end.worst, middle.worst);
    return 0;
}

// Whether the last bytes of the one journal hold `marker` (edits go at its end).
bool journalEndHolds(const std::string& directory, const std::string& marker)
{
    const QStringList names = QDir(QString::fromStdString(directory)).entryList({"*.journal"}, QDir::Files);
    if (names.size() != 1)
        return false;
    const std::string path = directory + names.front().toStdString();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ::fstat(fd, &info);
    const off_t from = std::max<off_t>(0, info.st_size - (64 << 10));
    std::string tail(static_cast<std::size_t>(info.st_size - from), '\0');
    const ssize_t got = ::pread(fd, tail.data(), tail.size(), from);
    ::close(fd);
    return got > 0 && tail.find(marker) != std::string::npos;
}

void sendKeys(QWidget* target, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c.toUpper().unicode() - 'A'), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

int disk(const std::string& root, const std::string& file)
{
    QElapsedTimer open;
    open.start();
    auto windows = openWindow(root, file);
    TForm1& form = *windows->form1;
    SourceEditor& editor = *ui(form).SynMemo1;
    editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor.viewport()->repaint();
    const double openSeconds = open.nsecsElapsed() / 1e9;
    const std::string directory = recoveryDirectory();

    QElapsedTimer timer;
    timer.start();
    sendKeys(&editor, QStringLiteral("qzjxq"));
    while (!journalEndHolds(directory, "qzjxq") && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 2);
    const double toDisk = timer.nsecsElapsed() / 1e9;

    // What a termination signal waits for, keys just typed.
    sendKeys(&editor, QStringLiteral("vkwv"));
    timer.start();
    form.keepUnsavedWork();
    const double toEnd = timer.nsecsElapsed() / 1e9;
    const bool kept = journalEndHolds(directory, "vkwv");

    // The peer: the same record appended to a file and flushed, done plainly.
    JournalEdit edit{static_cast<std::uint64_t>(editor.length()), 0, "qzjxq", 0};
    std::string record;
    appendEditRecord(record, edit);
    const std::string plainPath = root + "plain.journal";
    timer.start();
    const int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    writeAllOrAbort(fd, record);
    ::fdatasync(fd);
    ::close(fd);
    const double plain = timer.nsecsElapsed() / 1e9;
    std::printf("open_s=%.3f key_to_journal_s=%.3f end_waits_s=%.3f kept=%s plain_append_fdatasync_s=%.4f\n", openSeconds,
                toDisk, toEnd, kept ? "yes" : "no", plain);
    return 0;
}

int size(const std::string& root, const std::string& file, int keys)
{
    auto windows = openWindow(root, file);
    TForm1& form = *windows->form1;
    const long length = ui(form).SynMemo1->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    typeAt(form, length, keys / 2);
    typeAt(form, length / 2, keys - keys / 2);
    form.keepUnsavedWork();
    const std::uint64_t total = journalBytes(recoveryDirectory());
    const std::uint64_t fileSize = readFileBytes(file).size();
    std::printf("keys=%d journal_bytes=%llu of_which_base_copy=%llu edits_bytes=%llu\n", keys,
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(fileSize),
                static_cast<unsigned long long>(total > fileSize ? total - fileSize : total));
    return 0;
}

int recover(const std::string& file, int edits)
{
    const std::string bytes = readFileBytes(file);
    std::string journalPath;
    {
        RecoveryJournal journal(recoveryDirectory(), JournalBase{file, fileIdentity(file), crc32c(0, bytes)}, std::nullopt);
        journalPath = journal.path();
        std::mt19937 random(1);
        std::uint64_t length = bytes.size();
        for (int i = 0; i < edits; ++i) {
            const std::uint64_t at = random() % length;
            if (i % 3 == 2 && length > at + 4) {
                journal.removed(at, 3);
                length -= 3;
            } else {
                journal.inserted(at, "x = 1");
                length += 5;
            }
            journal.flush(); // a record each
        }
        journal.flushAndWait();
    }

    const KeywordList keywords = KeywordList::fromFileBytes("PRINT\n");
    SourceEditor editor;
    BasicHighlighter highlighter(&editor, keywords);
    editor.resize(809, 457);
    editor.show();
    QApplication::processEvents();
    std::vector<double> opens;
    std::vector<double> recoveries;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        {
            Document document(&editor);
            openDocument(document, file);
        }
        editor.viewport()->repaint();
        opens.push_back(timer.nsecsElapsed() / 1e9);

        timer.start();
        const int fd = ::open(journalPath.c_str(), O_RDONLY | O_CLOEXEC);
        const JournalRead read = readJournal(fd);
        ::close(fd);
        if (read.outcome != JournalOutcome::Recovered)
            return 1;
        editor.loadParts(read.work.text);
        editor.viewport()->repaint();
        recoveries.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(opens.begin(), opens.end());
    std::sort(recoveries.begin(), recoveries.end());
    std::printf("edits=%d recover_s=%.3f open_s=%.3f ratio=%.2f (medians of 3)\n", edits, recoveries[1], opens[1],
                recoveries[1] / opens[1]);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s type FILE KEYWORDS on|off KEYS | size FILE KEYWORDS KEYS | recover FILE EDITS | disk FILE KEYWORDS\n", argv[0]);
        return 2;
    }
    const BenchWorld world;
    const std::string& root = world.root();
    QApplication application(argc, argv);
    const std::string mode = argv[1];
    const std::string file = argv[2];
    if (mode == "recover")
        return recover(file, std::atoi(argv[3]));
    if (mode == "disk") {
        std::ofstream(root + "keywords.txt", std::ios::binary) << readFileBytes(argv[3]);
        return disk(root, file);
    }
    std::ofstream(root + "keywords.txt", std::ios::binary) << readFileBytes(argv[3]);
    if (mode == "type" && argc == 6)
        return type(root, file, std::string(argv[4]) == "on", std::atoi(argv[5]));
    if (mode == "size" && argc == 5)
        return size(root, file, std::atoi(argv[4]));
    return 2;
}
