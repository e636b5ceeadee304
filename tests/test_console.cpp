// SPDX-License-Identifier: GPL-3.0-or-later
// Programs run in the console with Debian's yabasic, through the real window: a
// conversation through the input line, output as it comes, the end of the input, Stop,
// errors that lead to their line (also after F5), and a flood of output.
#include "app/editor_windows.h"
#include "document/document.h"
#include "tool_runs/console_input.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "tool_runs/console_run.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

constexpr const char* Yabasic = "/usr/bin/yabasic";

} // namespace

class TestConsole : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;
    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }
    OutputPane* pane() { return ui(form()).Memo1; }
    ConsoleInput* input() { return form().findChild<ConsoleInput*>(QStringLiteral("consoleInput")); }
    QWidget* inputRow() { return form().findChild<QWidget*>(QStringLiteral("consoleRow")); }
    QString state() { return form().findChild<QLabel*>(QStringLiteral("runState"))->text(); }
    QString notice() { return form().findChild<QLabel*>(QStringLiteral("notice"))->text(); }
    QString output() { return pane()->plainText(); }
    bool running() { return inputRow()->isVisible(); }

    // The editor on a program, with yabasic as its interpreter; the program's path.
    std::string startOn(const QByteArray& program, const char* name = "talk.bas")
    {
        const std::string path = sandbox_->writeFile(std::string("home/") + name, program);
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment({path}));
        if (!showWhenReady(form()))
            qFatal("the editor did not start");
        form().setToolPath(TForm1::Tool::Interpreter, Yabasic);
        pane()->clearText();
        editor()->setFocus();
        return path;
    }

    void runInConsole() { QTest::keyClick(editor(), Qt::Key_F9); }

private slots:
    void init()
    {
        if (!QFile::exists(QLatin1String(Yabasic)))
            QSKIP("yabasic is needed (scripts/install-dependencies.sh installs it)");
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
    }

    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    // A program that asks for a name and greets it, answered through the input line.
    void aConversation()
    {
        startOn("print \"start\"\ninput \"Your name: \" a$\nprint \"Hello \", a$\n");
        runInConsole();
        QVERIFY(running());
        QCOMPARE(QApplication::focusWidget(), input());
        // Its prompt shows before it waits, and the window says that it waits.
        QTRY_COMPARE(state(), QStringLiteral("talk.bas is waiting for input"));
        QCOMPARE(output(), QStringLiteral("start\r\nYour name: "));
        QCOMPARE(notice(), QStringLiteral("start / Your name:"));
        QTest::keyClicks(input(), QStringLiteral("Bob"));
        QTest::keyClick(input(), Qt::Key_Return);
        QTRY_VERIFY(!running());
        const QString text = output();
        QVERIFY2(QRegularExpression(QStringLiteral("^start\\r\\nYour name: Bob\\r\\nHello Bob\\r\\n"
                                                   "exit code 0 after \\d+\\.\\d s\\r\\n$"))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        // The answer once, marked as input; a success ends in the output's colour, not as
        // an error.
        const long answer = static_cast<long>(text.indexOf(QStringLiteral("Bob")));
        QVERIFY(pane()->isInputAt(answer) && pane()->isInputAt(answer + 2));
        QVERIFY(!pane()->isInputAt(answer - 2));
        QVERIFY(!pane()->isDiagnosticAt(static_cast<long>(text.indexOf(QStringLiteral("exit code")))));
        QVERIFY(notice().startsWith(QStringLiteral("talk.bas ended: exit code 0 after ")));
        QCOMPARE(QApplication::focusWidget(), editor());

        // Again, with the earlier answer brought back by Up: after what the first run left.
        runInConsole();
        QTRY_COMPARE(state(), QStringLiteral("talk.bas is waiting for input"));
        QTest::keyClick(input(), Qt::Key_Up);
        QCOMPARE(input()->text(), QStringLiteral("Bob"));
        QTest::keyClick(input(), Qt::Key_Return);
        QTRY_VERIFY(!running());
        QCOMPARE(output().count(QStringLiteral("Hello Bob")), 2);
        QVERIFY(output().startsWith(text));
    }

    // Output shows as it is printed, not when the program ends.
    void outputAsItComes()
    {
        startOn("print \"one\"\npause 2\nprint \"two\"\n");
        QElapsedTimer clock;
        clock.start();
        runInConsole();
        QTRY_VERIFY(output().startsWith(QStringLiteral("one\r\n")));
        QVERIFY(running());
        QVERIFY(!output().contains(QStringLiteral("two")));
        QVERIFY(clock.elapsed() < 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 10000);
        QVERIFY(output().startsWith(QStringLiteral("one\r\ntwo\r\nexit code 0 after ")));
    }

    // A line longer than the program's terminal takes whole is not sent: it is said so,
    // and the line stays to be cut down; one that fits reaches the program whole.
    void longInputLines()
    {
        startOn("input \"text? \" a$\nprint \"got \", len(a$)\n");
        runInConsole();
        QTRY_COMPARE(state(), QStringLiteral("talk.bas is waiting for input"));
        const QString tooLong(10000, QLatin1Char('x'));
        input()->setText(tooLong);
        QTest::keyClick(input(), Qt::Key_Return);
        QCOMPARE(notice(), QStringLiteral("Not sent: the line has 10000 bytes, and the program's terminal takes at most 4095 in a line."));
        QCOMPARE(input()->text(), tooLong);
        QVERIFY(running());
        QCOMPARE(output(), QStringLiteral("text? "));
        // Letters of two bytes count twice.
        input()->setText(QString(2048, QChar(0xE9)));
        QTest::keyClick(input(), Qt::Key_D, Qt::ControlModifier);
        QVERIFY(notice().startsWith(QStringLiteral("Not sent: the line has 4096 bytes")));
        QVERIFY(running());
        input()->setText(QString(4095, QLatin1Char('y')));
        QTest::keyClick(input(), Qt::Key_Return);
        QTRY_VERIFY(!running());
        QVERIFY2(output().startsWith(QStringLiteral("text? ") + QString(4095, QLatin1Char('y')) + QStringLiteral("\r\ngot 4095\r\n")),
                 qPrintable(output().right(200)));
    }

    // Ctrl+D at an INPUT: the program reads nothing and goes on.
    void endOfInput()
    {
        startOn("input \"x? \" a$\nprint \"got [\", a$, \"]\"\n");
        runInConsole();
        QTRY_COMPARE(state(), QStringLiteral("talk.bas is waiting for input"));
        QTest::keyClick(input(), Qt::Key_D, Qt::ControlModifier);
        QTRY_VERIFY(!running());
        QVERIFY2(output().startsWith(QStringLiteral("x? ^D\r\ngot []\r\nexit code 0 after ")), qPrintable(output()));
    }

    // Stop, Escape and Ctrl+C end an endless loop at once; F5 during a run asks first.
    void stoppingAProgram_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("ending");
        QTest::newRow("Stop") << "Stop" << "stopped";
        QTest::newRow("Escape") << "Escape" << "stopped";
        // yabasic ends itself on SIGINT, and says so.
        QTest::newRow("Ctrl+C") << "Ctrl+C" << "\\^C\\r\\n---Fatal in .*exit code 1";
        QTest::newRow("F5, stop and run again") << "F5" << "stopped";
    }
    void stoppingAProgram()
    {
        QFETCH(QString, how);
        QFETCH(QString, ending);
        startOn("do\nloop\n");
        runInConsole();
        QTest::qWait(300);
        QVERIFY(running());
        ModalAnswerer answerer;
        if (how == QLatin1String("F5")) {
            answerer.pressButton(QMessageBox::Yes);
            // The run F5 starts loops too: its Stop box.
            answerer.then([](QWidget* box) { box->findChild<QPushButton*>(QStringLiteral("stopButton"))->click(); });
        }
        QElapsedTimer clock;
        clock.start();
        if (how == QLatin1String("Stop"))
            form().findChild<QPushButton*>(QStringLiteral("consoleStop"))->click();
        else if (how == QLatin1String("Escape"))
            QTest::keyClick(input(), Qt::Key_Escape);
        else if (how == QLatin1String("Ctrl+C"))
            QTest::keyClick(input(), Qt::Key_C, Qt::ControlModifier);
        else
            QTest::keyClick(input(), Qt::Key_F5); // answered Yes: stopped, then run as F5 runs
        // Stop ends it before it returns; yabasic takes a moment to end itself on Ctrl+C.
        if (how == QLatin1String("Ctrl+C"))
            QTRY_VERIFY_WITH_TIMEOUT(!running(), 5000);
        else
            QVERIFY(!running());
        if (how == QLatin1String("Stop") || how == QLatin1String("Escape"))
            QVERIFY(clock.elapsed() < 500);
        QVERIFY(answerer.waitUntilAnswered());
        QTRY_VERIFY(!form().toolRunning()); // the F5 run, stopped in its box
        if (how == QLatin1String("F5")) {
            QCOMPARE(answerer.seen.size(), 2);
            QCOMPARE(answerer.seen.front().text, QStringLiteral("talk.bas is still running. Stop it and start again?"));
            QCOMPARE(answerer.seen.back().objectName, QStringLiteral("stopBox"));
        }
        QVERIFY(answerer.unexpected.isEmpty());
        QVERIFY2(output().contains(QRegularExpression(ending + QStringLiteral(".* after \\d+\\.\\d s\\r\\n"),
                                                      QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(output()));
        // A run that did not end well ends told apart, in the diagnostic colour.
        if (how != QLatin1String("F5"))
            QVERIFY(pane()->isDiagnosticAt(
                static_cast<long>(output().lastIndexOf(QRegularExpression(QStringLiteral("(stopped|exit code \\d+) after"))))));
    }

    // An error on line 6: its line of output leads there (double click, Enter, F4), and
    // the gutter marks it with the message, until the line is edited. A place past the
    // end is told.
    void errorsLeadToTheirLine_data()
    {
        QTest::addColumn<bool>("console");
        QTest::newRow("run in the console") << true;
        QTest::newRow("F5") << false;
    }
    void errorsLeadToTheirLine()
    {
        QFETCH(bool, console);
        const std::string path = startOn("print \"Line 99: an error the program makes up\"\n"
                                         "print \"b\"\nprint \"c\"\nprint \"d\"\ndim x(3)\nprint x(10)\n",
                                         "broken.bas");
        if (console) {
            runInConsole();
            QTRY_VERIFY(!running());
        } else {
            QTest::keyClick(editor(), Qt::Key_F5);
        }
        const QString text = output();
        // The run's end is said with the first place it named.
        QVERIFY2(notice().contains(QStringLiteral("Error at line 99: Line 99: an error the program makes up (and 1 more)")),
                 qPrintable(notice()));
        const QString place = QString::fromStdString("---Error in " + path + ", line 6:");
        const auto at = text.indexOf(place);
        QVERIFY2(at >= 0, qPrintable(text));
        QVERIFY(pane()->linkAt(static_cast<long>(at)) >= 0);
        QVERIFY(editor()->hasErrorMark(6));
        QCOMPARE(QString::fromStdString(editor()->errorMessage(6)), QStringLiteral("index 1 (=10) out of range"));
        QVERIFY(!editor()->hasErrorMark(5));

        // Enter on the line of output.
        pane()->setFocus();
        pane()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at) + 3);
        QTest::keyClick(pane(), Qt::Key_Return);
        QCOMPARE(editor()->caretLine(), 6L);
        QCOMPARE(QApplication::focusWidget(), editor());
        QCOMPARE(notice(), QStringLiteral("Error at line 6: index 1 (=10) out of range"));
        // F4 from the top, round the text.
        editor()->goToLine(1);
        QTest::keyClick(editor(), Qt::Key_F4);
        QCOMPARE(editor()->caretLine(), 6L);
        QTest::keyClick(editor(), Qt::Key_F4, Qt::ShiftModifier);
        QCOMPARE(editor()->caretLine(), 6L);
        // A double click on the place past the end.
        const auto made = text.indexOf(QStringLiteral("Line 99:"));
        QVERIFY(made >= 0);
        const long position = static_cast<long>(made) + 2;
        pane()->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
        const QPoint point(static_cast<int>(pane()->SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, position)),
                           static_cast<int>(pane()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, position)) + 3);
        QTest::mouseDClick(pane()->viewport(), Qt::LeftButton, {}, point);
        QCOMPARE(notice(), QStringLiteral("Line 99 is past the end of the document, which has 7 lines."));
        QCOMPARE(editor()->lines(), 7);
        QCOMPARE(editor()->caretLine(), 6L);
        // An edit of the line takes its mark away.
        editor()->setFocus();
        QTest::keyClicks(editor(), QStringLiteral("x"));
        QTRY_VERIFY(!editor()->hasErrorMark(6));
        QTest::keyClick(editor(), Qt::Key_F4);
        QCOMPARE(notice(), QStringLiteral("No error is marked in the document."));

        // Another document opened: the places of the run are not in it.
        const std::string other = sandbox_->writeFile("home/other.bas", "1\n2\n3\n4\n5\n6\n7\n");
        ModalAnswerer answerer;
        answerer.pressButton(QStringLiteral("Discard changes"));
        answerer.chooseFile(QString::fromStdString(other));
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QTRY_COMPARE(ui(form()).currentFile(), other);
        pane()->setFocus();
        pane()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at) + 3);
        QTest::keyClick(pane(), Qt::Key_Return);
        QCOMPARE(notice(), QString::fromStdString("That place is in " + path + ", which is not the document open now."));
        QCOMPARE(editor()->caretLine(), 1L);
        QVERIFY(!editor()->hasErrorMark(6));
    }

    // The program ends by itself while F5 asks whether to stop it: Yes runs it again.
    void aRunThatEndsWhileAsked()
    {
        startOn("pause 0.3\nprint \"done\"\n");
        runInConsole();
        QVERIFY(running());
        ModalAnswerer answerer;
        answerer.then([this](QWidget* box) {
            QVERIFY(QTest::qWaitFor([this] { return !running(); }, 10000));
            static_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click();
        });
        // The run F5 starts may take long enough for its Stop box, which closes at its end.
        answerer.then([](QWidget* box) { QVERIFY(QTest::qWaitFor([box] { return !box->isVisible(); }, 9000)); });
        QTest::keyClick(input(), Qt::Key_F5);
        QTRY_VERIFY(!form().toolRunning());
        QCOMPARE(answerer.seen.front().text, QStringLiteral("talk.bas is still running. Stop it and start again?"));
        QVERIFY(answerer.unexpected.isEmpty());
        QTRY_COMPARE(output().count(QStringLiteral("done\r\n")), 2);
    }

    // 200 MB of output: the window answers keys meanwhile, and the pane keeps its tail,
    // also of a program that never ends a line.
    void aFloodOfOutput_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QString>("last");
        // 100-byte lines.
        QTest::newRow("lines") << "a$ = \"" + QByteArray(89, 'x') + "\"\nfor i = 1000000 to 2999999\nprint i, a$\nnext i\n"
                               << QStringLiteral("2999999") + QString(89, 'x') + QStringLiteral("\r\nexit code 0 after ");
        QTest::newRow("one line without end") << "a$ = \"" + QByteArray(92, 'x') + "\"\nfor i = 1000000 to 2999999\nprint i, a$;\nnext i\n"
                                              << QStringLiteral("2999999") + QString(92, 'x') + QStringLiteral("\r\nexit code 0 after ");
    }
    void aFloodOfOutput()
    {
        QFETCH(QByteArray, program);
        QFETCH(QString, last);
        startOn(program);
        runInConsole();
        QTRY_VERIFY(pane()->length() > (1 << 20));
        // Keys typed into the editor while it floods go in at once.
        editor()->setFocus();
        int typed = 0;
        QTimer keys;
        connect(&keys, &QTimer::timeout, this, [&] {
            if (running() && typed < 20) {
                QTest::keyClick(editor(), Qt::Key_Z);
                ++typed;
            }
        });
        keys.start(50);
        QTRY_VERIFY_WITH_TIMEOUT(typed == 20 || !running(), 60000);
        QVERIFY2(running(), "the program ended before the keys were typed: it floods too little to test");
        QCOMPARE(QString::fromStdString(editor()->textBytes()).count('z'), 20);
        QTRY_VERIFY_WITH_TIMEOUT(!running(), 240000);
        keys.stop();
        const QString text = output();
        QVERIFY(pane()->length() <= ConsoleRun::KeptOutput + ConsoleRun::KeptOutput / 4 + 1000);
        QVERIFY2(text.startsWith(QStringLiteral("[")) && text.contains(QStringLiteral(" MB of output before this were not kept]\r\n")),
                 qPrintable(text.left(200)));
        QVERIFY2(text.contains(last), qPrintable(text.right(300)));
    }
};

QTEST_MAIN(TestConsole)
#include "test_console.moc"
