// SPDX-License-Identifier: GPL-3.0-or-later
// The memory of Replace All and of its Undo on a large text, one side per process so that
// each peak is its own (replace_memory.sh runs it beside SciTE):
//   bench_replace_memory ours FILE KEYWORDS [OUT]
//       FILE opened through the main window (its journal kept in a home of the benchmark's
//       own), every PRINT replaced by WRITE in any case through Edit > Replace's box (its
//       search on its thread over the text held still), the journal written, then one
//       Undo; OUT, when given, gets the replaced text. Then, for the record (SciTE has no
//       such command), Edit > Indent Blocks over the whole text and its Undo
//   bench_replace_memory bare FILE [OUT]
//       a bare QScintilla (notifications masked) given the same replacement the plain way
//       a program of it would do it: each match replaced in one undo group, then one Undo
// Prints one line of key=value figures: the peak resident size of the whole process, and
// of each step on its own (the kernel's peak is set back between steps), in MiB; the
// seconds of each step; for ours, how much the journal grew with the edit and with its
// undo beside the document's size.
#include "app/editor_windows.h"
#include "document/journal/journal_directory.h"
#include "editor/block_folding.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "toolkit/crc32c.h"
#include "toolkit/file_bytes.h"

#include "bench_support.h"
#include "bench_world.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

double statusMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
    return 0;
}

// The peak so far, set back to what is resident now for the next step.
double stepPeakMiB()
{
    const double peak = statusMiB("VmHWM:");
    std::ofstream("/proc/self/clear_refs") << "5";
    return peak;
}

std::uint32_t fileChecksum(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    std::unique_ptr<char[]> block(new char[1 << 20]);
    std::uint32_t crc = 0;
    for (ssize_t got; (got = ::read(fd, block.get(), 1 << 20)) > 0;)
        crc = crc32c(crc, std::string_view(block.get(), static_cast<std::size_t>(got)));
    ::close(fd);
    return crc;
}

std::uint64_t journalBytes()
{
    std::uint64_t total = 0;
    for (const QFileInfo& info :
         QDir(QString::fromStdString(recoveryDirectory())).entryInfoList({"*.journal"}, QDir::Files))
        total += static_cast<std::uint64_t>(info.size());
    return total;
}

void writeOut(const char* path, std::string_view bytes)
{
    if (path)
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Replace All through the box, as a user does it: the fields filled, the button pressed,
// the box closed once it says what it replaced.
void replaceAllThroughTheBox(TForm1& form, const QString& find, const QString& by)
{
    bool over = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box || box->objectName() != QLatin1String("replaceDialog"))
            std::abort();
        box->findChild<QLineEdit*>(QStringLiteral("replaceFind"))->setText(find);
        box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->setText(by);
        box->findChild<QCheckBox*>(QStringLiteral("matchCase"))->setChecked(false);
        box->findChild<QCheckBox*>(QStringLiteral("wholeWord"))->setChecked(false);
        box->findChild<QCheckBox*>(QStringLiteral("regularExpression"))->setChecked(false);
        box->findChild<QPushButton*>(QStringLiteral("replaceAllButton"))->click();
        auto* watch = new QTimer(box);
        QObject::connect(watch, &QTimer::timeout, box, [box, watch, &over] {
            const QString said = box->findChild<QLabel*>(QStringLiteral("replaceResult"))->text();
            if (said.contains(QLatin1String("replaced")) || said.contains(QLatin1String("Not found"))) {
                watch->stop();
                over = true;
                box->close();
            }
        });
        watch->start(5);
    });
    ui(form).menuReplace->trigger();
    if (!over)
        std::abort();
}

int ours(const std::string& root, const char* file, const char* out)
{
    const std::uint32_t before = fileChecksum(file);
    const double startMiB = statusMiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    auto windows = std::make_unique<EditorWindows>(StartupEnvironment{root + "tembrabasic-editor", {file}});
    TForm1& form = *windows->form1;
    form.show();
    waitForDocument(form);
    SourceEditor& editor = *ui(form).SynMemo1;
    editor.viewport()->repaint();
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    // What the window reads of a new text while it is idle (its folds) is read now, so
    // that the steps after count only their own memory.
    editor.folding()->bringUpToDate();
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 500)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    const double loadPeak = stepPeakMiB();

    // A step: its time until the window drew it, its own peak once the journal kept it,
    // and how large the journal is then.
    struct Step {
        double seconds;
        double peakMiB;
        std::uint64_t journal;
    };
    const auto measured = [&](const std::function<void()>& act) {
        clock.start();
        act();
        editor.viewport()->repaint();
        const double seconds = clock.nsecsElapsed() / 1e9;
        form.keepUnsavedWork();
        const double peak = stepPeakMiB();
        return Step{seconds, peak, journalBytes()};
    };
    const auto undo = [&] { ui(form).menuUndo->trigger(); };

    const Step replace = measured([&] { replaceAllThroughTheBox(form, QStringLiteral("PRINT"), QStringLiteral("WRITE")); });
    writeOut(out, editor.textView());
    const Step undone = measured(undo);
    if (crc32c(0, editor.textView()) != before)
        return 1;
    // Edit > Indent Blocks over the whole text, and its Undo.
    const Step indent = measured([&] { form.findChild<QAction*>(QStringLiteral("menuIndentBlocks"))->trigger(); });
    const bool indented = crc32c(0, editor.textView()) != before;
    const Step indentUndone = measured(undo);
    if (!indented || crc32c(0, editor.textView()) != before)
        return 1;
    const double fileMiB = static_cast<double>(editor.length()) / (1 << 20);
    std::printf("peak_MiB=%.0f load_peak_MiB=%.0f replace_peak_MiB=%.0f undo_peak_MiB=%.0f start_MiB=%.0f "
                "load_s=%.2f replace_s=%.2f undo_s=%.2f journal_MiB=%.1f journal_beyond_base_MiB=%.2f "
                "undo_journal_MiB=%.2f document_MiB=%.0f indent_peak_MiB=%.0f indent_undo_peak_MiB=%.0f indent_s=%.2f "
                "indent_undo_s=%.2f indent_journal_MiB=%.2f\n",
                std::max({loadPeak, replace.peakMiB, undone.peakMiB}), loadPeak, replace.peakMiB, undone.peakMiB, startMiB,
                loadSeconds, replace.seconds, undone.seconds, replace.journal / 1048576.0,
                (replace.journal - fileMiB * 1048576.0) / 1048576.0, (undone.journal - replace.journal) / 1048576.0, fileMiB,
                indent.peakMiB, indentUndone.peakMiB, indent.seconds, indentUndone.seconds,
                (indent.journal - undone.journal) / 1048576.0);
    std::fflush(stdout);
    // The journal stays with the temporary home; nothing is asked at the end.
    std::_Exit(0);
}

int bare(const char* file, const char* out)
{
    const std::uint32_t before = fileChecksum(file);
    QElapsedTimer clock;
    clock.start();
    QsciScintilla editor;
    editor.resize(809, 457);
    editor.show();
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    editor.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(size + 1));
    {
        std::unique_ptr<char[]> block(new char[1 << 20]);
        for (ssize_t got; (got = ::read(fd, block.get(), 1 << 20)) > 0;)
            editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(got), block.get());
    }
    ::close(fd);
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    editor.viewport()->repaint();
    const double loadSeconds = clock.nsecsElapsed() / 1e9;
    const double loadPeak = stepPeakMiB();

    clock.start();
    editor.SendScintilla(QsciScintillaBase::SCI_SETSEARCHFLAGS, 0UL);
    editor.SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
    long count = 0;
    for (long from = 0, end = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);;) {
        editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, from, end);
        if (editor.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, 5UL, "PRINT") < 0)
            break;
        editor.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, 5UL, "WRITE");
        from = editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
        ++count;
    }
    editor.SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
    editor.viewport()->repaint();
    const double replaceSeconds = clock.nsecsElapsed() / 1e9;
    const double replacePeak = stepPeakMiB();
    const auto text = [&editor] {
        return std::string_view(reinterpret_cast<const char*>(editor.SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER)),
                                static_cast<std::size_t>(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)));
    };
    writeOut(out, text());

    clock.start();
    editor.SendScintilla(QsciScintillaBase::SCI_UNDO);
    editor.viewport()->repaint();
    const double undoSeconds = clock.nsecsElapsed() / 1e9;
    const double undoPeak = stepPeakMiB();
    if (crc32c(0, text()) != before)
        return 1;
    std::printf("peak_MiB=%.0f load_peak_MiB=%.0f replace_peak_MiB=%.0f undo_peak_MiB=%.0f load_s=%.2f replace_s=%.2f "
                "undo_s=%.2f matches=%ld\n",
                std::max({loadPeak, replacePeak, undoPeak}), loadPeak, replacePeak, undoPeak, loadSeconds, replaceSeconds,
                undoSeconds, count);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ours FILE KEYWORDS [OUT] | bare FILE [OUT]\n", argv[0]);
        return 2;
    }
    const std::string side = argv[1];
    if (side == "ours" && argc >= 4) {
        const BenchWorld world(argv[3]);
        qunsetenv("QT_QPA_PLATFORM"); // the X server the script runs, as SciTE's
        QApplication application(argc, argv);
        return ours(world.root(), argv[2], argc > 4 ? argv[4] : nullptr);
    }
    if (side == "bare") {
        QApplication application(argc, argv);
        return bare(argv[2], argc > 3 ? argv[3] : nullptr);
    }
    return 2;
}
