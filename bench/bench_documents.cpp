// SPDX-License-Identifier: GPL-3.0-or-later
// Open and Save through the main window's commands against plain file reading and
// writing of the same bytes, in the same run: Save against the same safe save done
// plainly (a new file beside the old one, fsync, rename, fsync of the folder) and, for
// the record, against overwriting the file in place with fsync. Runs alternate; each
// figure is the median of five, with the best and worst.
//   bench_documents FILE KEYWORDS
// Runs in a temporary program directory and home of its own.
#include "editor/source_editor.h"
#include "main_window/unit1.h"

#include "bench_timing.h"
#include "bench_world.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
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

void writeAll(int fd, const std::string& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
}

// Overwritten in place: quick, and a crash midway leaves half a file.
void plainWriteInPlace(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    writeAll(fd, bytes);
    ::fsync(fd);
    ::close(fd);
}

// The safe save done plainly: the old file stays whole until the new one is on disk.
void plainSafeSave(const std::string& directory, const std::string& name, const std::string& bytes)
{
    const std::string temporary = directory + "." + name + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    writeAll(fd, bytes);
    ::fsync(fd);
    ::close(fd);
    ::rename(temporary.c_str(), (directory + name).c_str());
    const int folder = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(folder);
    ::close(folder);
}

struct Spread {
    double median, best, worst;
};

Spread spread(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.front(), times.back()};
}

// Open through the command: the file dialog is answered with the path as soon as it
// shows, as a user would type it.
void openThroughDialog(TForm1& form, const std::string& path)
{
    QTimer::singleShot(0, form.OpenDialog1.get(), [&form, &path] {
        if (auto* field = form.OpenDialog1->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            field->setText(QString::fromStdString(path));
        QMetaObject::invokeMethod(form.OpenDialog1.get(), "accept", Qt::DirectConnection);
    });
    form.OpenDocument();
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
        form.SynMemo1->viewport()->repaint();
    });

    // Each side replaces a file of its own that already holds the document.
    const std::string bytes = plainRead(source);
    plainWriteInPlace(root + "plain.bas", bytes);
    plainWriteInPlace(root + "in-place.bas", bytes);
    form.State.CurrentFile = root + "saved.bas";
    form.SynMemo1->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
    form.SaveDocument();
    std::vector<double> ours, safe, inPlace;
    for (int run = 0; run < 5; ++run) {
        form.SynMemo1->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
        ours.push_back(bestSeconds(1, [&] { form.SaveDocument(); }));
        safe.push_back(bestSeconds(1, [&] { plainSafeSave(root, "plain.bas", bytes); }));
        inPlace.push_back(bestSeconds(1, [&] { plainWriteInPlace(root + "in-place.bas", bytes); }));
    }
    const Spread save = spread(ours), plain = spread(safe), overwrite = spread(inPlace);
    std::printf("open_s=%.3f plain_read_s=%.3f (best of 3 each)\n", open, readPlain);
    std::printf("save_s=%.3f [%.3f-%.3f] plain_safe_save_s=%.3f [%.3f-%.3f] ratio=%.2f"
                " in_place_fsync_s=%.3f [%.3f-%.3f] ratio=%.2f\n",
                save.median, save.best, save.worst, plain.median, plain.best, plain.worst, save.median / plain.median,
                overwrite.median, overwrite.best, overwrite.worst, save.median / overwrite.median);
    return 0;
}
