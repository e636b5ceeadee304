// SPDX-License-Identifier: GPL-3.0-or-later
// Open and Save through the main window's commands against plain file reading and
// writing of the same bytes, in the same run: Save (with the window repainting its editor
// every 16 ms meanwhile, and an edit at the top before each, so that the text's gap has
// all of it to move before the save) against the same safe save done plainly (a new file
// beside the old one, fsync, rename, fsync of the folder) and, for the record, against
// overwriting the file in place with fsync. Runs alternate; each figure is the median of
// six, with the best and worst. Then, for the record, what holding the text still for a
// save costs against copying it: the gap moved from the start to the end, against a
// copy of the text into fresh memory.
//   bench_documents FILE KEYWORDS
// Runs in a temporary program directory and home of its own.
#include "editor/source_editor.h"
#include "main_window/unit1.h"

#include "bench_support.h"
#include "bench_timing.h"
#include "bench_world.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string plainRead(const std::string& path)
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char block[1 << 16];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;)
        bytes.append(block, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

struct Spread {
    double median, best, worst;
};

Spread spread(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FILE KEYWORDS\n", argv[0]);
        return 2;
    }
    const BenchWorld world(argv[2]);
    const std::string& root = world.root();

    QApplication application(argc, argv);
    TForm1 form(StartupEnvironment{root + "tembrabasic-editor", {}});
    form.show();
    QApplication::processEvents();

    const std::string source = argv[1];
    const double readPlain = bestSeconds(3, [&] { plainRead(source); });
    const double open = bestSeconds(3, [&] {
        openThroughDialog(form, source);
        ui(form).SynMemo1->viewport()->repaint();
    });

    // Each side replaces a file of its own that already holds the document.
    const std::string bytes = plainRead(source);
    plainWriteInPlace(root + "plain.bas", bytes);
    plainWriteInPlace(root + "in-place.bas", bytes);
    ui(form).SynMemo1->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
    saveAsThroughDialog(form, root + "saved.bas");
    std::vector<double> ours, safe, inPlace;
    // Each side starts with nothing left for the disk to write (a write that follows
    // another would pay for what that one left the system to do), and goes first in turn.
    // The first round is a warm-up, not counted: the system is still settling after the
    // gigabytes just read and written.
    for (int run = -1; run < 6; ++run) {
        const std::function<void()> sides[] = {
            [&] {
                ui(form).SynMemo1->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
                QTimer painting;
                QObject::connect(&painting, &QTimer::timeout, [&] { ui(form).SynMemo1->viewport()->repaint(); });
                painting.start(16);
                const double seconds = bestSeconds(1, [&] { save(form); });
                if (run >= 0)
                    ours.push_back(seconds);
            },
            [&] {
                const double seconds = bestSeconds(1, [&] { plainSafeSave(root + "plain.bas", bytes); });
                if (run >= 0)
                    safe.push_back(seconds);
            },
            [&] {
                const double seconds = bestSeconds(1, [&] { plainWriteInPlace(root + "in-place.bas", bytes); });
                if (run >= 0)
                    inPlace.push_back(seconds);
            },
        };
        for (int side = 0; side < 3; ++side) {
            ::sync();
            sides[(run + 1 + side) % 3]();
        }
    }
    // Holding the text still: the gap goes from the start to the end once. Against it, a
    // copy of the text into memory of its own, as a snapshot would take.
    SourceEditor* editor = ui(form).SynMemo1;
    std::vector<double> freezes, snapshots;
    for (int run = 0; run < 3; ++run) {
        editor->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
        freezes.push_back(bestSeconds(1, [&] { editor->freezeText(); }));
        std::string copy;
        snapshots.push_back(bestSeconds(1, [&] {
            const std::string_view text = editor->textView();
            copy.assign(text.data(), text.size());
        }));
    }
    const Spread save = spread(ours), plain = spread(safe), overwrite = spread(inPlace);
    std::printf("open_s=%.3f plain_read_s=%.3f (best of 3 each)\n", open, readPlain);
    std::printf("save_s=%.3f [%.3f-%.3f] plain_safe_save_s=%.3f [%.3f-%.3f] ratio=%.2f"
                " in_place_fsync_s=%.3f [%.3f-%.3f] ratio=%.2f\n",
                save.median, save.best, save.worst, plain.median, plain.best, plain.worst, save.median / plain.median,
                overwrite.median, overwrite.best, overwrite.worst, save.median / overwrite.median);
    std::printf("freeze_s=%.3f snapshot_s=%.3f (median of 3, the gap moved from the start)\n", spread(freezes).median,
                spread(snapshots).median);
    return 0;
}
