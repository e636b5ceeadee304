// SPDX-License-Identifier: GPL-3.0-or-later
// A save writes exactly the text the editor held when it began, whatever the window does
// while a large one is written (keys, clicks, commands, a screen reader, anything that asks
// for the text, a file changed on disk, closing the window); a text that changes behind
// the save's back makes it a failure, never a success; and a seeded random soak of edits
// and saves (TEMBRA_SOAK_SECONDS long, 5 by default; TEMBRA_SOAK_SEED to repeat one).
#include "app/editor_windows.h"
#include "document/document.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "toolkit/failure.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// A slow disk while a test asks for one: every write of a megabyte or more takes 2 ms
// longer, so that what the test does during a large save happens while the file is being
// written.
std::atomic<bool> slowDisk{false};

} // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count)
{
    if (slowDisk.load(std::memory_order_relaxed) && count >= (1 << 20))
        ::usleep(2000);
    return static_cast<ssize_t>(::syscall(SYS_write, fd, buffer, count));
}

namespace {

QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Numbered lines with brackets, CR LF ends, of at least `size` bytes.
QByteArray program(qsizetype size)
{
    QByteArray bytes;
    bytes.reserve(size + 64);
    for (int number = 10; bytes.size() < size; number += 10)
        bytes += QByteArray::number(number) + " PRINT (1) : X = 7\r\n";
    return bytes;
}

// A long first line (of 3 MiB at most), then numbered lines, to `size` bytes or more.
QByteArray longLineFirst(qsizetype size)
{
    QByteArray bytes;
    const qsizetype lineSize = std::min<qsizetype>(size, 3 << 20);
    bytes.reserve(size + 64);
    for (int number = 0; bytes.size() < lineSize; ++number)
        bytes += "PRINT (" + QByteArray::number(number) + ") : ";
    bytes.resize(lineSize);
    if (size > lineSize)
        bytes += "\r\n" + program(size - lineSize);
    return bytes;
}

QStringList filesIn(const std::string& directory)
{
    return QDir(QString::fromStdString(directory)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

const QString Saving = QStringLiteral("Saving ");

} // namespace

class TestExactSaves : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;
    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }
    Document* document() { return ui(form()).document; }
    QString notice() { return form().findChild<QLabel*>(QStringLiteral("notice"))->text(); }
    QByteArray text() { return QByteArray::fromStdString(editor()->textBytes()); }

    // Starts the editor on a document of these bytes (from the command line, as a user
    // would), to the end of its load.
    std::string startOn(const QByteArray& bytes)
    {
        const std::string path = sandbox_->writeFile("home/doc.bas", bytes);
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment({path}));
        if (!showWhenReady(form()))
            qFatal("the editor did not start");
        editor()->setFocus();
        return path;
    }

    void press(Qt::Key key, int times = 1, Qt::KeyboardModifiers modifiers = {})
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(editor(), key, modifiers);
    }

    // Runs `during` once the save under way has begun, at the next turn of the event
    // loop; whether the document was still busy then comes back through `busyThen`.
    QMetaObject::Connection whileSaving(const std::function<void()>& during, bool& busyThen)
    {
        return connect(document(), &Document::workStarted, this, [this, during, &busyThen] {
            QTimer::singleShot(0, this, [this, during, &busyThen] {
                busyThen = document()->isBusy() && editor()->isFrozen();
                during();
            });
        });
    }

private slots:
    void init()
    {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
    }

    void cleanup()
    {
        slowDisk = false;
        windows_.reset();
        sandbox_.reset();
    }

    void savesWriteExactlyTheText_data()
    {
        QTest::addColumn<int>("mebibytes");
        QTest::addColumn<QString>("activity");
        // A save of a few MiB is done at once: nothing can happen during it.
        for (const char* activity : {"bracket after trimmed blanks", "file changed on disk", "long line with trailing blanks"})
            QTest::addRow("2 MiB, %s", activity) << 2 << QString::fromLatin1(activity);
        for (int mebibytes : {5, 40})
            for (const char* activity :
                 {"bracket after trimmed blanks", "typed keys", "mouse click", "screen reader reads", "every request for the text",
                  "file changed on disk", "long line with trailing blanks", "save again", "save as", "every other command",
                  "run key", "closing the window"})
                QTest::addRow("%d MiB, %s", mebibytes, activity) << mebibytes << QString::fromLatin1(activity);
        // Beyond 64 MiB the text is checked by threads of their own while the window goes on.
        for (const char* activity : {"typed keys", "every request for the text", "file changed on disk", "closing the window"})
            QTest::addRow("80 MiB, %s", activity) << 80 << QString::fromLatin1(activity);
    }
    // The user's steps: a line ended with "(1)" and two blanks, the caret put back
    // between them and the bracket (the bracket highlight and the trim of the blanks
    // both reach for the text), or a long line ended with "9" and two blanks; then
    // File > Save, with something else going on while it writes.
    void savesWriteExactlyTheText()
    {
        QFETCH(int, mebibytes);
        QFETCH(QString, activity);
        const bool longLine = activity == QLatin1String("long line with trailing blanks");
        const QByteArray original = longLine ? longLineFirst(mebibytes << 20) : program(mebibytes << 20);
        const std::string path = startOn(original);
        const std::string tool = sandbox_->writeFile("program/run.sh", "#!/bin/sh\nprintf '%s' \"$1\" > \"$0.ran\"\n");
        ::chmod(tool.c_str(), 0755);
        form().setToolPath(TForm1::Tool::Interpreter, tool);

        if (longLine) {
            press(Qt::Key_End); // on the long line
            QTest::keyClicks(editor(), QStringLiteral("9  "));
        } else {
            press(Qt::Key_End, 1, Qt::ControlModifier);
            press(Qt::Key_Up, 3);
            press(Qt::Key_End);
            QTest::keyClicks(editor(), QStringLiteral("(1)  "));
            press(Qt::Key_Left, 2);
        }
        QApplication::processEvents();
        // What the save writes: the edited line without its trailing blanks.
        const long line = editor()->caretLine() - 1;
        const auto lineEnd = static_cast<qsizetype>(editor()->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, line));
        const QByteArray expected = text().remove(lineEnd - 2, 2);
        const long caret = editor()->caretPosition();

        ModalAnswerer answerer;
        if (activity == QLatin1String("file changed on disk")) {
            // Its last bytes, in place, by another program.
            QTest::qWait(20);
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.seek(file.size() - 4));
            QCOMPARE(file.write("' x\n"), qint64(4));
            file.close();
            answerer.pressButton(QMessageBox::Yes);
        }
        QApplication::clipboard()->setText(QStringLiteral("pasted"));

        const auto saveAgain = [this] {
            ui(form()).menuFastSave->trigger();
            ui(form()).speedSave->click();
        };
        const std::map<QString, std::function<void()>> activities{
            {"bracket after trimmed blanks", [this] { editor()->viewport()->repaint(); }},
            {"typed keys", [this] { QTest::keyClicks(editor(), QStringLiteral("abc")); }},
            {"mouse click", [this] { QTest::mouseClick(editor()->viewport(), Qt::LeftButton, {}, QPoint(editor()->viewport()->width() / 2, 8)); }},
            {"screen reader reads",
             [this] {
                 QAccessibleTextInterface* reader = QAccessible::queryAccessibleInterface(editor())->textInterface();
                 const int count = reader->characterCount();
                 int start = 0;
                 int end = 0;
                 QVERIFY(!reader->text(0, std::min(count, 100000)).isEmpty());
                 QVERIFY(!reader->textAtOffset(reader->cursorPosition(), QAccessible::LineBoundary, &start, &end).isEmpty());
                 QVERIFY(!reader->textAtOffset(count / 2, QAccessible::WordBoundary, &start, &end).isEmpty());
             }},
            {"every request for the text",
             [this] {
                 using S = QsciScintillaBase;
                 const long length = editor()->length();
                 editor()->SendScintilla(S::SCI_GETRANGEPOINTER, 0, length / 2);
                 editor()->SendScintilla(S::SCI_GETRANGEPOINTER, length / 3, length / 3);
                 editor()->SendScintilla(S::SCI_GETCHARACTERPOINTER);
                 QCOMPARE(editor()->textView().size(), std::size_t(length));
                 // Edits of every kind are refused while the text is written.
                 editor()->SendScintilla(S::SCI_INSERTTEXT, 0UL, "lost ");
                 editor()->SendScintilla(S::SCI_DELETERANGE, 0UL, 10L);
                 editor()->SendScintilla(S::SCI_UNDO);
                 editor()->SendScintilla(S::SCI_CLEARALL);
                 editor()->pasteFromClipboard();
                 editor()->undoEdit();
                 QVERIFY_THROWS_EXCEPTION(Failure, editor()->loadBytes("replaced"));
                 QVERIFY_THROWS_EXCEPTION(Failure, editor()->clearText());
                 QCOMPARE(editor()->length(), length);
                 // A read that runs past the end stays within the text.
                 QCOMPARE(editor()->textRange(length - 10, length + 1000).size(), std::size_t(10));
                 // The document takes on no other work meanwhile.
                 std::optional<Document::Outcome> second;
                 document()->save(ui(form()).currentFile(), Document::OutsideChange::Overwrite,
                                  [&second](const Document::Outcome& outcome) { second = outcome; });
                 QVERIFY(second && second->kind == Document::Outcome::Kind::Failed);
                 QVERIFY(document()->isBusy() && editor()->isFrozen());
             }},
            {"file changed on disk", [] {}},
            {"long line with trailing blanks", [this] { editor()->viewport()->repaint(); }},
            {"save again", saveAgain},
            {"save as", [this] { ui(form()).menuSave->trigger(); }},
            {"every other command",
             [this] {
                 for (QAction* action : {ui(form()).menuNew, ui(form()).menuLoad, ui(form()).menuCut, ui(form()).menuPaste,
                                         ui(form()).menuUndo, ui(form()).menuSearch, ui(form()).menuRunApp,
                                         ui(form()).menuCompile, ui(form()).menuOptions, ui(form()).menuFont,
                                         ui(form()).menuColor, ui(form()).menuAbout, ui(form()).popPaste})
                     action->trigger();
             }},
            {"run key", [this] { press(Qt::Key_F5); }},
            {"closing the window", [this] { QVERIFY(!form().close()); }},
        };
        const bool inBackground = mebibytes > 4;
        bool busyThen = false;
        const QMetaObject::Connection hook = whileSaving(activities.at(activity), busyThen);
        slowDisk = true;
        ui(form()).menuFastSave->trigger();
        QVERIFY(waitUntilIdle(form()));
        slowDisk = false;
        disconnect(hook);
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(answerer.unexpected.isEmpty());
        QCOMPARE(busyThen, inBackground);

        QVERIFY2(readAll(path) == expected, "the file differs from the text");
        QCOMPARE(filesIn(sandbox_->homeDir()), QStringList{"doc.bas"});
        QVERIFY(!editor()->isReadOnly() && !editor()->isFrozen());
        if (activity == QLatin1String("typed keys")) {
            // The keys went in after the save, where they were typed.
            QCOMPARE(text(), expected.left(caret) + "abc" + expected.mid(caret));
            QVERIFY(editor()->isModified());
            QCOMPARE(notice(), Saving + QString::fromStdString(path) + ": what is typed now goes in once it is done.");
            return;
        }
        QCOMPARE(text(), expected);
        QVERIFY(!editor()->isModified());
        if (activity == QLatin1String("mouse click") || activity == QLatin1String("save again") ||
            activity == QLatin1String("save as") || activity == QLatin1String("every other command")) {
            QCOMPARE(editor()->caretPosition(), caret);
            QCOMPARE(notice(), Saving + QString::fromStdString(path) + ": wait until it is done.");
        }
        if (activity == QLatin1String("run key"))
            QTRY_COMPARE(readAll(tool + ".ran"), QByteArray::fromStdString(path));
        if (activity == QLatin1String("closing the window"))
            QTRY_VERIFY(!form().isVisible());
    }

    // A bug that changed the text while a save writes it (as the window once moved it
    // under the writer) makes the save a failure: told, the old file as it was, the
    // document still modified and its unsaved work still kept; the next save writes it.
    // A key typed during the save goes in once the failure has been told, not under it.
    // A text of more than 64 MiB is checked by threads of its own, a smaller one at once.
    void textChangedBehindTheSaveFailsIt_data()
    {
        QTest::addColumn<bool>("grows");
        QTest::addColumn<int>("mebibytes");
        QTest::newRow("moved in memory, the same text") << false << 40;
        QTest::newRow("grown") << true << 40;
        QTest::newRow("moved in memory, the same text, checked on threads") << false << 80;
        QTest::newRow("grown, checked on threads") << true << 80;
    }
    void textChangedBehindTheSaveFailsIt()
    {
        QFETCH(bool, grows);
        QFETCH(int, mebibytes);
        const QByteArray original = program(qsizetype(mebibytes) << 20);
        const std::string path = startOn(original);
        QTest::keyClicks(editor(), QStringLiteral("REM "));
        form().keepUnsavedWork();
        const QByteArray edited = text();

        bool busyThen = false;
        const QMetaObject::Connection hook = whileSaving(
            [this, grows] {
                // Past the freeze: every byte moves in memory, the text the same or not.
                using S = QsciScintillaBase;
                editor()->SendScintilla(S::SCI_SETREADONLY, 0UL);
                editor()->SendScintilla(S::SCI_INSERTTEXT, 0UL, "x");
                if (!grows)
                    editor()->SendScintilla(S::SCI_DELETERANGE, 0UL, 1L);
                editor()->SendScintilla(S::SCI_SETREADONLY, 1UL);
                QTest::keyClicks(editor(), QStringLiteral("k"));
            },
            busyThen);
        ModalAnswerer answerer;
        bool typedUnderTheBox = false;
        answerer.then([this, &typedUnderTheBox](QWidget* box) {
            QTest::qWait(100);
            typedUnderTheBox = text().contains('k');
            static_cast<QMessageBox*>(box)->button(QMessageBox::Ok)->click();
        });
        slowDisk = true;
        ui(form()).menuFastSave->trigger();
        QVERIFY(waitUntilIdle(form()));
        slowDisk = false;
        disconnect(hook);
        QVERIFY(busyThen);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.size(), 1);
        QCOMPARE(answerer.seen.front().objectName, QStringLiteral("errorBox"));
        QVERIFY(!typedUnderTheBox);
        QTRY_COMPARE(text().count('k'), 1);
        QVERIFY2(answerer.seen.front().text.startsWith(QString::fromStdString(
                     "Unable to write file \"" + path + "\": the text changed while it was written, so the file was left as it was")),
                 qPrintable(answerer.seen.front().text));
        QVERIFY(readAll(path) == original);
        QCOMPARE(filesIn(sandbox_->homeDir()), QStringList{"doc.bas"});
        QVERIFY(editor()->isModified());
        QVERIFY(!editor()->isReadOnly());
        QCOMPARE(filesIn(sandbox_->recoveryDir()).filter(QStringLiteral(".journal")).size(), 1);

        const QByteArray typed = text();
        QCOMPARE(typed.size(), edited.size() + (grows ? 2 : 1));
        ui(form()).menuFastSave->trigger();
        QVERIFY(waitUntilIdle(form()));
        QVERIFY(readAll(path) == typed);
        QVERIFY(!editor()->isModified());
        QCOMPARE(filesIn(sandbox_->recoveryDir()).filter(QStringLiteral(".journal")).size(), 0);
    }

    // Random edits at random places (typed, pasted, removed, undone, with trailing
    // blanks the save trims), a save after each round with something going on while it
    // writes, and the file compared with the text after every save.
    void savesSurviveRandomWork()
    {
        const int seconds = qEnvironmentVariableIsSet("TEMBRA_SOAK_SECONDS") ? qEnvironmentVariableIntValue("TEMBRA_SOAK_SECONDS")
                                                                              : 5;
        // The suite's run is the same every time; bench/run-soak.sh picks a seed of its own.
        const unsigned seed = qEnvironmentVariableIsSet("TEMBRA_SOAK_SEED")
                                  ? static_cast<unsigned>(qEnvironmentVariableIntValue("TEMBRA_SOAK_SEED"))
                                  : 1218u;
        qInfo("seed %u, %d s (TEMBRA_SOAK_SEED, TEMBRA_SOAK_SECONDS)", seed, seconds);
        std::mt19937 random(seed);
        const auto below = [&random](long bound) { return bound <= 0 ? 0L : static_cast<long>(random() % bound); };

        const std::string path = startOn(program(6 << 20));
        using S = QsciScintillaBase;
        const char* pieces[] = {"x", " ", "  ", "\r\n", "(1)", "REM ", "\t", "caf\xC3\xA9", "\r\n\r\n", "A$ = \"q\"  "};
        const char* typedPieces[] = {"x", " ", "  ", "(1)", "REM ", "A$ = \"q\"  "};
        QElapsedTimer clock;
        clock.start();
        int saves = 0;
        while (saves < 3 || clock.elapsed() < seconds * 1000) {
            for (int edit = 0, edits = 1 + below(20); edit < edits; ++edit) {
                const long length = editor()->length();
                const long at = below(length + 1);
                switch (below(6)) {
                case 0: // typed at a random place
                    editor()->SendScintilla(S::SCI_GOTOPOS, at);
                    QTest::keyClicks(editor(), QString::fromLatin1(typedPieces[below(std::size(typedPieces))]));
                    if (below(3) == 0)
                        press(Qt::Key_Return);
                    break;
                case 1:
                    editor()->SendScintilla(S::SCI_INSERTTEXT, static_cast<unsigned long>(at), pieces[below(std::size(pieces))]);
                    break;
                case 2:
                    editor()->SendScintilla(S::SCI_DELETERANGE, static_cast<unsigned long>(at), std::min(below(300), length - at));
                    break;
                case 3:
                    editor()->undoEdit();
                    break;
                case 4: // the caret to another line, which trims the one it left
                    editor()->SendScintilla(S::SCI_GOTOPOS, at);
                    press(below(2) ? Qt::Key_Down : Qt::Key_End);
                    break;
                default:
                    editor()->SendScintilla(S::SCI_GOTOPOS, at);
                    editor()->pasteFromClipboard();
                }
            }
            QApplication::clipboard()->setText(QString::fromUtf8(pieces[below(std::size(pieces))]));
            // The text as the save takes it, and something during the save.
            QByteArray expected;
            const int activity = below(4);
            const long probe = below(editor()->length());
            const QMetaObject::Connection started = connect(document(), &Document::workStarted, this, [&] {
                expected = text();
                QTimer::singleShot(0, this, [&] {
                    if (activity == 0)
                        QTest::keyClicks(editor(), QStringLiteral("k "));
                    else if (activity == 1)
                        editor()->SendScintilla(S::SCI_GETRANGEPOINTER, probe / 2, (editor()->length() - probe / 2) / 2);
                    else if (activity == 2)
                        QAccessible::queryAccessibleInterface(editor())->textInterface()->text(0, 1000);
                    else
                        editor()->viewport()->repaint();
                });
            });
            ui(form()).menuFastSave->trigger();
            QVERIFY(waitUntilIdle(form()));
            disconnect(started);
            ++saves;
            QVERIFY2(!expected.isEmpty(), "the save was not done in the background");
            QVERIFY2(readAll(path) == expected, qPrintable(QStringLiteral("save %1 of seed %2 differs").arg(saves).arg(seed)));
            QCOMPARE(editor()->isModified(), activity == 0);
        }
        qInfo("%d saves", saves);
    }
};

QTEST_MAIN(TestExactSaves)
#include "test_exact_saves.moc"
