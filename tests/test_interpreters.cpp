// SPDX-License-Identifier: GPL-3.0-or-later
// The BASIC interpreters of Linux out of the box, through the real window with Debian's
// yabasic and bwbasic: found at start, their errors at their true lines (numbered
// programs too), a console run that ends at the interpreter's own prompt, Go to Line by
// line number, their words coloured, F1 on a keyword, yabasic making an executable.
#include "app/editor_windows.h"
#include "colouring/token_kind.h"
#include "document/document.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* Yabasic = "/usr/bin/yabasic";
constexpr const char* Bwbasic = "/usr/bin/bwbasic";

// A numbered program whose ninth line, numbered 90, divides by zero.
const QByteArray Numbered = "10 PRINT \"start\"\n20 X = 1\n30 Y = 2\n40 PRINT X + Y\n50 REM\n60 REM\n70 REM\n80 REM\n"
                            "90 Z = 1 / 0\n100 END\n";

} // namespace

class TestInterpreters : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;
    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }
    OutputPane* pane() { return ui(form()).Memo1; }
    QString notice() { return form().findChild<QLabel*>(QStringLiteral("notice"))->text(); }
    bool noticeShown() { return form().findChild<QLabel*>(QStringLiteral("notice"))->isVisible(); }
    QString output() { return pane()->plainText(); }
    bool consoleRuns() { return form().findChild<QWidget*>(QStringLiteral("consoleRow"))->isVisible(); }

    // The program on the search path under `name`, a link to the system's.
    void onSearchPath(const char* name, const char* program)
    {
        const std::string link = sandbox_->searchPathDir() + name;
        QCOMPARE(::symlink(program, link.c_str()), 0);
    }
    // The editor started on a program, finding the interpreters it knows on the search
    // path (the sandbox's folder alone); the program's path.
    std::string startOn(const QByteArray& program, const char* name = "prog.bas")
    {
        qputenv("PATH", QByteArray::fromStdString(sandbox_->searchPathDir()));
        const std::string path = sandbox_->writeFile(std::string("home/") + name, program);
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment({path}, true));
        if (!showWhenReady(form()))
            qFatal("the editor did not start");
        // What the interpreters start, found on the whole search path again.
        qputenv("PATH", QByteArray::fromStdString(sandbox_->searchPathDir() + ":/usr/local/bin:/usr/bin:/bin"));
        editor()->setFocus();
        return path;
    }
    long styleOfWord(const char* word)
    {
        const std::string text = editor()->textBytes();
        const auto at = text.find(word);
        editor()->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0L, -1L);
        QApplication::processEvents();
        return editor()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)) % BoldTwinOffset;
    }
    // Enter on the first line of output that holds `text`.
    void followOutput(const QString& text)
    {
        const auto at = output().indexOf(text);
        QVERIFY2(at >= 0, qPrintable(output()));
        QVERIFY(pane()->linkAt(static_cast<long>(at)) >= 0);
        pane()->setFocus();
        pane()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(at) + 2);
        QTest::keyClick(pane(), Qt::Key_Return);
    }

private slots:
    void init()
    {
        if (!QFile::exists(QLatin1String(Yabasic)) || !QFile::exists(QLatin1String(Bwbasic)))
            QSKIP("yabasic and bwbasic are needed (scripts/install-dependencies.sh installs them)");
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
    }

    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    // A fresh start with an interpreter of Debian's on the search path: F5 runs a saved
    // program with no set-up, and the window says which interpreter it found. yabasic
    // comes before bwbasic; a vornicbasic comes first of all.
    void foundAtStart_data()
    {
        QTest::addColumn<QStringList>("onPath");
        QTest::addColumn<QString>("found");
        QTest::newRow("yabasic alone") << QStringList{"yabasic"} << "yabasic";
        QTest::newRow("bwbasic alone") << QStringList{"bwbasic"} << "bwbasic";
        QTest::newRow("both: yabasic first") << QStringList{"bwbasic", "yabasic"} << "yabasic";
        QTest::newRow("vornicbasic first of all") << QStringList{"yabasic", "vornicbasic"} << "vornicbasic";
    }
    void foundAtStart()
    {
        QFETCH(QStringList, onPath);
        QFETCH(QString, found);
        for (const QString& name : onPath)
            onSearchPath(qPrintable(name), name == QLatin1String("bwbasic") ? Bwbasic : Yabasic);
        startOn("10 PRINT \"hello from BASIC\"\n");
        const std::string expected = sandbox_->searchPathDir() + found.toStdString();
        QCOMPARE(form().state().InterpreterPath, expected);
        QVERIFY(form().state().InterpreterFound);
        QVERIFY(ui(form()).speedRunApp->isEnabled());
        QVERIFY(ui(form()).menuRunApp->isEnabled());
        if (found == QLatin1String("vornicbasic"))
            QVERIFY(!noticeShown());
        else
            QCOMPARE(notice(), QString::fromStdString("F5 runs programs with " + expected + ", found on the search path."));
        QTest::keyClick(editor(), Qt::Key_F5);
        QTRY_VERIFY(!form().toolRunning());
        QVERIFY2(output().contains(QStringLiteral("hello from BASIC")), qPrintable(output()));
    }

    // bwbasic names the BASIC line number of an error: it leads to the line that carries
    // it (the ninth here), from F5's output and the console's, and F4 goes there; the
    // console run ends by itself at bwbasic's own prompt, and says so.
    void numberedErrorsLeadToTheirLine_data()
    {
        QTest::addColumn<bool>("console");
        QTest::newRow("F5") << false;
        QTest::newRow("run in the console") << true;
    }
    void numberedErrorsLeadToTheirLine()
    {
        QFETCH(bool, console);
        onSearchPath("bwbasic", Bwbasic);
        startOn(Numbered);
        if (console) {
            QTest::keyClick(editor(), Qt::Key_F9);
            QTRY_VERIFY_WITH_TIMEOUT(!consoleRuns(), 10000);
            QVERIFY2(output().contains(QStringLiteral("(the program ended and bwbasic waited at its own prompt: its input "
                                                      "was ended there)")),
                     qPrintable(output()));
        } else {
            QTest::keyClick(editor(), Qt::Key_F5);
            QTRY_VERIFY(!form().toolRunning());
        }
        const QString said = QStringLiteral("Error at line 90 (line 9 of the file): Divide by 0.");
        QVERIFY2(notice().contains(said), qPrintable(notice()));
        QVERIFY(editor()->hasErrorMark(9));
        QVERIFY(!editor()->hasErrorMark(90));
        editor()->goToLine(1);
        followOutput(QStringLiteral("ERROR in line 90"));
        QCOMPARE(editor()->caretLine(), 9L);
        QCOMPARE(notice(), said);
        editor()->goToLine(1);
        QTest::keyClick(editor(), Qt::Key_F4);
        QCOMPARE(editor()->caretLine(), 9L);
        QCOMPARE(notice(), said);
    }

    // A number that no line of the program carries is told, never taken as a line of the
    // file.
    void aNumberNoLineCarries()
    {
        const std::string fake = sandbox_->writeFile("path/bwbasic", "#!/bin/sh\necho 'ERROR in line 7: oops'\n");
        ::chmod(fake.c_str(), 0755);
        startOn(Numbered);
        QTest::keyClick(editor(), Qt::Key_F5);
        QTRY_VERIFY(!form().toolRunning());
        QVERIFY2(notice().contains(QStringLiteral("Error at line 7, which no line of the program is numbered: oops")),
                 qPrintable(notice()));
        for (long line = 1; line <= 10; ++line)
            QVERIFY(!editor()->hasErrorMark(line));
        editor()->goToLine(2);
        followOutput(QStringLiteral("ERROR in line 7"));
        QCOMPARE(notice(), QStringLiteral("No line of the program is numbered 7."));
        QCOMPARE(editor()->caretLine(), 2L);
    }

    // Go to Line in a numbered program offers the line numbered so, first, and the line
    // of the file; in another program it asks for a line of the file alone.
    void goToANumberedLine()
    {
        startOn(Numbered);
        QStringList said;
        {
            ModalAnswerer answerer;
            answerer.then([&said](QWidget* box) {
                auto* numbered = box->findChild<QRadioButton*>(QStringLiteral("goToNumberedLine"));
                auto* counted = box->findChild<QRadioButton*>(QStringLiteral("goToFileLine"));
                QVERIFY(numbered->isVisible() && counted->isVisible() && numbered->isChecked());
                auto* field = box->findChild<QLineEdit*>(QStringLiteral("goToLineField"));
                field->setText(QStringLiteral("95"));
                QTest::keyClick(field, Qt::Key_Return);
                said << box->findChild<QLabel*>(QStringLiteral("goToLineMessage"))->text();
                field->setText(QStringLiteral("90"));
                QTest::keyClick(field, Qt::Key_Return);
            });
            ui(form()).menuGoToLine->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QVERIFY(answerer.unexpected.isEmpty());
        }
        QCOMPARE(said, QStringList{"No line of the program is numbered 95."});
        QCOMPARE(editor()->caretLine(), 9L);

        {
            ModalAnswerer again;
            again.then([](QWidget* box) {
                box->findChild<QRadioButton*>(QStringLiteral("goToFileLine"))->setChecked(true);
                auto* field = box->findChild<QLineEdit*>(QStringLiteral("goToLineField"));
                field->setText(QStringLiteral("3"));
                QTest::keyClick(field, Qt::Key_Return);
            });
            ui(form()).menuGoToLine->trigger();
            QVERIFY(again.waitUntilAnswered());
        }
        QCOMPARE(editor()->caretLine(), 3L);

        windows_.reset();
        startOn("print 1\nprint 2\n100 print 3\n");
        ModalAnswerer plain;
        plain.then([](QWidget* box) {
            QVERIFY(!box->findChild<QRadioButton*>(QStringLiteral("goToNumberedLine"))->isVisible());
            auto* field = box->findChild<QLineEdit*>(QStringLiteral("goToLineField"));
            field->setText(QStringLiteral("2"));
            QTest::keyClick(field, Qt::Key_Return);
        });
        ui(form()).menuGoToLine->trigger();
        QVERIFY(plain.waitUntilAnswered());
        QCOMPARE(editor()->caretLine(), 2L);
    }

    // The words of the interpreter in use are coloured as keywords too, and choosing
    // another one colours them again; keywords.txt's stay keywords throughout.
    void interpretersWordsAreColoured()
    {
        onSearchPath("yabasic", Yabasic);
        startOn("repeat\n  print ran(10)\nuntil false\nLIST\n");
        const long keyword = static_cast<long>(TokenKind::Keyword);
        const long identifier = static_cast<long>(TokenKind::Identifier);
        QCOMPARE(styleOfWord("repeat"), keyword);
        QCOMPARE(styleOfWord("ran"), keyword);
        QCOMPARE(styleOfWord("LIST"), identifier);
        QCOMPARE(styleOfWord("print"), keyword);
        form().setToolPath(TForm1::Tool::Interpreter, Bwbasic);
        QCOMPARE(styleOfWord("repeat"), identifier);
        QCOMPARE(styleOfWord("LIST"), keyword);
        form().setToolPath(TForm1::Tool::Interpreter, sandbox_->root() + "program/vornicbasic");
        QCOMPARE(styleOfWord("LIST"), identifier);
        QCOMPARE(styleOfWord("print"), keyword);
    }

    // F1 explains the keyword under the caret: with yabasic, its manual's section, whose
    // links lead to other sections and back; a word of keywords.txt that the manual does
    // not have, from the editor's own reference; a word nobody documents is told.
    void keywordHelp()
    {
        onSearchPath("yabasic", Yabasic);
        startOn("repeat\n  print 1\nuntil false\nSWAP a, b\nxyzzy\n");
        editor()->goToLine(1, 3);
        QTest::keyClick(editor(), Qt::Key_F1);
        auto* help = form().findChild<QWidget*>(QStringLiteral("keywordHelp"));
        QTRY_VERIFY(help->isVisible());
        auto* text = help->findChild<QTextBrowser*>(QStringLiteral("helpText"));
        QVERIFY2(text->toPlainText().contains(QStringLiteral("start a repeat")), qPrintable(text->toPlainText()));
        QVERIFY(text->toPlainText().contains(QStringLiteral("From yabasic's manual.")));
        QCOMPARE(help->windowTitle(), QStringLiteral("BASIC keywords: REPEAT"));
        // The editor goes on meanwhile.
        QVERIFY(!QApplication::activeModalWidget());
        // A link to another section, and back.
        emit text->anchorClicked(QUrl(QStringLiteral("#ref_until")));
        QCOMPARE(help->windowTitle(), QStringLiteral("BASIC keywords: UNTIL"));
        QVERIFY(text->toPlainText().contains(QStringLiteral("until")));
        help->findChild<QPushButton*>(QStringLiteral("helpBack"))->click();
        QCOMPARE(help->windowTitle(), QStringLiteral("BASIC keywords: REPEAT"));
        help->findChild<QPushButton*>(QStringLiteral("helpForward"))->click();
        QCOMPARE(help->windowTitle(), QStringLiteral("BASIC keywords: UNTIL"));
        // Find, round the text.
        auto* find = help->findChild<QLineEdit*>(QStringLiteral("helpFind"));
        find->setText(QStringLiteral("loop"));
        QTest::keyClick(find, Qt::Key_Return);
        QCOMPARE(text->textCursor().selectedText().toLower(), QStringLiteral("loop"));

        editor()->goToLine(4, 2);
        QTest::keyClick(editor(), Qt::Key_F1);
        QVERIFY2(text->toPlainText().contains(QStringLiteral("SWAP")) &&
                     text->toPlainText().contains(QStringLiteral("From the editor's own short reference")),
                 qPrintable(text->toPlainText()));
        editor()->goToLine(5, 2);
        QTest::keyClick(editor(), Qt::Key_F1);
        QVERIFY2(text->toPlainText().contains(QStringLiteral("There is no help for \"xyzzy\"")), qPrintable(text->toPlainText()));
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(!help->isVisible());
    }

    // With no binder, yabasic makes the executable itself: Make is enabled, and F7 leaves
    // a program that runs beside the script.
    void yabasicMakesExecutables()
    {
        onSearchPath("yabasic", Yabasic);
        const std::string script = startOn("print \"bound and running\"\n", "bound.bas");
        QVERIFY(ui(form()).menuCompile->isEnabled());
        QTest::keyClick(editor(), Qt::Key_F7);
        QTRY_VERIFY_WITH_TIMEOUT(!form().toolRunning(), 10000);
        const std::string executable = sandbox_->homeDir() + "bound.exe";
        QVERIFY2(::access(executable.c_str(), X_OK) == 0, qPrintable(output()));
        QProcess bound;
        bound.start(QString::fromStdString(executable), QStringList{});
        QVERIFY(bound.waitForFinished(10000));
        QCOMPARE(bound.readAllStandardOutput(), QByteArray("bound and running\n"));
    }

    // F9 on an untitled program asks for a name (Save as), then runs it.
    void consoleOnAnUntitledProgram()
    {
        onSearchPath("yabasic", Yabasic);
        startOn("");
        ui(form()).menuNew->trigger();
        QVERIFY(ui(form()).currentFile().empty());
        QTest::keyClicks(editor(), QStringLiteral("print \"named first\""));
        const std::string path = sandbox_->homeDir() + "named.bas";
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(path));
        QTest::keyClick(editor(), Qt::Key_F9);
        QVERIFY(answerer.waitUntilAnswered());
        QTRY_VERIFY(!consoleRuns());
        QCOMPARE(ui(form()).currentFile(), path);
        QVERIFY2(output().contains(QStringLiteral("named first")), qPrintable(output()));
    }

    // What is said of a run stops being said once it is no longer true: while the next
    // run runs, and once another document is open. A console run shows its output
    // however far the pane was scrolled.
    void noticesAndThePaneFollowTheRuns()
    {
        onSearchPath("yabasic", Yabasic);
        startOn("for i = 1 to 200 : print i : next\nprint \"waiting\"\ninput a$\ndim x(3) : print x(10)\n");
        QTest::keyClick(editor(), Qt::Key_F5);
        QTRY_VERIFY(!form().toolRunning());
        QVERIFY(noticeShown());
        pane()->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
        QTest::keyClick(editor(), Qt::Key_F9);
        QTRY_COMPARE(form().findChild<QLabel*>(QStringLiteral("runState"))->text(), QStringLiteral("prog.bas is waiting for input"));
        QVERIFY(output().contains(QStringLiteral("waiting\r\n")));
        QVERIFY(!noticeShown() || !notice().contains(QStringLiteral("ended")));
        const long lines = pane()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
        QVERIFY(pane()->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) +
                    pane()->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN) >= lines - 1);
        auto* input = form().findChild<QLineEdit*>(QStringLiteral("consoleInput"));
        QTest::keyClick(input, Qt::Key_Return);
        QTRY_VERIFY(!consoleRuns());
        QVERIFY(notice().contains(QStringLiteral("Error at line 4")));
        const std::string other = sandbox_->writeFile("home/other.bas", "print 2\n");
        ModalAnswerer answerer;
        answerer.chooseFile(QString::fromStdString(other));
        ui(form()).menuLoad->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QTRY_COMPARE(ui(form()).currentFile(), other);
        QVERIFY(!noticeShown());
    }
};

QTEST_MAIN(TestInterpreters)
#include "test_interpreters.moc"
