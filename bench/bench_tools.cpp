// SPDX-License-Identifier: GPL-3.0-or-later
// A tool (cat) that prints a large file. Collecting its output, against reading the same
// pipe with plain read() into one reused buffer; and the whole run to the output pane
// drawn, against a bare read-only QsciScintilla (undo off, notifications masked) that
// takes the same pipe block by block with the same line-end conversion.
//   bench_tools collect FILE [RUNS]           collection times, best of RUNS (5) each, alternating
//   bench_tools whole ours|bare|bare-nostyles FILE
//                                             one whole run in a fresh process: its time and the
//                                             growth of its peak memory
#include "editor/output_pane.h"
#include "main_window/unit1.h"
#include "tools/tool_output.h"
#include "tools/tool_process.h"

#include "bench_support.h"
#include "bench_timing.h"

#include <QApplication>
#include <Qsci/qsciscintilla.h>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Starts cat on the file with its standard output on a pipe; returns the pipe's end.
int startCat(const std::string& file, pid_t& child)
{
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        std::abort();
    child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], 1);
        ::execl("/bin/cat", "cat", file.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    return pipeEnds[0];
}

// The plain way to take a tool's output: read() into one buffer, reused, until the end.
std::size_t plainDrain(const std::string& file, char* buffer, std::size_t capacity)
{
    pid_t child = -1;
    const int fd = startCat(file, child);
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer, capacity)) != 0;) {
        if (got > 0)
            total += static_cast<std::size_t>(got);
        else if (errno != EINTR)
            break;
    }
    ::close(fd);
    ::waitpid(child, nullptr, 0);
    return total;
}

int collect(const std::string& file, int runs)
{
    constexpr std::size_t Capacity = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[Capacity]);
    double plainBest = 1e9, oursBest = 1e9;
    std::size_t plainBytes = 0, collected = 0;
    for (int run = 0; run < runs; ++run) {
        plainBest = std::min(plainBest, bestSeconds(1, [&] { plainBytes = plainDrain(file, buffer.get(), Capacity); }));
        oursBest = std::min(oursBest,
                            bestSeconds(1, [&] { collected = ToolProcess({"/bin/cat", {file}, "cat"}).takeOutput().size(); }));
    }
    if (plainBytes != collected)
        std::fprintf(stderr, "the two sides read %zu and %zu bytes\n", plainBytes, collected);
    std::printf("collect_s=%.3f plain_read_s=%.3f ratio=%.2f bytes=%zu runs=%d\n", oursBest, plainBest,
                oursBest / plainBest, collected, runs);
    return 0;
}

// Line ends made CR LF block by block, as a plain program would: a CR at a block's end
// waits for the next block's first byte; the end of output closes an open line.
class StreamingLineEnds {
public:
    // Converts `block` into `out` (cleared first).
    void convert(const char* data, std::size_t size, std::string& out)
    {
        out.clear();
        const char* p = data;
        const char* const end = data + size;
        if (pendingCarriageReturn_ && p < end) {
            if (*p == '\n')
                ++p;
            pendingCarriageReturn_ = false;
        }
        while (p < end) {
            const char* stop = p;
            while (stop < end && *stop != '\n' && *stop != '\r') {
                const void* lf = std::memchr(stop, '\n', static_cast<std::size_t>(end - stop));
                const char* next = lf ? static_cast<const char*>(lf) : end;
                const void* cr = std::memchr(stop, '\r', static_cast<std::size_t>(next - stop));
                stop = cr ? static_cast<const char*>(cr) : next;
            }
            out.append(p, stop);
            if (stop == end) {
                open_ = stop > p || open_;
                break;
            }
            out += "\r\n";
            open_ = false;
            p = stop + 1;
            if (*stop == '\r') {
                if (p == end)
                    pendingCarriageReturn_ = true;
                else if (*p == '\n')
                    ++p;
            }
        }
    }
    bool lineOpen() const { return open_; }

private:
    bool pendingCarriageReturn_ = false;
    bool open_ = false;
};

// The size of the file's text with its line ends made CR LF, read block by block.
std::size_t convertedSize(const std::string& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    constexpr std::size_t Capacity = 1 << 20;
    const std::unique_ptr<char[]> buffer(new char[Capacity]);
    StreamingLineEnds lineEnds;
    std::string converted;
    std::size_t total = 0;
    for (ssize_t got; (got = ::read(fd, buffer.get(), Capacity)) > 0;) {
        lineEnds.convert(buffer.get(), static_cast<std::size_t>(got), converted);
        total += converted.size();
    }
    ::close(fd);
    return total + (lineEnds.lineOpen() ? 2 : 0);
}

int whole(bool ours, bool styles, const std::string& file, int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir world;
    const std::string root = world.path().toStdString() + "/";
    qputenv("HOME", QByteArray::fromStdString(root));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(root + "config"));
    std::ofstream(root + "keywords.txt") << "PRINT\n";
    std::ofstream(root + "run.bas") << "PRINT\n";
    QApplication application(argc, argv);

    struct stat status {};
    ::stat(file.c_str(), &status);
    const double outputMiB = static_cast<double>(status.st_size) / (1 << 20);
    if (ours) {
        TForm1 form(StartupEnvironment{root + "tembrabasic-editor", {}});
        form.show();
        QApplication::processEvents();
        // The interpreter prints the output file, as cat does for the peer.
        const std::string interpreter = root + "print-output.sh";
        std::ofstream(interpreter) << "#!/bin/sh\nexec cat '" << file << "'\n";
        ::chmod(interpreter.c_str(), 0755);
        form.setToolPath(TForm1::Tool::Interpreter, interpreter);
        openThroughDialog(form, root + "run.bas");
        QApplication::processEvents();
        const double before = residentMiB();
        const double seconds = bestSeconds(1, [&] {
            ui(form).menuRunApp->trigger();
            // A run longer than a moment is finished from the event loop.
            while (form.toolRunning())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            ui(form).Memo1->viewport()->repaint();
        });
        std::printf("whole_s=%.3f peak_growth_MiB=%.0f output_MiB=%.0f memory_ratio=%.2f\n", seconds, peakMiB() - before,
                    outputMiB, (peakMiB() - before) / outputMiB);
    } else {
        QsciScintilla bare;
        if (!styles) {
            // A document that keeps no style byte per character: a pane that is never
            // coloured needs none.
            void* document = reinterpret_cast<void*>(
                bare.SendScintilla(QsciScintillaBase::SCI_CREATEDOCUMENT, 0UL, long(QsciScintillaBase::SC_DOCUMENTOPTION_STYLES_NONE)));
            bare.SendScintilla(QsciScintillaBase::SCI_SETDOCPOINTER, 0UL, document);
            bare.SendScintilla(QsciScintillaBase::SCI_RELEASEDOCUMENT, 0UL, document);
        }
        bare.SendScintilla(QsciScintillaBase::SCI_SETCODEPAGE, QsciScintillaBase::SC_CP_UTF8);
        bare.SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
        bare.SendScintilla(QsciScintillaBase::SCI_SETMODEVENTMASK, 0UL);
        bare.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1UL);
        bare.resize(800, 200);
        bare.show();
        QApplication::processEvents();
        // Told the size to expect: more than a tool's pipe could tell it, so that its
        // text is never moved while it grows.
        const std::size_t expected = convertedSize(file);
        const double before = residentMiB();
        const double seconds = bestSeconds(1, [&] {
            bare.SendScintilla(QsciScintillaBase::SCI_ALLOCATE, static_cast<unsigned long>(expected + 1));
            constexpr std::size_t Capacity = 1 << 20;
            const std::unique_ptr<char[]> buffer(new char[Capacity]);
            std::string converted;
            StreamingLineEnds lineEnds;
            pid_t child = -1;
            const int fd = startCat(file, child);
            bare.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 0UL);
            for (ssize_t got; (got = ::read(fd, buffer.get(), Capacity)) != 0;) {
                if (got < 0) {
                    if (errno == EINTR)
                        continue;
                    break;
                }
                lineEnds.convert(buffer.get(), static_cast<std::size_t>(got), converted);
                bare.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, converted.size(), converted.data());
            }
            if (lineEnds.lineOpen())
                bare.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, 2UL, "\r\n");
            bare.SendScintilla(QsciScintillaBase::SCI_SETREADONLY, 1UL);
            ::close(fd);
            ::waitpid(child, nullptr, 0);
            bare.viewport()->repaint();
        });
        const double growth = peakMiB() - before;
        if (static_cast<std::size_t>(bare.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) != expected)
            std::fprintf(stderr, "the bare pane holds %ld bytes, not %zu\n",
                         static_cast<long>(bare.SendScintilla(QsciScintillaBase::SCI_GETLENGTH)), expected);
        std::printf("whole_s=%.3f peak_growth_MiB=%.0f output_MiB=%.0f memory_ratio=%.2f\n", seconds, growth, outputMiB,
                    growth / outputMiB);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "collect" && (argc == 3 || argc == 4))
        return collect(argv[2], argc == 4 ? std::atoi(argv[3]) : 5);
    if (mode == "whole" && argc == 4) {
        const std::string who = argv[2];
        return whole(who == "ours", who != "bare-nostyles", argv[3], argc, argv);
    }
    std::fprintf(stderr, "usage: %s collect FILE [RUNS] | whole ours|bare|bare-nostyles FILE\n", argv[0]);
    return 2;
}
