// SPDX-License-Identifier: GPL-3.0-or-later
// External tools: command lines, output text, running a script, making an executable,
// stopping a run, and the paths window. The tools are small shell scripts written by
// the tests; the end-to-end run uses Debian's yabasic.
#include "app/editor_windows.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "paths_window/unit2.h"
#include "sandbox.h"

#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/gui/stop_box.h"
#include "tools/command_lines.h"
#include "tools/tool_output.h"
#include "tools/tool_process.h"

#include <QAccessible>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stand-in tool: records its arguments (one per line, in brackets) and its current
// directory beside itself, writes the file "stderr" beside it to standard error and
// "stdout" to standard output, then runs `extra`.
const char RecordingTool[] = R"(#!/bin/sh
here=$(dirname "$0")
for a in "$@"; do printf '[%s]\n' "$a"; done > "$here/args"
pwd > "$here/cwd"
[ -f "$here/stderr" ] && cat "$here/stderr" >&2
[ -f "$here/stdout" ] && cat "$here/stdout"
)";

bool processIsGone(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidField, name, state;
    if (!(stat >> pidField >> name >> state))
        return true;
    return state == "Z" || state == "X"; // ended, waiting for its parent to reap it
}

QString errorText(const std::string& message)
{
    return displayText(errorBoxText(message));
}

} // namespace

class TestTools : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;

    void start()
    {
        windows_.reset();
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment());
    }
    TForm1& form() { return *windows_->form1; }
    TForm2& paths() { return *windows_->form2; }
    SourceEditor& editor() { return *ui(*windows_->form1).SynMemo1; }
    std::string memo() { return ui(form()).Memo1->textBytes(); }

    // Writes an executable script below the sandbox's root.
    std::string writeTool(const std::string& relativePath, const std::string& body = RecordingTool)
    {
        const std::string path = sandbox_->writeFile(relativePath, QByteArray::fromStdString(body));
        ::chmod(path.c_str(), 0755);
        return path;
    }
    std::string besideTool(const std::string& tool, const std::string& name)
    {
        return readFileBytes(directoryPart(tool) + name);
    }
    // A saved document, opened as the current one.
    std::string openSavedDocument(const std::string& relativePath, const std::string& text)
    {
        const std::string path = sandbox_->writeFile(relativePath, QByteArray::fromStdString(text));
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(path));
        ui(form()).menuLoad->trigger();
        if (!answerer.unexpected.isEmpty() || ui(form()).currentFile() != path)
            qFatal("the document %s did not open", path.c_str());
        return path;
    }
    void pressF5(Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&editor(), Qt::Key_F5, modifiers); }
    void pressF7() { QTest::keyClick(&editor(), Qt::Key_F7); }

private slots:
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    void outputText_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a LF b") << QByteArray("a\nb") << QByteArray("a\r\nb\r\n");
        QTest::newRow("a CR LF CR LF") << QByteArray("a\r\n\r\n") << QByteArray("a\r\n\r\n");
        QTest::newRow("LF CR") << QByteArray("\n\r") << QByteArray("\r\n\r\n");
        QTest::newRow("x CR CR LF y") << QByteArray("x\r\r\ny") << QByteArray("x\r\n\r\ny\r\n");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("lone CR") << QByteArray("\r") << QByteArray("\r\n");
        QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd\r\r\n\n") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\n\r\n");
        QTest::newRow("other bytes kept") << QByteArray("\0\xff\t\x1a", 4) << QByteArray("\0\xff\t\x1a\r\n", 6);
    }
    void outputText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, text);
        const std::string whole = bytes.toStdString();
        QCOMPARE(QByteArray::fromStdString(toolOutputText(whole)), text);
        // Cut into pieces anywhere, as collected output is.
        for (std::size_t cut = 0; cut <= whole.size(); ++cut) {
            const std::string_view all(whole);
            const std::vector<std::string_view> pieces{all.substr(0, cut), all.substr(cut)};
            QCOMPARE(QByteArray::fromStdString(toolOutputText(pieces)), text);
        }
    }

    void commandLines()
    {
        const ToolCommand script = scriptCommand("/opt/my tools/vornicbasic.exe", "/w/a \"b\".bas");
        QCOMPARE(script.program, std::string("/opt/my tools/vornicbasic.exe"));
        QCOMPARE(script.arguments, std::vector<std::string>{"/w/a \"b\".bas"});
        QCOMPARE(script.commandLine, std::string("/opt/my tools/vornicbasic.exe \"/w/a \"b\".bas\""));
        QCOMPARE(scriptCommand("", "d.bas").commandLine, std::string(" \"d.bas\""));

        const ToolCommand binder = binderCommand("/t/binder.exe", "", "/w/demo.bas", "/w/demo.exe");
        QCOMPARE(binder.arguments, (std::vector<std::string>{"", "/w/demo.bas", "/w/demo.exe"}));
        QCOMPARE(binder.commandLine, std::string("/t/binder.exe \"\" \"/w/demo.bas\" \"/w/demo.exe\""));

        const std::pair<std::string, std::string> outputs[] = {
            {"/w/demo.bas", "/w/demo.exe"}, {"/w/demo.basic", "/w/demo.b.exe"}, {"/w/demo", "/w/.exe"},
            {"abc", ".exe"}, {"", ".exe"}, {"/w/d\xC3\xA9mo", "/w/.exe"}, {"/w/x\xE2\x82\xAC.bas", "/w/x\xE2\x82\xAC.exe"},
        };
        for (const auto& [document, executable] : outputs)
            QCOMPARE(executablePath(document), executable);
    }

    void processCollectsBothOutputs()
    {
        Sandbox sandbox;
        // Far more than a pipe holds, on both outputs at once, and reading standard input.
        const ToolCommand command{"/bin/sh",
                                  {"-c", "read x; echo \"in:$x\"; head -c 3000000 /dev/zero | tr '\\0' e >&2; "
                                         "head -c 3000000 /dev/zero | tr '\\0' o"},
                                  "sh"};
        ToolProcess process(command);
        const OutputBlocks blocks = process.takeOutput();
        QVERIFY(blocks.pieces().size() > 1); // more than one block
        std::string output;
        for (std::string_view piece : blocks.pieces())
            output += piece;
        QCOMPARE(output.size(), std::size_t(4 + 3000000));
        QVERIFY(output.starts_with("in:\noooo"));
        QVERIFY(output.find('e') == std::string::npos);
        std::string errors;
        const OutputBlocks errorBlocks = process.takeErrors();
        for (std::string_view piece : errorBlocks.pieces())
            errors += piece;
        QCOMPARE(errors, std::string(3000000, 'e'));
        QCOMPARE(ToolProcess::endingText(process.ending()), std::string());

        // How runs end, in words.
        const auto endingOf = [](const std::string& script) {
            ToolProcess run({"/bin/sh", {"-c", script}, "sh"});
            return ToolProcess::endingText(run.ending());
        };
        QCOMPARE(endingOf("exit 3"), std::string("exited with code 3"));
        QCOMPARE(endingOf("kill -SEGV $$"), std::string("ended by signal 11 (Segmentation fault)"));

        // Only the three standard files reach the tool.
        const int opened = ::open("/dev/null", O_RDONLY);
        const int leaked = ::fcntl(opened, F_DUPFD, 100); // inheritable on purpose
        ::close(opened);
        const std::string files = toolOutputText(
            ToolProcess({"/bin/sh", {"-c", "cd /proc/$$/fd && echo *"}, "sh"}).takeOutput().pieces());
        ::close(leaked);
        QCOMPARE(files, std::string("0 1 2 3\r\n")); // 3: the directory the shell lists

        try {
            ToolProcess missing(ToolCommand{sandbox.root() + "none", {"x"}, "the line"});
            QFAIL("started a missing program");
        } catch (const Failure& failure) {
            QCOMPARE(std::string(failure.what()), std::string("Failed to execute the line : 2"));
        }
    }

    // Blocks converted while they are given back give the text that converting the
    // whole output at once gives, also where a CR LF is split between two pieces.
    void convertsCollectedBlocksAsTheyGo()
    {
        Sandbox sandbox;
        std::string bytes(20 << 20, 'a');
        std::mt19937 random(7);
        for (char& byte : bytes) {
            const unsigned pick = random() % 16;
            byte = pick == 0 ? '\r' : pick == 1 ? '\n' : char('a' + pick);
        }
        // A CR LF across each place where blocks or pieces meet (64 KiB, then blocks of
        // 2, 4, 8 MiB..., taken in pieces of up to 8 MiB), and one at the very end.
        for (std::size_t at : {std::size_t(65536), std::size_t(65536 + (2 << 20)), std::size_t(65536 + (6 << 20)),
                               std::size_t(65536 + (14 << 20))}) {
            bytes[at - 1] = '\r';
            bytes[at] = '\n';
        }
        bytes.back() = '\r';
        const std::string file = sandbox.writeFile("output.bin", QByteArray::fromStdString(bytes));
        OutputBlocks blocks = ToolProcess({"/bin/cat", {file}, "cat"}).takeOutput();
        QVERIFY(blocks.pieces().size() >= 4);
        const std::string converted = toolOutputText(std::move(blocks));
        QCOMPARE(blocks.size(), std::size_t(0));
        QVERIFY(converted == toolOutputText(std::string_view(bytes)));
        QVERIFY(converted.ends_with("\r\n") && !converted.ends_with("\r\n\r\n"));
    }

    void runScriptRunsTheInterpreter()
    {
        start();
        const std::string tool = writeTool("program/tools dir/vornicbasic.exe");
        sandbox_->writeFile("program/tools dir/stdout", "a\nb");
        form().setToolPath(TForm1::Tool::Interpreter, tool);
        const std::string document = openSavedDocument("home/my work/demo.bas", "10 PRINT 1\n");
        const std::string workingDir = form().state().WorkingDir;

        pressF5();
        QCOMPARE(besideTool(tool, "args"), "[" + document + "]\n");
        QCOMPARE(besideTool(tool, "cwd"), sandbox_->programDir() + "tools dir\n");
        QCOMPARE(currentDirectory(), sandbox_->programDir() + "tools dir/");
        QCOMPARE(form().state().WorkingDir, workingDir);
        QCOMPARE(form().state().LastToolOutput, std::string("a\r\nb\r\n"));
        QCOMPARE(memo(), std::string("a\r\nb\r\n"));
        // Told beside the status line too, as a notification a screen reader speaks.
        auto* notice = form().findChild<QLabel*>(QStringLiteral("notice"));
        QVERIFY(notice && notice->isVisibleTo(&form()));
        QCOMPARE(notice->text(), QStringLiteral("vornicbasic.exe ended: 2 lines of output"));
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(notice);
        QCOMPARE(spoken->role(), QAccessible::Notification);
        QCOMPARE(spoken->text(QAccessible::Name), notice->text());

        // Every way to run appends.
        sandbox_->writeFile("program/tools dir/stdout", "c\r\n");
        pressF5(Qt::ShiftModifier);
        pressF5(Qt::ControlModifier | Qt::AltModifier);
        QVERIFY(ui(form()).menuRunApp->isEnabled() && ui(form()).speedRunApp->isEnabled());
        ui(form()).menuRunApp->trigger();
        ui(form()).speedRunApp->click();
        QCOMPARE(memo(), std::string("a\r\nb\r\nc\r\nc\r\nc\r\nc\r\n"));
        QVERIFY(!editor().isModified()); // F5 typed nothing

        // Standard error after the output, as lines of its own, drawn apart from it; the
        // last output is the standard output alone.
        ui(form()).Memo1->clearText();
        sandbox_->writeFile("program/tools dir/stdout", "out");
        sandbox_->writeFile("program/tools dir/stderr", "err 1\nerr 2");
        pressF5();
        QCOMPARE(form().state().LastToolOutput, std::string("out\r\n"));
        QCOMPARE(memo(), std::string("out\r\nerr 1\r\nerr 2\r\n"));
        QCOMPARE(notice->text(), QStringLiteral("vornicbasic.exe ended: 1 line of output, 2 lines of errors"));
        QVERIFY(!ui(form()).Memo1->isDiagnosticAt(0));
        QVERIFY(ui(form()).Memo1->isDiagnosticAt(5));
        QVERIFY(ui(form()).Memo1->isDiagnosticAt(16));
        // On a light and a dark pane, the diagnostics' colour reads.
        for (const QColor background : {QColor(Qt::white), QColor(0x20, 0x20, 0x20)}) {
            ui(form()).Memo1->setPaper(background);
            const QColor colour = ui(form()).Memo1->diagnosticColour();
            QVERIFY2(std::abs(colour.lightnessF() - background.lightnessF()) > 0.3, qPrintable(colour.name()));
        }
        // Output only on standard error: the last output empty.
        ui(form()).Memo1->clearText();
        sandbox_->writeFile("program/tools dir/stdout", "");
        pressF5();
        QCOMPARE(form().state().LastToolOutput, std::string());
        QCOMPARE(memo(), std::string("err 1\r\nerr 2\r\n"));
        ::unlink((sandbox_->programDir() + "tools dir/stderr").c_str());

        // Several hundred kilobytes arrive whole, once.
        std::string big;
        for (int i = 0; big.size() < 400000; ++i)
            big += "line " + std::to_string(i) + "\n";
        sandbox_->writeFile("program/tools dir/stdout", QByteArray::fromStdString(big));
        ui(form()).Memo1->clearText();
        pressF5();
        QCOMPARE(memo(), toolOutputText(big));

        ui(form()).menuNew->trigger();
        QCOMPARE(memo(), std::string());
    }

    void runScriptSavesFirst()
    {
        start();
        const std::string tool = writeTool("program/vornicbasic", "#!/bin/sh\ncat \"$1\"\n");
        form().setToolPath(TForm1::Tool::Interpreter, tool);
        const std::string document = openSavedDocument("home/demo.bas", "old\n");
        editor().selectAll();
        QTest::keyClicks(&editor(), "new text");
        QVERIFY(editor().isModified());
        pressF5();
        QVERIFY(!editor().isModified());
        QCOMPARE(readFileBytes(document), std::string("new text"));
        QCOMPARE(memo(), std::string("new text\r\n"));
    }

    void runScriptDoesNothingWithoutAFile()
    {
        start();
        const std::string tool = writeTool("program/tools/vornicbasic.exe");
        form().setToolPath(TForm1::Tool::Interpreter, tool);
        {
            ModalAnswerer answerer;
            // Untitled, even when modified.
            QTest::keyClicks(&editor(), "x");
            pressF5();
            pressF7();
            QVERIFY(answerer.seen.isEmpty());
        }
        // Named, not modified, but gone from the disk.
        editor().clearText();
        const std::string document = openSavedDocument("home/gone.bas", "1\n");
        const std::string workingDir = currentDirectory();
        ::unlink(document.c_str());
        {
            ModalAnswerer answerer;
            pressF5();
            QVERIFY(answerer.seen.isEmpty());
        }
        // A directory of that name.
        const std::string replaced = openSavedDocument("home/dir.bas", "1\n");
        ::unlink(replaced.c_str());
        sandbox_->makeDirectory("home/dir.bas");
        ModalAnswerer answerer;
        pressF5();
        QVERIFY(!isExistingFile(directoryPart(tool) + "args"));
        QCOMPARE(currentDirectory(), workingDir);
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(memo(), std::string());
    }

    void runFailures()
    {
        start();
        const std::string document = openSavedDocument("home/demo.bas", "1\n");
        // A run that worked, whose output the failures below leave as it is.
        form().setToolPath(TForm1::Tool::Interpreter, writeTool("tools/previous.sh", "#!/bin/sh\nprintf previous\n"));
        pressF5();
        QCOMPARE(form().state().LastToolOutput, std::string("previous\r\n"));
        QCOMPARE(memo(), std::string("previous\r\n"));
        const std::string startDir = currentDirectory();
        ModalAnswerer answerer;

        // The tool's directory has gone: nothing starts, nothing changes.
        form().setToolPath(TForm1::Tool::Interpreter, sandbox_->root() + "removed/vornicbasic.exe");
        answerer.pressButton(QMessageBox::Ok);
        pressF5();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().objectName, QStringLiteral("errorBox"));
        QCOMPARE(answerer.seen.back().text, errorText("Invalid filename"));
        QCOMPARE(currentDirectory(), startDir);

        // Tools that cannot be started: the command line and the system's error code.
        const std::string plain = sandbox_->writeFile("tools/plain.exe", "#!/bin/sh\necho x\n"); // not executable
        const std::string garbage = writeTool("tools/garbage.exe", "just text, no program\n");
        struct Case {
            std::string tool;
            std::string message;
        };
        const Case cases[] = {
            {plain, "Failed to execute " + plain + " \"" + document + "\" : 13"},
            {garbage, "Failed to execute " + garbage + " \"" + document + "\" : 8"},
        };
        for (const Case& failing : cases) {
            form().setToolPath(TForm1::Tool::Interpreter, failing.tool);
            answerer.pressButton(QMessageBox::Ok);
            pressF5();
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(answerer.seen.back().text, errorText(failing.message));
        }
        QCOMPARE(currentDirectory(), sandbox_->root() + "tools/"); // changed before the start failed

        // No tool chosen: said as an ordinary message, and nothing runs.
        form().setToolPath(TForm1::Tool::Interpreter, {});
        answerer.pressButton(QMessageBox::Ok);
        pressF5();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().objectName, QStringLiteral("informationBox"));
        QCOMPARE(answerer.seen.back().text, QStringLiteral("No BASIC interpreter is chosen. Choose one in Options > TembraBASIC paths."));
        form().setToolPath(TForm1::Tool::Binder, {});
        answerer.pressButton(QMessageBox::Ok);
        pressF7();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().text, QStringLiteral("No binder is chosen. Choose one in Options > TembraBASIC paths."));
        QCOMPARE(currentDirectory(), sandbox_->root() + "tools/");
        QCOMPARE(memo(), std::string("previous\r\n"));
        QCOMPARE(form().state().LastToolOutput, std::string("previous\r\n"));
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void makeExecutableRunsTheBinder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("withVexaBinder");
        QTest::newRow("demo.bas") << "demo.bas" << true;
        QTest::newRow("demo.basic, no second binder") << "demo.basic" << false;
        QTest::newRow("demo") << "demo" << true;
    }
    void makeExecutableRunsTheBinder()
    {
        QFETCH(QString, name);
        QFETCH(bool, withVexaBinder);
        start();
        const std::string binder = writeTool("program/my tools/binder.exe");
        sandbox_->writeFile("program/my tools/stdout", "bound\n");
        form().setToolPath(TForm1::Tool::Binder, binder);
        form().setToolPath(TForm1::Tool::VexaBinder, withVexaBinder ? sandbox_->programDir() + "my tools/vexabinder.exe" : "");
        const std::string document = openSavedDocument("home/" + name.toStdString(), "1\n");
        QTest::keyClicks(&editor(), "unsaved ");
        ui(form()).Memo1->appendBytes("earlier\r\n");

        pressF7();
        const std::string directory = sandbox_->homeDir();
        const std::string stem = name == "demo" ? "" : name.left(name.size() - 4).toStdString();
        QCOMPARE(besideTool(binder, "args"),
                 "[" + form().state().VexaBinderPath + "]\n[" + document + "]\n[" + directory + stem + ".exe]\n");
        QCOMPARE(currentDirectory(), sandbox_->programDir() + "my tools/");
        QCOMPARE(memo(), std::string("earlier\r\nbound\r\n"));
        QVERIFY(editor().isModified()); // never saved
        QCOMPARE(readFileBytes(document), std::string("1\n"));
        ui(form()).menuCompile->setEnabled(true);
        ui(form()).menuCompile->trigger();
        ui(form()).speedCompile->setEnabled(true);
        ui(form()).speedCompile->click();
        QCOMPARE(memo(), std::string("earlier\r\nbound\r\nbound\r\nbound\r\n"));
    }

    void stopEndsARunThatNeverEnds()
    {
        start();
        const std::string tool = writeTool("program/vornicbasic.exe", R"(#!/bin/sh
echo before
sleep 1000 &
echo $! > "$(dirname "$0")/child"
wait
echo never
)");
        form().setToolPath(TForm1::Tool::Interpreter, tool);
        openSavedDocument("home/loop.bas", "1 GOTO 1\n");
        form().show();
        ModalAnswerer answerer;
        QString message;
        bool modal = false;
        answerer.then([&](QWidget* w) {
            auto* box = qobject_cast<StopBox*>(w);
            QVERIFY(box);
            modal = box->isModal();
            message = box->message->text();
            box->stopButton->click();
        });
        QElapsedTimer timer;
        timer.start();
        pressF5();
        // Nothing waits for the run: the key has been handled, the box is up and the
        // run goes on until Stop.
        QVERIFY(form().toolRunning());
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(timer.elapsed() >= 500);
        QVERIFY(modal);
        QCOMPARE(message, QStringLiteral("Running vornicbasic.exe ..."));
        QTRY_VERIFY(!form().toolRunning());
        QCOMPARE(memo(), std::string("before\r\nvornicbasic.exe was stopped\r\n"));
        const pid_t child = std::stoi(besideTool(tool, "child"));
        QTRY_VERIFY(processIsGone(child));
        QVERIFY(answerer.unexpected.isEmpty());

        // A run that ends by itself while the box is up closes the box.
        const std::string slow = writeTool("program/slow.exe", "#!/bin/sh\nsleep 1\necho done\n");
        form().setToolPath(TForm1::Tool::Interpreter, slow);
        answerer.then([](QWidget*) {}); // left alone
        pressF5();
        QVERIFY(answerer.waitUntilAnswered());
        QTRY_VERIFY_WITH_TIMEOUT(!form().toolRunning(), 5000);
        QVERIFY(!form().findChild<StopBox*>() || !form().findChild<StopBox*>()->isVisible());
        QCOMPARE(memo(), std::string("before\r\nvornicbasic.exe was stopped\r\ndone\r\n"));
        QCOMPARE(answerer.seen.size(), 2);
        QVERIFY(!answerer.seen.back().title.isEmpty());
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void stopEndsARunWhoseDaemonHoldsTheOutput()
    {
        // The tool starts a daemon that leaves its process group and keeps standard
        // output open, then ends. The run is not over while the output is open, so the
        // box stays up; Stop ends it at once with what was printed, and ends the daemon.
        start();
        const std::string tool = writeTool("program/vornicbasic.exe", R"sh(#!/bin/sh
echo before
setsid sh -c 'echo $$ > "$0/daemon"; exec sleep 40' "$(dirname "$0")" &
while [ ! -s "$(dirname "$0")/daemon" ]; do sleep 0.01; done
)sh");
        form().setToolPath(TForm1::Tool::Interpreter, tool);
        openSavedDocument("home/daemon.bas", "1\n");
        form().show();
        ModalAnswerer answerer;
        QElapsedTimer sinceStop;
        answerer.then([&](QWidget* w) {
            auto* box = qobject_cast<StopBox*>(w);
            QVERIFY(box);
            // The tool itself has ended by now; the box stays while the daemon holds on.
            QTest::qWait(300);
            QVERIFY(box->isVisible());
            sinceStop.start();
            box->stopButton->click();
        });
        pressF5();
        QVERIFY(answerer.waitUntilAnswered());
        QTRY_VERIFY(!form().toolRunning());
        const qint64 stopToEnd = sinceStop.elapsed();
        QVERIFY(answerer.unexpected.isEmpty());
        // Stop ended the daemon too, though it left the tool's group and session.
        const pid_t daemon = std::stoi(besideTool(tool, "daemon"));
        const auto ended = [daemon] {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(daemon));
            if (!stat.open(QIODevice::ReadOnly))
                return true;
            const QByteArray fields = stat.readAll();
            const char state = fields.mid(fields.lastIndexOf(')') + 2, 1).at(0);
            return state == 'Z' || state == 'X';
        };
        QTRY_VERIFY_WITH_TIMEOUT(ended(), 5000);
        QVERIFY2(stopToEnd < 500, std::to_string(stopToEnd).c_str());
        QCOMPARE(memo(), std::string("before\r\nvornicbasic.exe was stopped\r\n"));
        QCOMPARE(form().state().LastToolOutput, std::string("before\r\n"));
    }

    void endToEndWithYabasic()
    {
        if (!isExistingFile("/usr/bin/yabasic"))
            QSKIP("yabasic is not installed (scripts/install-dependencies.sh installs it)");
        start();
        const std::string document = openSavedDocument("home/hello.bas", "print \"Hello from BASIC\"\n"
                                                                    "for i = 1 to 3\n"
                                                                    "  print i * i\n"
                                                                    "next i\n");
        // Chosen in the paths window, as a user would.
        paths().show();
        ModalAnswerer answerer;
        answerer.then([](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QStringLiteral("/usr/bin/yabasic")); });
        paths().btnPath->click();
        QVERIFY(answerer.waitUntilAnswered());
        paths().btnBack->click();
        QVERIFY(ui(form()).menuRunApp->isEnabled());
        pressF5();
        QCOMPARE(memo(), std::string("Hello from BASIC\r\n1\r\n4\r\n9\r\n"));
        QCOMPARE(ui(form()).currentFile(), document);
        QVERIFY(!ui(form()).Memo1->isDiagnosticAt(0));

        // A script with a syntax error: what yabasic says, and that it failed, drawn
        // apart from the output.
        ui(form()).Memo1->clearText();
        editor().selectAll();
        QTest::keyClicks(&editor(), "for i = 1 to");
        QTest::keyClick(&editor(), Qt::Key_Return);
        pressF5();
        const std::string shown = memo();
        QVERIFY2(shown.find("syntax error") != std::string::npos, shown.c_str());
        QVERIFY2(shown.ends_with("\r\nyabasic exited with code 1\r\n"), shown.c_str());
        QVERIFY(shown.find('\n') == shown.find("\r\n") + 1); // CR LF lines
        QVERIFY(ui(form()).Memo1->isDiagnosticAt(0));
        QVERIFY(ui(form()).Memo1->isDiagnosticAt(static_cast<long>(shown.size()) - 3));
        QCOMPARE(form().state().LastToolOutput, std::string());
    }

    void pathsWindowShowsFoundTools()
    {
        windows_.reset();
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        const std::string interpreter = writeTool("program/vornicbasic.exe");
        const std::string vexa = writeTool("program/vexabinder");
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment());
        QCOMPARE(paths().windowTitle(), QStringLiteral("Options"));
        for (QWidget* control : paths().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));

        ModalAnswerer answerer;
        QString first, second, third;
        QWidget* focused = nullptr;
        answerer.then([&](QWidget* w) {
            first = paths().Edit1->text();
            second = paths().Edit2->text();
            third = paths().Edit3->text();
            focused = w->focusWidget();
            paths().Edit1->setText(QStringLiteral("/typed"));
            w->close(); // the close box takes nothing over
        });
        ui(form()).menuOptions->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(first, QString::fromStdString(interpreter));
        QCOMPARE(second, QString()); // binder not found
        QCOMPARE(third, QString::fromStdString(vexa));
        QCOMPARE(focused, paths().Edit1);
        QCOMPARE(form().state().InterpreterPath, interpreter);
        QVERIFY(!ui(form()).speedCompile->isEnabled());

        // The tab order.
        QList<QWidget*> order{paths().Edit1};
        for (QWidget* next = paths().Edit1->nextInFocusChain(); order.size() < 7; next = next->nextInFocusChain()) {
            if (next->focusPolicy() & Qt::TabFocus)
                order << next;
        }
        QCOMPARE(order, (QList<QWidget*>{paths().Edit1, paths().btnPath, paths().btnBack, paths().Edit2, paths().btnMakeexe,
                                         paths().Edit3, paths().btnBinder}));
    }

    void pathsWindowDone()
    {
        start(); // no tools beside the program
        paths().show();
        const std::string startDir = currentDirectory();

        // Typed text is not taken over while no interpreter is known, and the window
        // says so before it closes. Return in a field presses Done.
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        paths().Edit1->setText(QStringLiteral("/typed/interpreter"));
        QTest::keyClick(paths().Edit1, Qt::Key_Return);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().text,
                 QStringLiteral("The interpreter path typed here was not taken: a typed path counts only once the "
                                "interpreter has been chosen with the \"...\" button."));
        QVERIFY(!paths().isVisible());
        QCOMPARE(form().state().InterpreterPath, std::string());
        QVERIFY(!ui(form()).speedRunApp->isEnabled());

        // Cancelling the dialog while none is known: no directory change, the field emptied.
        paths().show();
        answerer.chooseFile(QString());
        paths().btnPath->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().title, QStringLiteral("Select compiler"));
        QCOMPARE(paths().Edit1->text(), QString());
        QCOMPARE(currentDirectory(), startDir);

        // A chosen interpreter counts at once; Done enables Run only with a document name.
        const std::string interpreter = writeTool("tools/vornicbasic.exe");
        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(interpreter)); });
        paths().btnPath->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(form().state().InterpreterPath, interpreter);
        QCOMPARE(currentDirectory(), sandbox_->root() + "tools/");
        QCOMPARE(paths().Edit1->text(), QString::fromStdString(interpreter));
        paths().btnBack->click();
        QVERIFY(!ui(form()).speedRunApp->isEnabled());
        // A path typed while the document is untitled is not taken either.
        paths().show();
        paths().Edit1->setText(QStringLiteral("/typed/interpreter"));
        answerer.pressButton(QMessageBox::Ok);
        QTest::keyClick(paths().btnBack, Qt::Key_Return);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.seen.back().text.contains(QStringLiteral("counts only while the document has a name")));
        QCOMPARE(form().state().InterpreterPath, interpreter);

        // Cancelling while one is known: its directory made current, the field shows it again.
        QDir::setCurrent(QString::fromStdString(startDir));
        paths().show();
        paths().Edit1->setText(QStringLiteral("typed"));
        answerer.chooseFile(QString());
        paths().btnPath->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(currentDirectory(), sandbox_->root() + "tools/");
        QCOMPARE(paths().Edit1->text(), QString::fromStdString(interpreter));

        // The binders through the shared dialog; the second binder's field is never taken over.
        const std::string binder = writeTool("tools/binder.exe");
        const std::string vexa = writeTool("tools/vexabinder.exe");
        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(binder)); });
        paths().btnMakeexe->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().objectName, QStringLiteral("ExeDialog"));
        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(vexa)); });
        paths().btnBinder->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().objectName, QStringLiteral("ExeDialog"));
        QCOMPARE(form().state().BinderPath, binder);
        QCOMPARE(form().state().VexaBinderPath, vexa);

        // With a document named and Run and Make off (no tools beside the program), the
        // paths chosen with "..." count at once, and Done enables both commands and takes
        // over the typed paths.
        const std::string document = sandbox_->writeFile("home/demo.bas", "1\n");
        const auto restartWithDocumentAndTools = [&] {
            windows_ = std::make_unique<EditorWindows>(sandbox_->environment({document}));
            QVERIFY(!ui(form()).speedRunApp->isEnabled() && !ui(form()).speedCompile->isEnabled());
            paths().show();
            for (auto [button, tool] : {std::pair{paths().btnPath, interpreter}, std::pair{paths().btnMakeexe, binder}}) {
                answerer.then([tool = tool](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(tool)); });
                button->click();
                QVERIFY(answerer.waitUntilAnswered());
            }
            QVERIFY(!ui(form()).speedRunApp->isEnabled() && !ui(form()).speedCompile->isEnabled());
        };
        restartWithDocumentAndTools();
        paths().Edit1->setText(QStringLiteral("/typed/interpreter"));
        paths().Edit2->setText(QStringLiteral("/typed/binder"));
        paths().Edit3->setText(QStringLiteral("/typed/vexabinder"));
        answerer.pressButton(QMessageBox::Ok);
        paths().btnBack->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().text, QStringLiteral("The second binder path typed here was not taken: only a second "
                                                           "binder chosen with the \"...\" button beside its field counts."));
        QVERIFY(!paths().isVisible());
        QCOMPARE(form().state().InterpreterPath, std::string("/typed/interpreter"));
        QCOMPARE(form().state().BinderPath, std::string("/typed/binder"));
        QCOMPARE(form().state().VexaBinderPath, std::string());
        QVERIFY(ui(form()).speedRunApp->isEnabled() && ui(form()).menuRunApp->isEnabled());
        QVERIFY(ui(form()).speedCompile->isEnabled() && ui(form()).menuCompile->isEnabled());

        // Done with an empty first field: Run enabled, the path emptied, and Make, which
        // then sees no interpreter, neither enabled nor its path taken over.
        restartWithDocumentAndTools();
        paths().Edit1->clear();
        paths().Edit2->setText(QStringLiteral("/not/taken"));
        answerer.pressButton(QMessageBox::Ok);
        paths().btnBack->click();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.seen.back().text.startsWith(QStringLiteral("The binder path typed here was not taken")));
        QCOMPARE(form().state().InterpreterPath, std::string());
        QVERIFY(ui(form()).speedRunApp->isEnabled());
        QVERIFY(!ui(form()).speedCompile->isEnabled());
        QCOMPARE(form().state().BinderPath, binder);
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void typedPathLeavesNoCompletionBehind()
    {
        // A path typed into the file dialog and confirmed at once: the dialog's completion
        // list, still waiting for the folder to be read, must not appear after the dialog
        // closed (outside any window, taking every key); the focus goes back to the button.
        start();
        const std::string interpreter = writeTool("tools/vornicbasic.exe");
        writeTool("tools/vornicbasic-two.exe");
        paths().show();
        paths().btnPath->setFocus();
        ModalAnswerer answerer;
        answerer.then([&](QWidget* w) {
            // Typed; confirmed while the list of what the folder holds is on show.
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")),
                             QString::fromStdString(sandbox_->root() + "tools/vornic"));
            QTRY_VERIFY(QApplication::activePopupWidget());
            acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(interpreter));
        });
        QTest::keyClick(paths().btnPath, Qt::Key_Space);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(form().state().InterpreterPath, interpreter);
        // The folder is read in the background: the list would come once it is.
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 1500) {
            QTest::qWait(20);
            QVERIFY2(!QApplication::activePopupWidget(), "a pop-up is open after the file dialog closed");
        }
        for (QWidget* widget : QApplication::topLevelWidgets())
            QVERIFY2(!widget->isVisible() || widget->windowType() != Qt::Popup, qPrintable(widget->metaObject()->className()));
        QCOMPARE(paths().focusWidget(), paths().btnPath);
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void pathsWindowReportsAVanishedDirectory()
    {
        start();
        form().setToolPath(TForm1::Tool::Interpreter, sandbox_->root() + "gone/vornicbasic.exe");
        paths().show();
        paths().Edit1->setText(QStringLiteral("typed"));
        ModalAnswerer answerer;
        answerer.chooseFile(QString());
        answerer.pressButton(QMessageBox::Ok);
        paths().btnPath->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().text, errorText("Invalid filename"));
        QCOMPARE(paths().Edit1->text(), QStringLiteral("typed")); // not rewritten
    }
};

QTEST_MAIN(TestTools)
#include "test_tools.moc"
