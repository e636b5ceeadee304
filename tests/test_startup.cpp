// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up of the main window: state, messages, tools, the command-line document.
#include "app/editor_windows.h"
#include "tools/tool_files.h"
#include "document/document.h"
#include "editor/output_pane.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "editor/source_editor.h"
#include "toolkit/folders.h"
#include "toolkit/gui/message_boxes.h"

#include <QAction>
#include <QApplication>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <fstream>
#include <sys/stat.h>

namespace {

// The state of a command's button and menu item together: "on", "off", or "mixed"
// when they disagree.
QString commandState(const QToolButton* button, const QAction* item)
{
    // "mixed" equals neither word that onOff() returns, so a comparison against onOff() also fails
    // when just one of the two controls was switched.
    if (button->isEnabled() != item->isEnabled())
        return QStringLiteral("mixed");
    return button->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
}

QString runState(const TForm1& form)
{
    return commandState(ui(form).speedRunApp, ui(form).menuRunApp);
}

QString makeState(const TForm1& form)
{
    return commandState(ui(form).speedCompile, ui(form).menuCompile);
}

// Gives the expected value in the same words as commandState(), so a failed comparison prints
// "on", "off" or "mixed" rather than a bare boolean.
QString onOff(bool on)
{
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

} // namespace

// Start-up runs inside the EditorWindows constructor, so the tests keep one order: fill the
// Sandbox with files, create the ModalAnswerer and queue its button, then construct the windows
// and inspect the result. A file written after the windows exist would come too late to influence
// start-up. Locals are destroyed in reverse, so the windows go before the answerer and the sandbox
// they were built on.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // With nothing installed, the missing keyword file is the one complaint; absent tools are
    // recorded in the state without a message.
    void emptyProgramDirectory()
    {
        Sandbox sandbox;
        ModalAnswerer answerer;
        // Queued before the windows are built, because the message box opens during their
        // construction and has to be answered there.
        answerer.pressButton(QMessageBox::Ok);
        EditorWindows windows(sandbox.environment());
        TForm1& form = *windows.form1;

        // Comparing the whole list also proves that no second message followed.
        QCOMPARE(answerer.messageTexts(), QStringList{QStringLiteral("Keywords.txt not found!")});
        QCOMPARE(answerer.seen.front().title, QStringLiteral("TembraBASIC-Editor"));
        QVERIFY(answerer.unexpected.isEmpty());

        QCOMPARE(form.windowTitle(), QStringLiteral("VornicBASIC"));
        QCOMPARE(ui(form).currentFile(), std::string());
        QCOMPARE(ui(form).SynMemo1->textBytes(), std::string());
        QVERIFY(!ui(form).SynMemo1->isModified());
        QCOMPARE(runState(form), onOff(false));
        QCOMPARE(makeState(form), onOff(false));
        // Line and column count from 1, and the text ends in a space after "File:" because the
        // document has no name.
        QCOMPARE(ui(form).statusLine(), QStringLiteral("Line: 1 Column: 1 File: "));
        QCOMPARE(ui(form).Memo1->plainText(), QString());

        // The directory strings end in a slash, which is why file names are appended to them
        // directly in these tests.
        QCOMPARE(form.state().WorkingDir, sandbox.programDir());
        QCOMPARE(currentDirectory(), sandbox.programDir());
        QCOMPARE(form.state().HomeDir, sandbox.homeDir());
        QCOMPARE(form.state().ConfigDir, sandbox.configHome() + "TembraBASIC-Editor/");
        QVERIFY(!form.state().InterpreterFound && !form.state().BinderFound && !form.state().VexaBinderFound);
        QCOMPARE(form.state().InterpreterPath, std::string());
        QCOMPARE(form.state().ColorScheme, ColorScheme{});
    }

    // The shipped keywords load without a message and colour the document: whole words
    // only (PRINTER is no keyword).
    void shippedKeywordsColourTheDocument()
    {
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        const std::string document = sandbox.writeFile("home/a.bas", "10 PRINT X : GOTO 10 : PRINTER\n");
        ModalAnswerer answerer;
        EditorWindows windows(sandbox.environment({document}));
        QVERIFY(answerer.seen.isEmpty());
        windows.form1->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.form1.get()));
        SourceEditor* editor = ui(*windows.form1).SynMemo1;
        // Scintilla styles text when it is needed for painting, and SCI_GETSTYLEAT just returns
        // the style already stored. The synchronous repaint of the exposed window makes sure the
        // line has been coloured before it is queried.
        editor->viewport()->repaint();
        const auto style = [editor](long position) { return editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, position); };
        // Positions are byte offsets into "10 PRINT X : GOTO 10 : PRINTER": the number starts at
        // 0, PRINT at 3, GOTO at 13 and PRINTER at 23. PRINTER begins with a keyword, so matching
        // by prefix would colour it wrongly.
        QCOMPARE(style(0), long(TokenKind::Number));
        QCOMPARE(style(3), long(TokenKind::Keyword));   // PRINT
        QCOMPARE(style(13), long(TokenKind::Keyword));  // GOTO
        QCOMPARE(style(23), long(TokenKind::Identifier)); // PRINTER
    }

    void keywordsDirectoryCountsAsMissing()
    {
        Sandbox sandbox;
        // The path exists but is a directory, and it has to give the same message as no file at
        // all.
        sandbox.makeDirectory("program/keywords.txt");
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        EditorWindows windows(sandbox.environment());
        QCOMPARE(answerer.messageTexts(), QStringList{QStringLiteral("Keywords.txt not found!")});
    }

    // A keyword file that exists but cannot be read ends start-up at that step: the error
    // box appears, no tool is looked for, no document is loaded, and the program goes on.
    void unreadableKeywordsEndStartup()
    {
        Sandbox sandbox;
        const std::string keywords = sandbox.programDir() + "keywords.txt";
        // A FIFO exists under the right name without being a directory, so it gets past the "not
        // found" case and fails at opening. Mode 0600 grants the owner access, so the failure
        // comes from the kind of file and not from its permissions.
        QCOMPARE(::mkfifo(keywords.c_str(), 0600), 0);
        // The interpreter and a readable document are both in place, so finding neither loaded
        // below shows that those steps were skipped, not that they had nothing to find.
        sandbox.writeFile("program/vornicbasic.exe", "");
        const std::string document = sandbox.writeFile("home/demo.bas", "10 PRINT 1\n");

        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        EditorWindows windows(sandbox.environment({document}));
        TForm1& form = *windows.form1;

        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.front().objectName, QStringLiteral("errorBox"));
        QCOMPARE(answerer.seen.front().title, QStringLiteral("TembraBASIC-Editor"));
        // The error box must carry the full path of the file and the complete text about both
        // buttons; displayText() turns the expected bytes into the form in which the box shows
        // them.
        QCOMPARE(answerer.seen.front().text, displayText("Unable to open file \"" + keywords + "\".\r\n\r\n"
                                                         "Press OK to ignore and risk data corruption.\r\n"
                                                         "Press Abort to kill the program."));
        QVERIFY(!form.state().InterpreterFound);
        QCOMPARE(form.state().InterpreterPath, std::string());
        QCOMPARE(ui(form).currentFile(), std::string());
        QCOMPARE(ui(form).SynMemo1->textBytes(), std::string());
        QCOMPARE(runState(form), onOff(false));
        // Steps before the failure did happen.
        QCOMPARE(form.state().WorkingDir, sandbox.programDir());
        QCOMPARE(form.state().HomeDir, sandbox.homeDir());
    }

    // Qt Test calls this first and then runs toolsAndDocument() once per row. The rows pin down
    // two rules: Run needs an interpreter and a loaded document, and Make needs a binder on top of
    // both.
    void toolsAndDocument_data()
    {
        // Names and types here must match the QFETCH calls in toolsAndDocument(), and each row
        // must supply its values in this column order.
        QTest::addColumn<QStringList>("toolFiles");
        QTest::addColumn<QString>("document"); // "" none, "file", "missing", "directory"
        QTest::addColumn<bool>("run");
        QTest::addColumn<bool>("make");
        QTest::addColumn<QString>("interpreter");
        QTest::addColumn<QString>("binder");
        QTest::addColumn<QString>("vexaBinder");

        QTest::newRow("interpreter, document") << QStringList{"vornicbasic.exe"} << "file" << true << false
                                               << "vornicbasic.exe" << "" << "";
        QTest::newRow("interpreter and binder, document")
            << QStringList{"vornicbasic.exe", "binder.exe"} << "file" << true << true << "vornicbasic.exe" << "binder.exe" << "";
        // The path that is stored keeps the name actually found, so the expected values have no
        // ".exe" either.
        QTest::newRow("Linux names without .exe")
            << QStringList{"vornicbasic", "binder", "vexabinder"} << "file" << true << true << "vornicbasic" << "binder"
            << "vexabinder";
        // The vexabinder is found and recorded, yet it does not stand in for the binder: Make
        // stays off.
        QTest::newRow("vexabinder without binder")
            << QStringList{"vornicbasic.exe", "vexabinder.exe"} << "file" << true << false << "vornicbasic.exe" << ""
            << "vexabinder.exe";
        // A binder alone enables nothing; Make is off here although both the binder and the
        // document are present.
        QTest::newRow("binder without interpreter") << QStringList{"binder.exe"} << "file" << false << false << ""
                                                    << "binder.exe" << "";
        // In this row and the two after it the tools are found and their paths recorded, so it is
        // the lack of a loaded document that keeps both commands off.
        QTest::newRow("tools, no document")
            << QStringList{"vornicbasic.exe", "binder.exe"} << "" << false << false << "vornicbasic.exe" << "binder.exe" << "";
        QTest::newRow("tools, missing document")
            << QStringList{"vornicbasic.exe", "binder.exe"} << "missing" << false << false << "vornicbasic.exe"
            << "binder.exe" << "";
        QTest::newRow("tools, directory as document")
            << QStringList{"vornicbasic.exe", "binder.exe"} << "directory" << false << false << "vornicbasic.exe"
            << "binder.exe" << "";
    }
    void toolsAndDocument()
    {
        QFETCH(QStringList, toolFiles);
        QFETCH(QString, document);
        QFETCH(bool, run);
        QFETCH(bool, make);
        QFETCH(QString, interpreter);
        QFETCH(QString, binder);
        QFETCH(QString, vexaBinder);

        Sandbox sandbox;
        sandbox.installShippedKeywords();
        // The files are written without being made executable, so a tool beside the program is
        // accepted by its presence; the execute permission matters on the search path, as
        // toolsOnTheSearchPath() checks.
        for (const QString& tool : toolFiles)
            sandbox.writeFile("program/" + tool.toStdString(), "#!/bin/sh\n");
        std::vector<std::string> arguments;
        // An empty document column matches no branch and leaves the argument list empty. The space
        // in "my demo.bas" checks that the path is taken as one piece.
        if (document == "file")
            arguments.push_back(sandbox.writeFile("home/my demo.bas", "10 PRINT \"hi\"\n"));
        else if (document == "missing")
            arguments.push_back(sandbox.homeDir() + "gone.bas");
        else if (document == "directory")
            arguments.push_back(sandbox.makeDirectory("home/folder.bas"));

        ModalAnswerer answerer;
        // A button is queued just for the rows that expect a box; the other rows verify below that
        // none appeared.
        const bool failing = document == "missing" || document == "directory";
        if (failing)
            answerer.pressButton(QMessageBox::Ok);
        EditorWindows windows(sandbox.environment(arguments));
        TForm1& form = *windows.form1;

        if (failing) {
            // The message quotes the path as it was passed in. front() is valid here, since both
            // failing rows have pushed one argument.
            QCOMPARE(answerer.messageTexts(), QStringList{QString::fromStdString("Error reading file: " + arguments.front())});
            QCOMPARE(ui(form).currentFile(), std::string());
        } else {
            QVERIFY(answerer.seen.isEmpty());
            // The test for an empty list must come first, because front() on an empty vector is
            // undefined.
            QCOMPARE(ui(form).currentFile(), arguments.empty() ? std::string() : arguments.front());
        }
        QCOMPARE(runState(form), onOff(run));
        QCOMPARE(makeState(form), onOff(make));
        // An empty name means the tool was not found, and its stored path must then be empty too;
        // plain concatenation would give the program directory instead. "binder.exe" becomes the
        // program directory followed by "binder.exe".
        const auto expectedPath = [&](const QString& name) {
            return name.isEmpty() ? std::string() : sandbox.programDir() + name.toStdString();
        };
        QCOMPARE(form.state().InterpreterPath, expectedPath(interpreter));
        QCOMPARE(form.state().BinderPath, expectedPath(binder));
        QCOMPARE(form.state().VexaBinderPath, expectedPath(vexaBinder));
        // Each flag must agree with its path: true exactly when a path was stored.
        QCOMPARE(form.state().InterpreterFound, !interpreter.isEmpty());
        QCOMPARE(form.state().BinderFound, !binder.isEmpty());
        QCOMPARE(form.state().VexaBinderFound, !vexaBinder.isEmpty());
    }

    // A command-line document replaces the remembered one, which is checked but not
    // read: starting costs what the command-line document costs. One that cannot be
    // read is still told of.
    void rememberedDocumentIsNotReadWhenReplaced()
    {
        // Linux counts under "rchar" the bytes this process has obtained through read calls,
        // whether they came from disk or from the cache. The difference between two calls
        // therefore covers everything that start-up read in between, keywords and configuration
        // included.
        const auto bytesRead = [] {
            std::ifstream io("/proc/self/io");
            std::string key;
            long long value = 0;
            while (io >> key >> value)
                if (key == "rchar:")
                    return value;
            return -1LL;
        };
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        // 40 << 20 is 41,943,040 bytes, five times the 8,388,608 allowed below, so reading this
        // file in full would exceed the limit however little else is read.
        const std::string remembered = sandbox.writeFile("home/large.bas", QByteArray(40 << 20, 'x'));
        // This file holds the path of the remembered document followed by a newline, and must
        // exist before the windows are built.
        sandbox.writeFile("config/TembraBASIC-Editor/vexa.conf", QByteArray::fromStdString(remembered + "\n"));
        const std::string named = sandbox.writeFile("home/small.bas", "10 END\n");
        {
            // The inner scope closes the first window and its answerer before the second start,
            // which uses the same sandbox.
            ModalAnswerer answerer;
            const long long before = bytesRead();
            EditorWindows windows(sandbox.environment({named}));
            const long long read = bytesRead() - before;
            QVERIFY(answerer.seen.isEmpty());
            QCOMPARE(ui(*windows.form1).currentFile(), named);
            QCOMPARE(ui(*windows.form1).SynMemo1->textBytes(), std::string("10 END\n"));
            // The limit leaves room for keywords, configuration and whatever else is read at
            // start; on failure the measured byte count is printed.
            QVERIFY2(read < (8 << 20), std::to_string(read).c_str());
        }
        ::unlink(remembered.c_str());
        // The configuration still names the deleted file, so the second start must report it once
        // and open the named document all the same.
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        EditorWindows windows(sandbox.environment({named}));
        QCOMPARE(answerer.messageTexts(), QStringList{QString::fromStdString("Error reading file: " + remembered)});
        QCOMPARE(ui(*windows.form1).currentFile(), named);
    }

    // A large document named at start is read while the window shows how far it got,
    // the editor empty and untitled meanwhile; Escape gives it up, leaving the empty
    // untitled document without a word, and a load left to run ends byte-exact.
    void largeStartupDocumentLoadsInTheWindow()
    {
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        sandbox.writeFile("program/vornicbasic.exe", "#!/bin/sh\n");
        QByteArray large;
        // 128 << 20 is 134,217,728 bytes. Reserving them up front spares repeated copying while
        // the loop appends lines until that size is reached. The running number makes each line
        // different, so a lost or misplaced piece shows up in the final comparison.
        large.reserve(128 << 20);
        for (int i = 0; large.size() < (128 << 20); ++i)
            large += "10 PRINT \"line " + QByteArray::number(i) + "\"\n";
        const std::string path = sandbox.writeFile("home/large.bas", large);
        // The same file is loaded twice, in a new window each time: first given up with Escape,
        // then left to finish.
        for (const bool giveUp : {true, false}) {
            int shownWhileLoading = 0;
            // Meanwhile the window shows the file's first part, read-only, and the
            // document is not that file yet.
            bool startShownMeanwhile = true;
            QTimer watcher;
            // The form is searched for among the top-level widgets because a tick can arrive while
            // EditorWindows is still being constructed and the variable below cannot be used yet.
            // The counters captured by reference are declared before the timer and so outlive it.
            connect(&watcher, &QTimer::timeout, [&] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    auto* form = qobject_cast<TForm1*>(window);
                    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("progressBar"));
                    // Skips other windows, and ticks that come before the progress bar appears or
                    // after it has gone.
                    if (!form || !bar || !form->isVisible() || !bar->isVisible())
                        continue;
                    ++shownWhileLoading;
                    const std::string shown = ui(*form).SynMemo1->textBytes();
                    // The flag latches: one bad tick keeps it false for the rest of the pass. The
                    // test for empty text is needed because an empty string is a prefix of
                    // anything and would otherwise count as the file's first part.
                    startShownMeanwhile = startShownMeanwhile && !shown.empty() && large.startsWith(QByteArray::fromStdString(shown)) &&
                                          ui(*form).SynMemo1->isReadOnly() && ui(*form).currentFile().empty();
                    // Escape is sent after the checks, so even the pass that gives up has recorded
                    // the loading state at least once.
                    if (giveUp)
                        QTest::keyClick(ui(*form).SynMemo1, Qt::Key_Escape);
                }
            });
            // Started before the windows are built so that loading which begins in the constructor
            // is watched as well.
            watcher.start(5);
            ModalAnswerer answerer;
            StartupEnvironment environment = sandbox.environment({path});
            // Without a delay the progress display does not depend on how long the machine takes
            // to read the file.
            environment.progressDelayMs = 0;
            EditorWindows windows(environment);
            TForm1& form = *windows.form1;
            // The constructor may return while the document is still loading, and the checks below
            // describe the finished state.
            QVERIFY(waitUntilIdle(form));
            watcher.stop();
            QVERIFY(answerer.seen.isEmpty());
            // startShownMeanwhile begins as true and would pass with no tick at all, so this check
            // gives it its meaning.
            QVERIFY(shownWhileLoading > 0);
            QVERIFY(startShownMeanwhile);
            QVERIFY(!ui(form).SynMemo1->isReadOnly());
            QCOMPARE(ui(form).currentFile(), giveUp ? std::string() : path);
            // Length first, then content: the full comparison below is made just for the load that
            // was left to finish.
            QCOMPARE(ui(form).SynMemo1->length(), giveUp ? 0 : large.size());
            if (!giveUp)
                QVERIFY(QByteArray::fromStdString(ui(form).SynMemo1->textBytes()) == large);
            QVERIFY(!ui(form).document->isModified());
            // The interpreter is installed in both passes, so Run is off after Escape because no
            // document was loaded.
            QCOMPARE(runState(form), onOff(!giveUp));
        }
    }

    // A command-line document that cannot be read, while the last-document file names
    // one that can: the message, then an empty untitled document, as if none had been
    // loaded (not the remembered document's text under no name), Run and Make off.
    void unreadableCommandLineDocumentAfterTheRememberedOne()
    {
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        // Both tools are present, so Run and Make being off at the end can be put down to the
        // document alone.
        sandbox.writeFile("program/vornicbasic.exe", "#!/bin/sh\n");
        sandbox.writeFile("program/binder.exe", "#!/bin/sh\n");
        const std::string remembered = sandbox.writeFile("home/ask.bas", "10 PRINT \"remembered\"\n");
        sandbox.writeFile("config/TembraBASIC-Editor/vexa.conf", QByteArray::fromStdString(remembered + "\n"));
        const std::string missing = sandbox.homeDir() + "new.bas";
        ModalAnswerer answerer;
        answerer.pressButton(QMessageBox::Ok);
        EditorWindows windows(sandbox.environment({missing}));
        TForm1& form = *windows.form1;
        // One message, about the named file: the remembered document is readable and gives no
        // cause for another.
        QCOMPARE(answerer.messageTexts(), QStringList{QString::fromStdString("Error reading file: " + missing)});
        QCOMPARE(ui(form).SynMemo1->textBytes(), std::string());
        QCOMPARE(ui(form).currentFile(), std::string());
        QVERIFY(!ui(form).document->isModified());
        QCOMPARE(runState(form), onOff(false));
        QCOMPARE(makeState(form), onOff(false));
        QCOMPARE(ui(form).statusLine(), QStringLiteral("Line: 1 Column: 1 File: "));
    }

    // Tools not beside the program are looked for on the search path, under their names
    // without ".exe", as an installed program finds its helpers; one beside it wins.
    void toolsOnTheSearchPath()
    {
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        // "binder.exe" lies next to "binder" on the search path to show that the name without the
        // ending is the one taken there. The vexabinder is here too, so that the copy beside the
        // program has something to win against.
        for (const char* name : {"vornicbasic", "binder", "vexabinder", "binder.exe"}) {
            const std::string tool = sandbox.writeFile("path/" + std::string(name), "#!/bin/sh\n");
            ::chmod(tool.c_str(), 0755);
        }
        sandbox.writeFile("program/vexabinder.exe", ""); // beside the program: it wins
        const std::string plain = sandbox.writeFile("elsewhere/vornicbasic", "#!/bin/sh\n"); // not executable
        // The search path here leads to the "path" folder; the file in "elsewhere" is used by the
        // direct calls to findToolOnPath() below.
        EditorWindows windows(sandbox.environment());
        const EditorState& state = windows.form1->state();
        QCOMPARE(state.InterpreterPath, sandbox.searchPathDir() + "vornicbasic");
        QCOMPARE(state.BinderPath, sandbox.searchPathDir() + "binder");
        QCOMPARE(state.VexaBinderPath, sandbox.programDir() + "vexabinder.exe");
        QVERIFY(state.InterpreterFound && state.BinderFound && state.VexaBinderFound);

        // A file that may not be executed, or a folder, is no tool.
        QCOMPARE(findToolOnPath("vornicbasic.exe", sandbox.root() + "elsewhere:" + sandbox.root() + "path"),
                 sandbox.searchPathDir() + "vornicbasic");
        // With the non-executable file as the sole candidate the result is an empty string,
        // whereas the call before went on to the next folder in the colon-separated list.
        QCOMPARE(findToolOnPath("vornicbasic.exe", sandbox.root() + "elsewhere"), std::string());
        // Directories normally carry the execute bit as well, so a check of permissions alone
        // would accept this one.
        sandbox.makeDirectory("folders/vornicbasic");
        QCOMPARE(findToolOnPath("vornicbasic.exe", sandbox.root() + "folders"), std::string());
        (void)plain;
    }

    void toolNamedDirectoryIsNotATool()
    {
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        // The directory takes the name with ".exe", and the search has to pass over it and go on
        // to the plain name beside it instead of giving up.
        sandbox.makeDirectory("program/vornicbasic.exe");
        sandbox.writeFile("program/vornicbasic", "");
        ModalAnswerer answerer;
        EditorWindows windows(sandbox.environment());
        QCOMPARE(windows.form1->state().InterpreterPath, sandbox.programDir() + "vornicbasic");
    }

    // The command-line document arrives byte for byte, unmodified; the status line
    // names it at once.
    void commandLineDocumentLoadsExactly()
    {
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        // Mixes what a text conversion would alter: a UTF-8 letter, all three line endings (CR LF,
        // a lone CR, a lone LF), a zero byte, and the bytes FF FE, which are not valid UTF-8.
        const char raw[] = "10 PRINT \"caf\xC3\xA9\"\r\n20 x\0y\r30 \xFF\xFE\n\n";
        // The explicit size keeps the bytes after the embedded zero, where a conversion from a
        // plain C string would stop at "20 x"; the 1 subtracted is the terminator the compiler
        // adds.
        const QByteArray bytes(raw, sizeof raw - 1);
        // The name has non-ASCII letters and a space. That space also ends the hex escape before
        // the "f", which would otherwise be read as another hex digit.
        const std::string document = sandbox.writeFile("home/\xC3\xA9t\xC3\xA9 file.bas", bytes);
        ModalAnswerer answerer;
        // The first argument is the document; the second names no existing file and must cause
        // neither a message nor a change.
        EditorWindows windows(sandbox.environment({document, "ignored-second-argument"}));
        TForm1& form = *windows.form1;

        QVERIFY(answerer.seen.isEmpty());
        // textBytes() returns a std::string, which carries its length, so the zero byte survives
        // the comparison.
        QCOMPARE(QByteArray::fromStdString(ui(form).SynMemo1->textBytes()), bytes);
        QVERIFY(!ui(form).SynMemo1->isModified());
        QCOMPARE(ui(form).currentFile(), document);
        // Opening a document does not move the working directory.
        QCOMPARE(currentDirectory(), sandbox.programDir());

        // The status line names the document loaded at start, and follows the caret.
        QCOMPARE(ui(form).statusLine(), QString::fromUtf8("Line: 1 Column: 1 File: " + document));
        // The key goes straight to the editor and moves the caret down one line, so the line
        // becomes 2 while the column stays at 1.
        QTest::keyClick(ui(form).SynMemo1, Qt::Key_Down);
        QCOMPARE(ui(form).statusLine(), QString::fromUtf8("Line: 2 Column: 1 File: " + document));
    }
};

// Generates a main() that creates the application object and runs the private slots as tests. The
// moc output is included after it because a Q_OBJECT class defined in a source file needs its
// generated code in the same translation unit.
QTEST_MAIN(TestStartup)
#include "test_startup.moc"
