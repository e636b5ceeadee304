// SPDX-License-Identifier: GPL-3.0-or-later
// Finding one's way in a program through the real window: Go to Line, the procedure
// list, back and forth along the jumps, Replace and Replace All.
#include "app/editor_windows.h"
#include "editor/source_editor.h"
#include "editor/text/text_replace.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace {

// 30 lines: procedures, labels, numbered lines, and the names Replace works on.
const QByteArray Program = "' A program to find one's way in\n"  // 1
                           "DECLARE SUB Draw\n"                   // 2
                           "total = 0: Total$ = \"total\"\n"      // 3
                           "GOSUB 100\n"                          // 4
                           "Start:\n"                             // 5
                           "FOR i = 1 TO 3: total = total + i: NEXT i\n" // 6
                           "PRINT total, Total$, subtotal\n"      // 7
                           "GOTO Start\n"                         // 8
                           "SUB Draw\n"                           // 9
                           "  PRINT \"SUB Fake\"\n"               // 10
                           "END SUB\n"                            // 11
                           "FUNCTION Area(r)\n"                   // 12
                           "  Area = r * r\n"                     // 13
                           "END FUNCTION\n"                       // 14
                           "DEF FNtwice(x) = 2 * x\n"             // 15
                           "100 PRINT \"in 100\"\n"               // 16
                           "110 RETURN\n"                         // 17
                           "Finish:\n"                            // 18
                           "' 19\n' 20\n' 21\n' 22\n' 23\n' 24\n' 25\n' 26\n' 27\n' 28\n' 29\n' 30";

} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;
    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }
    QString notice() { return form().findChild<QLabel*>(QStringLiteral("notice"))->text(); }
    QByteArray text() { return QByteArray::fromStdString(editor()->textBytes()); }

    std::string start(const QByteArray& program = Program)
    {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        const std::string path = sandbox_->writeFile("home/way.bas", program);
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment({path}));
        if (!showWhenReady(form()))
            qFatal("the editor did not start");
        editor()->setFocus();
        return path;
    }

    // Answers the next Go to Line box with these entries in turn; what it said to each.
    static void answerGoToLine(ModalAnswerer& answerer, const QStringList& entries, QStringList* said)
    {
        answerer.then([entries, said](QWidget* box) {
            auto* field = box->findChild<QLineEdit*>(QStringLiteral("goToLineField"));
            for (const QString& entry : entries) {
                field->setText(entry);
                QTest::keyClick(field, Qt::Key_Return);
                if (!box->isVisible())
                    return;
                *said << box->findChild<QLabel*>(QStringLiteral("goToLineMessage"))->text();
            }
            static_cast<QDialog*>(box)->reject();
        });
    }

private slots:
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    // Ctrl+G: a line, a line and a column, and what is not a line of the document, which
    // is told in the box while it stays open. The jump is said with the procedure the line
    // is in (a SUB or FUNCTION not ended before it, else the label before it).
    void goToLine_data()
    {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<int>("line"); // 0: cancelled
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("place");
        QTest::newRow("a line") << QStringList{"12"} << QStringList{} << 12 << 1 << ", FUNCTION Area";
        QTest::newRow("a line and a column") << QStringList{"7:5"} << QStringList{} << 7 << 5 << ", Start:";
        QTest::newRow("the line of a SUB's end") << QStringList{"11"} << QStringList{} << 11 << 1 << ", SUB Draw";
        QTest::newRow("after a FUNCTION's end") << QStringList{"16"} << QStringList{} << 16 << 1 << "";
        QTest::newRow("past the end, then a line")
            << QStringList{"31", "30"} << QStringList{"There is no line 31: the document has 30 lines."} << 30 << 1
            << ", Finish:";
        QTest::newRow("no number, line 0, cancelled")
            << QStringList{"abc", "0", "3:x"}
            << QStringList{"Type a line number, or a line and a column such as 120:8.",
                           "Type a line number, or a line and a column such as 120:8.",
                           "Type a line number, or a line and a column such as 120:8."}
            << 0 << 0 << "";
    }
    void goToLine()
    {
        QFETCH(QStringList, entries);
        QFETCH(QStringList, said);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, place);
        start();
        QTest::keyClick(editor(), Qt::Key_Down);
        QTest::keyClick(editor(), Qt::Key_Right);
        // The selection mode is kept.
        QTest::keyClick(editor(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        ModalAnswerer answerer;
        QStringList heard;
        answerGoToLine(answerer, entries, &heard);
        QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.front().title, QStringLiteral("Go to Line"));
        QCOMPARE(heard, said);
        QCOMPARE(form().focusWidget(), editor());
        QCOMPARE(editor()->defaultSelectionMode(), SourceEditor::SelectionMode::Column);
        if (line == 0) {
            QCOMPARE(editor()->caretLine(), 2L);
            QCOMPARE(editor()->caretColumn(), 2L);
            return;
        }
        QCOMPARE(editor()->caretLine(), long(line));
        QCOMPARE(editor()->caretColumn(), long(column));
        QCOMPARE(notice(), QStringLiteral("Line %1").arg(line) + place +
                               (column > 1 ? QStringLiteral(", column %1").arg(column) : QString()));
        // Alt+Left goes back to where the jump came from, Alt+Right there again.
        form().activateWindow(); // as the window system does once a box is gone
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        QTest::keyClick(editor(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(editor()->caretLine(), 2L);
        QCOMPARE(notice(), QStringLiteral("Back to line 2"));
        QTest::keyClick(editor(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(editor()->caretLine(), long(line));
        QTest::keyClick(editor(), Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(notice(), QStringLiteral("There is no jump to go forward to."));
    }

    // A double click on the status line opens the same box.
    void statusLineLeadsToGoToLine()
    {
        start();
        ModalAnswerer answerer;
        QStringList heard;
        answerGoToLine(answerer, {"9"}, &heard);
        QTest::mouseDClick(form().findChild<QLabel*>(QStringLiteral("StatusBar1Text")), Qt::LeftButton);
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(editor()->caretLine(), 9L);
    }

    // F2: the procedures in the program's order, narrowed as one types; Enter goes to
    // one, Escape back to where the caret was; the jump is one to go back from.
    void procedures()
    {
        start();
        editor()->goToLine(7, 3, false);
        QStringList rows;
        QStringList narrowed;
        auto answerer = std::make_unique<ModalAnswerer>();
        answerer->then([&](QWidget* box) {
            auto* list = box->findChild<QListWidget*>(QStringLiteral("proceduresList"));
            for (int row = 0; row < list->count(); ++row)
                rows << list->item(row)->text();
            QTest::keyClicks(box->findChild<QLineEdit*>(QStringLiteral("proceduresFilter")), QStringLiteral("ar"));
            for (int row = 0; row < list->count(); ++row)
                if (!list->isRowHidden(row))
                    narrowed << list->item(row)->text();
            QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("proceduresFilter")), Qt::Key_Return);
        });
        QTest::keyClick(editor(), Qt::Key_F2);
        QVERIFY(answerer->waitUntilAnswered());
        answerer.reset();
        // Each row: the name, its line's number, what kind of place it is and the line.
        QCOMPARE(rows, (QStringList{"Start:\tline 5, label: Start:", "SUB Draw\tline 9, SUB: SUB Draw",
                                    "FUNCTION Area\tline 12, FUNCTION: FUNCTION Area(r)",
                                    "DEF FNtwice\tline 15, DEF FN: DEF FNtwice(x) = 2 * x",
                                    "100\tline 16, jump target: 100 PRINT \"in 100\"", "Finish:\tline 18, label: Finish:"}));
        QCOMPARE(narrowed, (QStringList{"Start:\tline 5, label: Start:", "FUNCTION Area\tline 12, FUNCTION: FUNCTION Area(r)"}));
        QCOMPARE(editor()->caretLine(), 5L);
        QCOMPARE(notice(), QStringLiteral("Line 5, Start:"));
        QCOMPARE(form().focusWidget(), editor());
        form().activateWindow(); // as the window system does once a box is gone
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        QTest::keyClick(editor(), Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(editor()->caretLine(), 7L);
        QCOMPARE(editor()->caretColumn(), 3L);

        // Down shows the next one; Escape gives it up.
        ModalAnswerer givingUp;
        long shown = 0;
        givingUp.then([&](QWidget* box) {
            QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("proceduresFilter")), Qt::Key_Down);
            shown = editor()->caretLine();
            QTest::keyClick(box->findChild<QLineEdit*>(QStringLiteral("proceduresFilter")), Qt::Key_Escape);
        });
        form().activateWindow(); // as the window system does once a box is gone
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        QTest::keyClick(editor(), Qt::Key_F2);
        QVERIFY(givingUp.waitUntilAnswered());
        QCOMPARE(shown, 9L);
        QCOMPARE(editor()->caretLine(), 7L);
        QCOMPARE(editor()->caretColumn(), 3L);
    }

    // Replace All, whole words in their case: one edit, one Undo takes it back byte for
    // byte; the change bars show the lines it changed, and only those.
    void replaceAllAndUndo_data()
    {
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("options"); // c, w, r
        QTest::addColumn<QString>("result");
        QTest::addColumn<QList<int>>("changedLines");
        QTest::newRow("whole word, its case") << "total" << "sum" << "cw" << "5 matches replaced." << QList<int>{3, 6, 7};
        QTest::newRow("a group") << "(\\w+) = r \\* r" << "\\1 = r ^ 2" << "r" << "1 match replaced." << QList<int>{13};
    }
    void replaceAllAndUndo()
    {
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(QString, options);
        QFETCH(QString, result);
        QFETCH(QList<int>, changedLines);
        start();
        const QByteArray original = text();
        QString said;
        ModalAnswerer answerer;
        answerer.then([&](QWidget* box) {
            box->findChild<QLineEdit*>(QStringLiteral("replaceFind"))->setText(find);
            box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->setText(replacement);
            box->findChild<QCheckBox*>(QStringLiteral("matchCase"))->setChecked(options.contains('c'));
            box->findChild<QCheckBox*>(QStringLiteral("wholeWord"))->setChecked(options.contains('w'));
            box->findChild<QCheckBox*>(QStringLiteral("regularExpression"))->setChecked(options.contains('r'));
            box->findChild<QPushButton*>(QStringLiteral("replaceAllButton"))->click();
            said = box->findChild<QLabel*>(QStringLiteral("replaceResult"))->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });
        ui(form()).menuReplace->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(said, result);
        QCOMPARE(form().focusWidget(), editor());
        if (options.contains('w')) {
            QCOMPARE(text(), QByteArray(original).replace("total = 0: Total$ = \"total\"", "sum = 0: Total$ = \"sum\"")
                                 .replace("total = total + i", "sum = sum + i")
                                 .replace("PRINT total,", "PRINT sum,"));
        } else {
            QCOMPARE(text(), QByteArray(original).replace("Area = r * r", "Area = r ^ 2"));
        }
        for (int line = 1; line <= 30; ++line)
            QCOMPARE(editor()->lineChange(line - 1) == SourceEditor::LineChange::Modified, changedLines.contains(line));
        // One Undo.
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), original);
        QVERIFY(!editor()->isModified());
    }

    // Replace All on megabytes, made a stretch at a time: matches that make the text
    // longer, shorter, add line ends, in LF and CR LF text. The text is exact after it,
    // after its Undo, its Redo and its Undo again, and the document is not modified
    // after the undo; a key typed after Redo is undone first, then the Replace All; an edit
    // made after its Undo leaves nothing to redo; the change bars show the lines with
    // matches.
    void replaceAllUndoAndRedoOnMegabytes_data()
    {
        QTest::addColumn<QByteArray>("lineEnd");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("expression");
        QTest::addColumn<QByteArray>("plainFind"); // the same, found plainly
        QTest::addColumn<QByteArray>("plainReplacement");
        QTest::newRow("longer") << QByteArray("\n") << "PRINT" << "WRITE #1," << false << QByteArray("PRINT")
                                << QByteArray("WRITE #1,");
        QTest::newRow("shorter, CR LF") << QByteArray("\r\n") << "GOSUB 500" << "GO" << false << QByteArray("GOSUB 500")
                                        << QByteArray("GO");
        QTest::newRow("line ends added") << QByteArray("\n") << "(name)\\$" << "\\1\\n' sum" << true
                                         << QByteArray("name$") << QByteArray("name\n' sum");
    }
    void replaceAllUndoAndRedoOnMegabytes()
    {
        QFETCH(QByteArray, lineEnd);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, expression);
        QFETCH(QByteArray, plainFind);
        QFETCH(QByteArray, plainReplacement);
        QByteArray program;
        for (int line = 0; program.size() < (5 << 20); ++line)
            program += QByteArray::number(line * 10) + (line % 3 ? " PRINT \"Hello\", name$, total: GOSUB 500" : " x = 1") + lineEnd;
        const QByteArray expected = QByteArray(program).replace(plainFind, plainReplacement);
        start(program);
        const TextReplacer replacer(ReplaceQuery{find.toStdString(), replacement.toStdString(), true, false, expression});
        const std::size_t count = editor()->replaceAll(0, editor()->length(), replacer);
        QCOMPARE(static_cast<qsizetype>(count), program.count(plainFind));
        QVERIFY(text() == expected);
        QVERIFY(editor()->isModified());
        // Bars on the lines with matches, none on those without.
        QCOMPARE(editor()->lineChange(1), SourceEditor::LineChange::Modified);
        QCOMPARE(editor()->lineChange(0), SourceEditor::LineChange::None);
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text() == program);
        QVERIFY(!editor()->isModified());
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(text() == expected);
        QVERIFY(editor()->isModified());
        editor()->goToLine(1);
        QTest::keyClicks(editor(), "Q");
        QVERIFY(text() == "Q" + expected);
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text() == expected);
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text() == program);
        QVERIFY(!editor()->isModified());
        // An edit now: the Replace All cannot be redone.
        editor()->goToLine(1);
        QTest::keyClicks(editor(), "R");
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(text() == "R" + program);
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text() == program);
        QVERIFY(!editor()->SendScintilla(QsciScintillaBase::SCI_CANUNDO));
    }

    // The change bars after a Replace All that adds lines move down with their lines, and
    // back up with its Undo, which takes the lines out again; the lines it made show as
    // modified, those after it as they were.
    void replaceAllMovesTheBarsAfterIt()
    {
        QByteArray program;
        for (int line = 0; line < 30; ++line)
            program += QByteArray::number(10 * line) + " PRINT a$\n";
        start(program);
        editor()->goToLine(16);
        QTest::keyClicks(editor(), "X"); // line 15 (from 0) changed
        QCOMPARE(editor()->lineChange(15), SourceEditor::LineChange::Modified);
        const TextReplacer replacer(ReplaceQuery{"(a)\\$", "\\1\\n' b$", true, false, true});
        // In the first five lines: each gets a line more.
        QCOMPARE(editor()->replaceAll(editor()->lineStartPosition(0), editor()->lineStartPosition(5), replacer), std::size_t(5));
        QVERIFY(text().startsWith("0 PRINT a\n' b$\n10 PRINT a\n' b$\n"));
        for (long line = 0; line < 30; ++line)
            QVERIFY2((editor()->lineChange(line) == SourceEditor::LineChange::Modified) == (line < 10 || line == 20),
                     qPrintable(QString::number(line)));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(text() == QByteArray(program).insert(program.indexOf("150 "), "X"));
        for (long line = 0; line < 30; ++line)
            QVERIFY2((editor()->lineChange(line) == SourceEditor::LineChange::Modified) == (line < 5 || line == 15),
                     qPrintable(QString::number(line)));
    }

    // On a large program the search runs in the background: the box says so, Escape
    // stops it with the text as it was; an expression that would try too many ways on
    // every line fails with a message and replaces nothing; a plain one replaces every
    // match as one edit that one Undo takes back.
    void replaceOnALargeProgram()
    {
        QByteArray program;
        for (int line = 0; program.size() < (6 << 20); ++line)
            program += QByteArray::number(line * 10) + " PRINT \"Hello\", name$, total: GOSUB 500\n";
        start(program);
        const auto replaceAll = [this](const QString& find, bool regular, bool escape) -> QStringList {
            QStringList said;
            ModalAnswerer answerer;
            answerer.then([&](QWidget* box) {
                box->findChild<QLineEdit*>(QStringLiteral("replaceFind"))->setText(find);
                box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->setText(QStringLiteral("?"));
                box->findChild<QCheckBox*>(QStringLiteral("regularExpression"))->setChecked(regular);
                auto* result = box->findChild<QLabel*>(QStringLiteral("replaceResult"));
                box->findChild<QPushButton*>(QStringLiteral("replaceAllButton"))->click();
                said << result->text();
                QVERIFY(editor()->isReadOnly()); // held still while it is searched
                if (escape)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                QTRY_VERIFY(!result->text().startsWith(QStringLiteral("Searching")));
                said << result->text();
                QVERIFY(box->isVisible());
                static_cast<QDialog*>(box)->reject();
            });
            ui(form()).menuReplace->trigger();
            if (!answerer.waitUntilAnswered())
                said << QStringLiteral("the box was not answered");
            return said;
        };
        QCOMPARE(replaceAll(QStringLiteral("PRINT"), false, true),
                 (QStringList{"Searching (Escape stops).", "Stopped; nothing was replaced."}));
        QCOMPARE(text(), program);
        QVERIFY(!editor()->isModified());
        QVERIFY(!editor()->isReadOnly());

        const QStringList tooMuch = replaceAll(QStringLiteral("^(.*)(.*)(.*)(?!)"), true, false);
        QVERIFY2(tooMuch.last().startsWith("The regular expression needs more than a search may take on this text") &&
                     tooMuch.last().endsWith("Nothing was replaced."),
                 qPrintable(tooMuch.last()));
        QCOMPARE(text(), program);

        const int lines = static_cast<int>(program.count('\n'));
        QCOMPARE(replaceAll(QStringLiteral("PRINT"), false, false),
                 (QStringList{"Searching (Escape stops).", QStringLiteral("%1 matches replaced.").arg(lines)}));
        QCOMPARE(text(), QByteArray(program).replace("PRINT", "?"));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(text(), program);
    }

    // Replace keeps its replacement and its options from one opening to the next, while
    // the program runs; what it finds is offered anew (the selection, else its last find).
    void replaceKeepsItsReplacementAndOptions()
    {
        start();
        const auto open = [this](const std::function<void(QWidget*)>& inside) {
            ModalAnswerer answerer;
            answerer.then([&](QWidget* box) {
                inside(box);
                static_cast<QDialog*>(box)->reject();
            });
            ui(form()).menuReplace->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QVERIFY(answerer.unexpected.isEmpty());
        };
        open([](QWidget* box) {
            box->findChild<QLineEdit*>(QStringLiteral("replaceFind"))->setText(QStringLiteral("total"));
            box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->setText(QStringLiteral("sum"));
            box->findChild<QCheckBox*>(QStringLiteral("matchCase"))->setChecked(true);
            box->findChild<QCheckBox*>(QStringLiteral("regularExpression"))->setChecked(true);
        });
        QStringList shown;
        open([&](QWidget* box) {
            shown << box->findChild<QLineEdit*>(QStringLiteral("replaceFind"))->text()
                  << box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->text();
            for (const char* option : {"matchCase", "wholeWord", "regularExpression"})
                shown << QString::number(box->findChild<QCheckBox*>(QLatin1String(option))->isChecked());
            // Left otherwise this time: kept so for the next.
            box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->clear();
            box->findChild<QCheckBox*>(QStringLiteral("matchCase"))->setChecked(false);
            box->findChild<QCheckBox*>(QStringLiteral("wholeWord"))->setChecked(true);
        });
        QCOMPARE(shown, (QStringList{"total", "sum", "1", "0", "1"}));
        shown.clear();
        open([&](QWidget* box) {
            shown << box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->text();
            for (const char* option : {"matchCase", "wholeWord", "regularExpression"})
                shown << QString::number(box->findChild<QCheckBox*>(QLatin1String(option))->isChecked());
        });
        QCOMPARE(shown, (QStringList{"", "0", "1", "1"}));
        QCOMPARE(text(), Program); // nothing was replaced
    }

    // Replace: the first press finds, the next replace the found one and find the next.
    void replaceOneAtATime()
    {
        start();
        QStringList said;
        ModalAnswerer answerer;
        answerer.then([&](QWidget* box) {
            box->findChild<QLineEdit*>(QStringLiteral("replaceFind"))->setText(QStringLiteral("Area"));
            box->findChild<QLineEdit*>(QStringLiteral("replaceWith"))->setText(QStringLiteral("Square"));
            auto* replace = box->findChild<QPushButton*>(QStringLiteral("replaceButton"));
            for (int press = 0; press < 4; ++press) {
                replace->click();
                said << box->findChild<QLabel*>(QStringLiteral("replaceResult"))->text();
            }
            static_cast<QDialog*>(box)->reject();
        });
        ui(form()).popReplace->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(said, (QStringList{"Found at line 12.", "Found at line 13.", "Replaced; no more matches.", "Not found."}));
        QVERIFY(text().contains("FUNCTION Square(r)\n  Square = r * r\nEND FUNCTION"));
    }
};

QTEST_MAIN(TestNavigation)
#include "test_navigation.moc"
