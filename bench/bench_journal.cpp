// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery journal's cost, against the same work without it, in the same run:
//   bench_journal type FILE KEYWORDS on|off KEYS  keys typed at the end and in the middle
//                                                 of FILE through the main window, with
//                                                 the journal kept or not (no place for it)
//   bench_journal size FILE KEYWORDS KEYS         the journal's size after KEYS keystrokes
//   bench_journal recover FILE EDITS              a journal of FILE with EDITS edits read
//                                                 back into the editor, against opening FILE
// Runs in a temporary home of its own.
#include "app/editor_windows.h"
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
        Document(&editor).open(file);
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
        std::fprintf(stderr, "usage: %s type FILE KEYWORDS on|off KEYS | size FILE KEYWORDS KEYS | recover FILE EDITS\n", argv[0]);
        return 2;
    }
    const BenchWorld world;
    const std::string& root = world.root();
    QApplication application(argc, argv);
    const std::string mode = argv[1];
    const std::string file = argv[2];
    if (mode == "recover")
        return recover(file, std::atoi(argv[3]));
    std::ofstream(root + "keywords.txt", std::ios::binary) << readFileBytes(argv[3]);
    if (mode == "type" && argc == 6)
        return type(root, file, std::string(argv[4]) == "on", std::atoi(argv[5]));
    if (mode == "size" && argc == 5)
        return size(root, file, std::atoi(argv[4]));
    return 2;
}
