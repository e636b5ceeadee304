// SPDX-License-Identifier: GPL-3.0-or-later
// The keys other desktop editors have, through the real window from each of its areas
// (the editor, the output pane, the tool bar), each with its effect; the recent files
// across two starts; the text's zoom; menus that say their name as they open.
#include "app/editor_windows.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"
#include "toolkit/file_bytes.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <sys/stat.h>

namespace {

// Two PRINTs and an END, a letter beyond ASCII, CR LF line ends: line 2's PRINT starts
// at byte 23.
const QByteArray Program = "10 PRINT \"Gr\xC3\xB6\xC3\x9F" "e\"\r\n20 PRINT 2\r\n30 END\r\n";
constexpr long FirstPrint = 3;
constexpr long SecondPrint = 23;

QByteArray readAll(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

class TestWindowKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;
    std::string document_;

    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }
    OutputPane* output() { return ui(form()).Memo1; }
    QByteArray text() { return QByteArray::fromStdString(editor()->textBytes()); }
    QString notice() { return form().findChild<QLabel*>(QStringLiteral("notice"))->text(); }
    std::pair<long, long> selection()
    {
        return {editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART),
                editor()->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND)};
    }
    std::string recentFilesFile() const { return sandbox_->configHome() + "TembraBASIC-Editor/recent_files.conf"; }

    // A sandbox with an interpreter and a binder beside the program: the interpreter
    // prints "ran" and the document's path; the binder writes the executable's path
    // beside itself.
    void makeSandbox()
    {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        for (const auto& [name, body] : {std::pair{"program/vornicbasic", "#!/bin/sh\necho \"ran $1\"\n"},
                                         std::pair{"program/binder", "#!/bin/sh\necho \"$3\" > \"$(dirname \"$0\")/made\"\n"}}) {
            const std::string path = sandbox_->writeFile(name, body);
            ::chmod(path.c_str(), 0755);
        }
        document_ = sandbox_->writeFile("home/keys.bas", Program);
    }

    // Starts the editor on the sandbox, with these documents named for it.
    void start(std::vector<std::string> arguments)
    {
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment(std::move(arguments)));
        if (!showWhenReady(form()))
            qFatal("the editor did not start");
        QApplication::setActiveWindow(&form());
        editor()->setFocus();
    }

    // The control a row's key is pressed in.
    QWidget* area(const QString& name)
    {
        if (name == QLatin1String("output pane"))
            return output();
        if (name == QLatin1String("tool bar"))
            return ui(form()).speedNew;
        return editor();
    }

    // Searches for a text through Search, from the caret.
    void search(ModalAnswerer& answerer, const QString& text)
    {
        answerer.enterText(text);
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QApplication::setActiveWindow(&form());
    }

private slots:
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    // Every key from each area of the window, with what it must do there.
    void keysFromEveryArea_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("from");
        const QStringList keys{"Ctrl+S", "Ctrl+Shift+S", "Ctrl+O", "Ctrl+Q", "Ctrl+Shift+Z", "F3", "Shift+F3", "F3, nothing searched yet",
                               "F3, no more matches", "Ctrl++", "Ctrl+=", "Ctrl+-", "F5", "Shift+F5", "F7", "F9"};
        for (const QString& key : keys)
            for (const char* from : {"editor", "output pane", "tool bar"})
                QTest::newRow(qPrintable(key + " from the " + from)) << key << QString::fromLatin1(from);
    }
    void keysFromEveryArea()
    {
        QFETCH(QString, key);
        QFETCH(QString, from);
        makeSandbox();
        start({document_});
        ModalAnswerer answerer;
        const std::string copy = sandbox_->root() + "home/copy.bas";
        const std::string other = sandbox_->writeFile("home/other.bas", "99 END\n");
        const QString keyName = key.section(QLatin1Char(','), 0, 0);

        // What the key acts on.
        if (key == QLatin1String("Ctrl+S")) {
            QTest::keyClicks(editor(), QStringLiteral("REM "));
        } else if (key == QLatin1String("Ctrl+Shift+S")) {
            answerer.chooseFile(QString::fromStdString(copy));
        } else if (key == QLatin1String("Ctrl+O")) {
            answerer.chooseFile(QString::fromStdString(other));
        } else if (key == QLatin1String("Ctrl+Shift+Z")) {
            QTest::keyClicks(editor(), QStringLiteral("X"));
            ui(form()).menuUndo->trigger();
            QCOMPARE(text(), Program);
        } else if (key == QLatin1String("F3")) {
            search(answerer, QStringLiteral("print"));
            QCOMPARE(selection(), std::pair(FirstPrint, FirstPrint + 5));
        } else if (key == QLatin1String("Shift+F3")) {
            search(answerer, QStringLiteral("print"));
            form().findChild<QAction*>(QStringLiteral("menuFindNext"))->trigger();
            QCOMPARE(selection(), std::pair(SecondPrint, SecondPrint + 5));
        } else if (key == QLatin1String("F3, nothing searched yet")) {
            answerer.then([](QWidget* box) { static_cast<QDialog*>(box)->reject(); });
        } else if (key == QLatin1String("F3, no more matches")) {
            search(answerer, QStringLiteral("end"));
        }

        QWidget* control = area(from);
        control->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), control);
        const QKeySequence sequence(keyName);
        QCOMPARE(sequence.count(), 1);
        QTest::keyClick(control, sequence[0].key(), sequence[0].keyboardModifiers());

        // What it did.
        if (key == QLatin1String("Ctrl+S")) {
            QTRY_VERIFY(!editor()->isModified());
            QCOMPARE(readAll(document_), "REM " + Program);
        } else if (key == QLatin1String("Ctrl+Shift+S")) {
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(answerer.seen.front().title, QStringLiteral("Save as ..."));
            QTRY_COMPARE(ui(form()).currentFile(), copy);
            QCOMPARE(readAll(copy), Program);
        } else if (key == QLatin1String("Ctrl+O")) {
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(answerer.seen.front().title, QStringLiteral("Open file"));
            QTRY_COMPARE(ui(form()).currentFile(), other);
            QCOMPARE(text(), QByteArray("99 END\n"));
        } else if (key == QLatin1String("Ctrl+Q")) {
            QTRY_VERIFY(!form().isVisible());
        } else if (key == QLatin1String("Ctrl+Shift+Z")) {
            QCOMPARE(text(), "X" + Program);
        } else if (key == QLatin1String("F3")) {
            QCOMPARE(selection(), std::pair(SecondPrint, SecondPrint + 5));
        } else if (key == QLatin1String("Shift+F3")) {
            QCOMPARE(selection(), std::pair(FirstPrint, FirstPrint + 5));
        } else if (key == QLatin1String("F3, nothing searched yet")) {
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(answerer.seen.front().title, QStringLiteral("Search"));
        } else if (key == QLatin1String("F3, no more matches")) {
            const long end = Program.indexOf("END");
            QCOMPARE(selection(), std::pair(end, end + 3)); // the last match stays selected
            QCOMPARE(notice(), QStringLiteral("\"end\" is not found after the caret."));
        } else if (key.startsWith(QLatin1String("Ctrl+")) && (key.endsWith('+') || key.endsWith('='))) {
            QCOMPARE(editor()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 1L);
            QCOMPARE(output()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 1L);
            QCOMPARE(notice(), QStringLiteral("Text 1 point larger."));
        } else if (key == QLatin1String("Ctrl+-")) {
            QCOMPARE(editor()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), -1L);
            QCOMPARE(output()->SendScintilla(QsciScintillaBase::SCI_GETZOOM), -1L);
            QCOMPARE(notice(), QStringLiteral("Text 1 point smaller."));
        } else if (key.endsWith(QLatin1String("F5")) || key == QLatin1String("F9")) {
            QTRY_VERIFY2_WITH_TIMEOUT(QString::fromStdString(output()->textBytes()).contains(QString::fromStdString("ran " + document_)),
                                      output()->textBytes().c_str(), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!form().toolRunning(), 20000);
        } else if (key == QLatin1String("F7")) {
            const std::string made = sandbox_->programDir() + "made";
            QTRY_VERIFY_WITH_TIMEOUT(isExistingFile(made), 20000);
            QCOMPARE(readAll(made), QByteArray::fromStdString(sandbox_->root() + "home/keys.exe\n"));
        }
        // A key that is the window's is never typed into the document.
        if (key != QLatin1String("Ctrl+S") && key != QLatin1String("Ctrl+O") && key != QLatin1String("Ctrl+Shift+Z"))
            QCOMPARE(text(), Program);
        QVERIFY(answerer.unexpected.isEmpty());
    }

    // File > Recent Files: the documents opened and saved, the newest first with their
    // folders, kept for the next start in a file beside the last-document file; one
    // chosen opens as Open opens (unsaved changes asked about first); one that went
    // since is said and taken off.
    void recentFilesAcrossTwoStarts()
    {
        makeSandbox();
        const std::string first = sandbox_->writeFile("home/first & one.bas", "10 PRINT 1\n");
        const std::string home = sandbox_->homeDir();
        start({});
        const auto items = [this] {
            QStringList texts;
            for (QAction* item : form().findChild<QMenu*>(QStringLiteral("menuRecent"))->actions())
                texts << item->text() + (item->isEnabled() ? "" : " (off)");
            return texts;
        };
        QCOMPARE(items(), QStringList{"No recent files (off)"});
        {
            ModalAnswerer answerer;
            answerer.chooseFile(QString::fromStdString(first));
            ui(form()).menuLoad->trigger();
            answerer.chooseFile(QString::fromStdString(home + "saved.bas"));
            ui(form()).menuSave->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QVERIFY(answerer.unexpected.isEmpty());
        }
        const QStringList bothFiles{"&1 saved.bas in " + QString::fromStdString(home),
                                    "&2 first && one.bas in " + QString::fromStdString(home)};
        QCOMPARE(items(), bothFiles);
        form().close();
        QCOMPARE(readAll(recentFilesFile()), QByteArray::fromStdString(home + "saved.bas\n" + first + "\n"));

        // The next start: the same list, saved.bas open again as the last document.
        start({});
        QCOMPARE(ui(form()).currentFile(), home + "saved.bas");
        QCOMPARE(items(), bothFiles);
        QAction* second = form().findChild<QAction*>(QStringLiteral("recentFile2"));
        QTest::keyClicks(editor(), QStringLiteral("REM "));
        {
            // Unsaved changes: Cancel keeps everything as it was, Discard opens the file.
            ModalAnswerer answerer;
            answerer.pressButton(QStringLiteral("Cancel"));
            second->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(ui(form()).currentFile(), home + "saved.bas");
            QCOMPARE(text(), QByteArray("REM 10 PRINT 1\n"));
            answerer.pressButton(QStringLiteral("Discard changes"));
            form().findChild<QAction*>(QStringLiteral("recentFile2"))->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(answerer.messageTexts(),
                     QStringList(2, QStringLiteral("The file has been changed.\nWhat do you want to do?")));
            QVERIFY(answerer.unexpected.isEmpty());
        }
        QCOMPARE(ui(form()).currentFile(), first);
        QCOMPARE(text(), QByteArray("10 PRINT 1\n"));
        QCOMPARE(items(), (QStringList{"&1 first && one.bas in " + QString::fromStdString(home), "&2 saved.bas in " + QString::fromStdString(home)}));

        // One that went since: said, taken off the menu and the file; nothing is opened.
        QVERIFY(QFile::remove(QString::fromStdString(home + "saved.bas")));
        ModalAnswerer none;
        form().findChild<QAction*>(QStringLiteral("recentFile2"))->trigger();
        QCOMPARE(notice(), QString::fromStdString(home + "saved.bas no longer exists: it is taken off the recent files."));
        QCOMPARE(items(), QStringList{"&1 first && one.bas in " + QString::fromStdString(home)});
        QCOMPARE(readAll(recentFilesFile()), QByteArray::fromStdString(first + "\n"));
        QCOMPARE(ui(form()).currentFile(), first);
        QVERIFY(none.seen.isEmpty());
    }

    // Options > Zoom: the editor's and the output pane's text grow and shrink together, as
    // far as Scintilla goes, and Normal Size brings them back (the line numbers' width
    // with them); Ctrl and the wheel scroll, in both, and never zoom.
    void zoomInOutAndReset()
    {
        makeSandbox();
        QByteArray lines;
        for (int line = 1; line <= 300; ++line)
            lines += QByteArray::number(line * 10) + " PRINT " + QByteArray::number(line) + "\n";
        document_ = sandbox_->writeFile("home/long.bas", lines);
        start({document_});
        output()->appendBytes(lines.toStdString());
        const auto zoomOf = [](QsciScintilla* view) { return view->SendScintilla(QsciScintillaBase::SCI_GETZOOM); };
        const auto numbersWidth = [this] { return editor()->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, 1); };
        const long normalWidth = numbersWidth();
        QAction* zoomIn = form().findChild<QAction*>(QStringLiteral("menuZoomIn"));
        QAction* zoomOut = form().findChild<QAction*>(QStringLiteral("menuZoomOut"));
        QAction* normal = form().findChild<QAction*>(QStringLiteral("menuZoomReset"));

        for (int i = 0; i < 3; ++i)
            zoomIn->trigger();
        QCOMPARE(zoomOf(editor()), 3L);
        QCOMPARE(zoomOf(output()), 3L);
        QCOMPARE(notice(), QStringLiteral("Text 3 points larger."));
        QVERIFY(numbersWidth() > normalWidth);
        zoomOut->trigger();
        QCOMPARE(zoomOf(editor()), 2L);
        QCOMPARE(zoomOf(output()), 2L);
        normal->trigger();
        QCOMPARE(zoomOf(editor()), 0L);
        QCOMPARE(zoomOf(output()), 0L);
        QCOMPARE(notice(), QStringLiteral("Text at its normal size."));
        QCOMPARE(numbersWidth(), normalWidth);
        // The ends of the range.
        for (int i = 0; i < 40; ++i)
            zoomIn->trigger();
        QCOMPARE(zoomOf(output()), 20L);
        QCOMPARE(notice(), QStringLiteral("Text 20 points larger (the largest)."));
        for (int i = 0; i < 40; ++i)
            zoomOut->trigger();
        QCOMPARE(zoomOf(editor()), -10L);
        QCOMPARE(notice(), QStringLiteral("Text 10 points smaller (the smallest)."));
        normal->trigger();

        // Ctrl and the wheel: the view scrolls, the text keeps its size.
        for (QsciScintilla* view : {static_cast<QsciScintilla*>(editor()), static_cast<QsciScintilla*>(output())}) {
            view->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0L);
            const QPointF at(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
            QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(view->viewport(), &wheel);
            QVERIFY2(view->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE) > 0, qPrintable(view->objectName()));
            QCOMPARE(zoomOf(view), 0L);
        }
    }

    // Each menu of the bar, and a menu inside one, tells its name as it opens, before a
    // screen reader reads its first item; the name goes when the menus close.
    void menusSayTheirName()
    {
        makeSandbox();
        start({document_});
        auto* said = form().findChild<QLabel*>(QStringLiteral("menuName"));
        QVERIFY(!said->isVisible());
        QTest::keyClick(editor(), Qt::Key_F10);
        QTRY_VERIFY(ui(form()).menuFile->isVisible());
        QCOMPARE(said->text(), QStringLiteral("File menu"));
        QVERIFY(said->isVisible());
        QTest::keyClick(ui(form()).menuFile, Qt::Key_Right);
        QTRY_VERIFY(ui(form()).menuEdit->isVisible());
        QCOMPARE(said->text(), QStringLiteral("Edit menu"));
        QTest::keyClick(ui(form()).menuEdit, Qt::Key_Right);
        QTRY_VERIFY(ui(form()).MenuItem1->isVisible());
        QCOMPARE(said->text(), QStringLiteral("Project menu"));
        QTest::keyClick(ui(form()).MenuItem1, Qt::Key_Escape);
        QTRY_VERIFY(!ui(form()).MenuItem1->isVisible());
        QVERIFY(!said->isVisible());
        auto* zoom = form().findChild<QMenu*>(QStringLiteral("menuZoom"));
        QApplication::setActiveWindow(&form());
        QTest::keyClick(editor(), Qt::Key_O, Qt::AltModifier);
        QTRY_VERIFY(ui(form()).Options->isVisible());
        QCOMPARE(said->text(), QStringLiteral("Options menu"));
        ui(form()).Options->setActiveAction(zoom->menuAction());
        QTest::keyClick(ui(form()).Options, Qt::Key_Right);
        QTRY_VERIFY(zoom->isVisible());
        QCOMPARE(said->text(), QStringLiteral("Zoom menu"));
        QTest::keyClick(zoom, Qt::Key_Escape);
        QTest::keyClick(ui(form()).Options, Qt::Key_Escape);
        QTRY_VERIFY(!ui(form()).Options->isVisible());
        QCOMPARE(editor()->textBytes(), Program.toStdString()); // nothing typed
    }

    // The window's keys are its own: none is in the editor's key map unless it is the
    // editor's own command there (Cut, Copy, Paste, Undo, Redo), and no two of the
    // window's commands share one, which would make Qt run neither.
    void windowKeysAreFreeAndUnique()
    {
        makeSandbox();
        start({});
        const QList<QKeySequence> editorsOwn{QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_C),
                                             QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_Z),
                                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
        QMap<QString, QString> owners;
        for (QAction* action : form().findChildren<QAction*>()) {
            for (const QKeySequence& keys : action->shortcuts()) {
                const QString name = keys.toString();
                QVERIFY2(!owners.contains(name), qPrintable(name + " belongs to " + owners.value(name) + " and " + action->objectName()));
                owners.insert(name, action->objectName());
                const QKeyCombination combination = keys[0];
                const KeyStroke stroke{combination.key(), combination.keyboardModifiers()};
                QVERIFY2(!lookUpKey(stroke) || editorsOwn.contains(keys), qPrintable(name + " is in the editor's key map"));
            }
        }
        for (const char* added : {"Ctrl+S", "Ctrl+Shift+S", "Ctrl+O", "Ctrl+Q", "Ctrl+Shift+Z", "F3", "Shift+F3", "Ctrl++", "Ctrl+=", "Ctrl+-"})
            QVERIFY2(owners.contains(QLatin1String(added)), added);
    }
};

QTEST_MAIN(TestWindowKeys)
#include "test_window_keys.moc"
