// SPDX-License-Identifier: GPL-3.0-or-later
// A tool that prints a large file: collecting its output against cat draining the
// same bytes from a pipe, and the whole run (start to the output pane drawn) against
// the drain plus a bare read-only QsciScintilla taking in the same text.
//   bench_tools collect FILE           collection times, best of 3
//   bench_tools whole ours|bare FILE   one whole run in a fresh process, with its peak memory
#include "editor/output_pane.h"
#include "main_window/unit1.h"
#include "tools/tool_output.h"
#include "tools/tool_process.h"

#include "bench_timing.h"

#include <Qsci/qsciscintilla.h>
#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>

namespace {

// The resident memory now, in MiB.
double residentMiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double peakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int collect(const std::string& file)
{
    const ToolCommand drain{"/bin/sh", {"-c", "cat \"$0\" | cat > /dev/null", file}, "sh"};
    const double drainSeconds = bestSeconds(3, [&] { ToolProcess(drain).takeOutput(); });
    std::size_t collected = 0;
    const double collectSeconds = bestSeconds(3, [&] { collected = ToolProcess({"/bin/cat", {file}, "cat"}).takeOutput().size(); });
    std::printf("collect_s=%.3f cat_drain_s=%.3f ratio=%.2f bytes=%zu\n", collectSeconds, drainSeconds,
                collectSeconds / drainSeconds, collected);
    return 0;
}

int whole(bool ours, const std::string& file, int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir world;
    const std::string root = world.path().toStdString() + "/";
    qputenv("HOME", QByteArray::fromStdString(root));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "config"));
    std::ofstream(root + "keywords.txt") << "PRINT\n";
    std::ofstream(root + "run.bas") << "PRINT\n";
    QApplication application(argc, argv);

    const double outputMiB = static_cast<double>(fileBytes(file).size()) / (1 << 20);
    if (ours) {
        TForm1 form(StartupEnvironment{root + "tembrabasic-editor", {}});
        form.show();
        QApplication::processEvents();
        const double before = residentMiB();
        // The interpreter is cat, and the document the output file: Run prints it.
        form.State.InterpreterPath = "/bin/cat";
        form.State.CurrentFile = file;
        const double seconds = bestSeconds(1, [&] {
            form.RunScript();
            form.Memo1->viewport()->repaint();
        });
        std::printf("whole_s=%.3f peak_growth_MiB=%.0f output_MiB=%.0f memory_ratio=%.2f\n", seconds, peakMiB() - before,
                    outputMiB, (peakMiB() - before) / outputMiB);
    } else {
        QsciScintilla bare;
        bare.setReadOnly(true);
        bare.resize(800, 200);
        bare.show();
        QApplication::processEvents();
        const std::string text = toolOutputText(fileBytes(file));
        const double seconds = bestSeconds(1, [&] {
            bare.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 0UL);
            bare.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, text.size(), text.data());
            bare.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1UL);
            bare.viewport()->repaint();
        });
        std::printf("bare_append_s=%.3f\n", seconds);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "collect" && argc == 3)
        return collect(argv[2]);
    if (mode == "whole" && argc == 4)
        return whole(std::string(argv[2]) == "ours", argv[3], argc, argv);
    std::fprintf(stderr, "usage: %s collect FILE | whole ours|bare FILE\n", argv[0]);
    return 2;
}
