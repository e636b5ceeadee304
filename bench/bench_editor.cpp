// SPDX-License-Identifier: GPL-3.0-or-later
// Loading and typing in the source editor against a bare QsciScintilla, on the same
// text in the same run. One measurement per process, so that peak memory is its own:
//   bench_editor load ours|bare FILE
//   bench_editor folds ours FILE      (loaded, then every line's fold read: the memory they take)
//   bench_editor type ours|bare FILE [KEYS [paint|nopaint]]
//       KEYS per place (default 1000); each key with the view repainted after it
//       (default), or the key alone: the bare view repaints in time that grows with the
//       caret's distance from the start of the text, whatever its notifications, so the
//       key's own cost is measured apart too (work a view leaves for later is then not
//       counted: ours follows the caret after the key event).
// Prints one line of key=value figures.
#include "document/document.h"
#include "editor/block_folding.h"
#include "editor/source_editor.h"

#include "bench_support.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

double peakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The bare component at its best: buffer allocated once, the file appended in 1 MiB
// blocks, and its change notifications masked for good (as shipped, QScintilla answers
// each change by counting characters from the document's start: over a second per key
// at 100 MiB), so that typing into it costs what Scintilla itself costs.
void bareLoad(QsciScintilla& editor, const char* path)
{
    const int fd = ::open(path, O_RDONLY);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    editor.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0);
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0);
    editor.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(size + 1));
    std::unique_ptr<char[]> block(new char[1 << 20]);
    for (ssize_t got; (got = ::read(fd, block.get(), 1 << 20)) > 0;)
        editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, static_cast<unsigned long>(got), block.get());
    editor.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1);
    editor.SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    ::close(fd);
}

// Types keys at a position: each key is sent as the window system would, then (when
// asked) the view is repainted; the time covers both.
KeyTimes typeAt(QsciScintilla& editor, long position, int keys, bool paint)
{
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
    editor.viewport()->repaint();
    return keyTimes(typeLetters(&editor, keys, true, [&editor, paint] {
        if (paint) {
            // What the key left for later (ours follows the caret after the event), then
            // the view drawn.
            QApplication::processEvents();
            editor.viewport()->repaint();
        }
    }));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || argc > 6) {
        std::fprintf(stderr, "usage: %s load|type ours|bare FILE [KEYS [paint|nopaint]]\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const std::string mode = argv[1];
    const bool ours = std::string(argv[2]) == "ours";
    const char* path = argv[3];
    const int keys = argc >= 5 ? std::atoi(argv[4]) : 1000;
    const bool paint = argc < 6 || std::string(argv[5]) != "nopaint";

    std::unique_ptr<QsciScintilla> editor = ours ? std::make_unique<SourceEditor>() : std::make_unique<QsciScintilla>();
    editor->resize(809, 457);
    editor->show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<Document> document;
    if (ours) {
        document = std::make_unique<Document>(static_cast<SourceEditor*>(editor.get()));
        openDocument(*document, path);
    }
    else
        bareLoad(*editor, path);
    editor->viewport()->repaint();
    const double loadSeconds = timer.nsecsElapsed() / 1e9;

    if (mode == "load") {
        std::printf("load_s=%.3f peak_mib=%.0f\n", loadSeconds, peakMiB());
        return 0;
    }
    if (mode == "folds" && ours) {
        const double loadedPeak = peakMiB();
        timer.restart();
        static_cast<SourceEditor*>(editor.get())->folding()->bringUpToDate();
        std::printf("load_s=%.3f peak_mib=%.0f folds_s=%.3f peak_with_folds_mib=%.0f\n", loadSeconds, loadedPeak,
                    timer.nsecsElapsed() / 1e9, peakMiB());
        return 0;
    }
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const KeyTimes start = typeAt(*editor, 0, keys, paint);
    const KeyTimes middle = typeAt(*editor, length / 2, keys, paint);
    const KeyTimes end = typeAt(*editor, editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH), keys, paint);
    std::printf("key_ms_median start=%.3f middle=%.3f end=%.3f key_ms_worst start=%.3f middle=%.3f end=%.3f peak_mib=%.0f\n",
                start.median, middle.median, end.median, start.worst, middle.worst, end.worst, peakMiB());
    return 0;
}
