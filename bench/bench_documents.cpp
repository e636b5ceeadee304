// SPDX-License-Identifier: GPL-3.0-or-later
// Open and Save through the main window's commands against plain file reading and
// writing (with fsync) of the same bytes, in the same run.
//   bench_documents FILE KEYWORDS
// Runs in a temporary program directory and home of its own.
#include "editor/source_editor.h"
#include "main_window/unit1.h"

#include "bench_timing.h"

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

void plainWrite(const std::string& path, const std::string& bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0)
            break;
        done += static_cast<std::size_t>(wrote);
    }
    ::fsync(fd);
    ::close(fd);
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
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir world;
    const std::string root = world.path().toStdString() + "/";
    qputenv("HOME", QByteArray::fromStdString(root));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "config"));
    std::ifstream keywords(argv[2], std::ios::binary);
    std::ofstream(root + "keywords.txt", std::ios::binary) << keywords.rdbuf();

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

    const std::string bytes = plainRead(source);
    const std::string plainCopy = root + "plain.bas";
    const std::string saved = root + "saved.bas";
    const double writePlain = bestSeconds(3, [&] { plainWrite(plainCopy, bytes); });
    form.State.CurrentFile = saved;
    const double save = bestSeconds(3, [&] {
        form.SynMemo1->SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "x");
        form.SaveDocument();
    });
    std::printf("open_s=%.3f plain_read_s=%.3f save_s=%.3f plain_write_fsync_s=%.3f\n", open, readPlain, save, writePlain);
    return 0;
}
