// SPDX-License-Identifier: GPL-3.0-or-later
// Cut, Copy, Paste, Undo and Search through the real menus and the real input box,
// and the search itself on text with every kind of case and line end.
#include "app/editor_windows.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "editor/source_editor.h"
#include "editor/text/text_search.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QInputDialog>
#include <QSignalSpy>
#include <QTest>

namespace {

using Span = std::pair<std::size_t, std::size_t>;

} // namespace

// Qt Test runs the private slots as test functions, while the helpers above that section are not
// picked up as tests. The two search tests are table-driven and need no window. The others call
// start() first, because form() and editor() dereference windows_, which is null until then.
class TestEditCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    // Declared after sandbox_ so that it is destroyed first, the same order cleanup() uses: the
    // windows were built from the sandbox's environment and a file inside it.
    std::unique_ptr<EditorWindows> windows_;
    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }

    // Builds a fresh sandbox and opens the text as its document. The file has to exist before the
    // windows are created, since its path goes into the environment they start from, and focus is
    // set only once the form is exposed.
    void start(const QByteArray& text)
    {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        const std::string path = sandbox_->writeFile("home/doc.bas", text);
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment({path}));
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        editor()->setFocus();
    }
    // Positions are byte offsets. The caret lands on the second argument, so select(0, 4) leaves
    // it at 4, which is where the forward searches below carry on.
    void select(long from, long to) { editor()->SendScintilla(QsciScintillaBase::SCI_SETSEL, from, to); }
    QString selection() { return editor()->selectedText(); }
    long caret() { return editor()->caretPosition(); }

private slots:
    // Qt Test calls this after every test function and every data row, including rows that never
    // called start(); resetting the null pointers then does nothing.
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    // Column names must match the QFETCH names in findIgnoringCase(). All offsets are bytes, not
    // characters, and end is exclusive.
    void findIgnoringCase_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("from");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<int>("start"); // -1: nothing found
        QTest::addColumn<int>("end");
        QTest::newRow("no overlap") << QByteArray("aaa") << 0 << QByteArray("aa") << 0 << 2;
        // Only one byte is left from offset 2, and the search neither steps back to the match at 1
        // nor wraps round.
        QTest::newRow("after the first match") << QByteArray("aaa") << 2 << QByteArray("aa") << -1 << -1;
        QTest::newRow("a match at the start position") << QByteArray("xab") << 1 << QByteArray("AB") << 1 << 3;
        // The capital É takes two bytes, so the five-letter word spans 0 to 6. The literals are
        // split because C would otherwise be read as another digit of the hex escape.
        QTest::newRow("accented capitals") << QByteArray("\xC3\x89" "COLE \xC3\xA9" "cole") << 0 << QByteArray("\xC3\xA9" "cole") << 0 << 6;
        // Offset 1 falls inside the two-byte É, so the first word can no longer match and the one
        // at 7 is found.
        QTest::newRow("second accented match") << QByteArray("\xC3\x89" "COLE \xC3\xA9" "cole") << 1 << QByteArray("\xC3\xA9" "COLE")
                                               << 7 << 13;
        // The span is measured in the text, not the needle: one needle byte matches the three-byte
        // Kelvin sign, giving 0 to 3.
        QTest::newRow("Kelvin sign lowers to k") << QByteArray("\xE2\x84\xAA") << 0 << QByteArray("k") << 0 << 3;
        QTest::newRow("Greek") << QByteArray("\xCE\xA3\xCE\x9F\xCE\xA6") << 0 << QByteArray("\xCF\x83\xCE\xBF") << 0 << 4;
        QTest::newRow("inside a word") << QByteArray("PRINTER") << 0 << QByteArray("int") << 2 << 5;
        // Line ends match whatever their form, so the lengths may differ: the eight-byte needle
        // covers seven bytes of text, 2 to 9.
        QTest::newRow("across CR LF with LF text") << QByteArray("x FOO\nBAR y") << 0 << QByteArray("foo\r\nbar") << 2 << 9;
        QTest::newRow("across a lone CR") << QByteArray("baz\rQUX") << 0 << QByteArray("BAZ\nqux") << 0 << 7;
        QTest::newRow("middle part is a whole line") << QByteArray("a\nmid\nb") << 0 << QByteArray("a\r\nMID\r\nb") << 0 << 7;
        // A needle part between two line ends must equal a complete line; here "mid" is followed
        // by X before the line ends.
        QTest::newRow("middle part not a whole line") << QByteArray("a\nmidX\nb") << 0 << QByteArray("a\r\nmid\r\nb") << -1 << -1;
        // The "a" at 0 is followed by b rather than a line end, so it cannot serve as the part
        // before the break.
        QTest::newRow("first part must end its line") << QByteArray("ab\ncd") << 0 << QByteArray("a\r\ncd") << -1 << -1;
        QTest::newRow("needle starting with a line end") << QByteArray("ab\ncd") << 0 << QByteArray("\ncd") << 2 << 5;
        QTest::newRow("no match across a line end") << QByteArray("ab\ncd") << 0 << QByteArray("bc") << -1 << -1;
        QTest::newRow("invalid bytes stand for themselves") << QByteArray("x\xFFy") << 0 << QByteArray("\xFFY") << 1 << 3;
        QTest::newRow("longer than the text") << QByteArray("ab") << 0 << QByteArray("abc") << -1 << -1;
        // An empty needle yields no result instead of a zero-length match at the start position.
        QTest::newRow("empty needle") << QByteArray("ab") << 0 << QByteArray() << -1 << -1;
        QTest::newRow("no patterns") << QByteArray("a.c abc") << 0 << QByteArray("a.c") << 0 << 3;
    }
    void findIgnoringCase()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, from);
        QFETCH(QByteArray, needle);
        QFETCH(int, start);
        QFETCH(int, end);
        // The leading :: is required, because inside the class the plain name finds this test slot
        // instead of the function under test. Sizes are passed explicitly, so the views do not
        // depend on a terminating zero.
        const auto found = ::findIgnoringCase(std::string_view(text.constData(), text.size()), from,
                                              std::string_view(needle.constData(), needle.size()));
        if (start < 0)
            QVERIFY(!found);
        else
            QCOMPARE(found, std::optional<Span>(Span(start, end)));
    }

    // Backwards: the last match that starts before the position, by the same rules.
    void findIgnoringCaseBackwards_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("before");
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<int>("start"); // -1: nothing found
        QTest::addColumn<int>("end");
        // Matches start at 0, 3 and 6. The limit is strict, so the one at 6 is left out and 3 to 5
        // wins.
        QTest::newRow("the last one before") << QByteArray("ab AB ab") << 6 << QByteArray("ab") << 3 << 5;
        QTest::newRow("one starting at the position is not before it") << QByteArray("ab AB") << 3 << QByteArray("ab") << 0 << 2;
        QTest::newRow("it may reach past the position") << QByteArray("xabc") << 2 << QByteArray("ABC") << 1 << 4;
        // Starts 0 and 1 both lie before 3; the later one is taken even though the two matches
        // overlap.
        QTest::newRow("overlapping runs: the latest start") << QByteArray("aaa") << 3 << QByteArray("aa") << 1 << 3;
        QTest::newRow("nothing before the first") << QByteArray("ab ab") << 0 << QByteArray("ab") << -1 << -1;
        QTest::newRow("past the end counts from the end") << QByteArray("ab") << 99 << QByteArray("b") << 1 << 2;
        QTest::newRow("accented capitals") << QByteArray("\xC3\xA9" "cole \xC3\x89" "COLE") << 13 << QByteArray("\xC3\xA9" "cole") << 7 << 13;
        QTest::newRow("Kelvin sign lowers to k") << QByteArray("k \xE2\x84\xAA") << 5 << QByteArray("K") << 2 << 5;
        QTest::newRow("across CR LF with LF text") << QByteArray("FOO\nBAR FOO\nBAR") << 16 << QByteArray("foo\r\nbar") << 8 << 15;
        // The "a" at 5 is nearer to the end but is followed by b, so the search goes on back to
        // the match at 0.
        QTest::newRow("first part must end its line") << QByteArray("a\ncd ab\ncd") << 11 << QByteArray("a\r\ncd") << 0 << 4;
        QTest::newRow("needle starting with a line end") << QByteArray("ab\ncd\ncd") << 9 << QByteArray("\ncd") << 5 << 8;
        QTest::newRow("invalid bytes stand for themselves") << QByteArray("\xFFy x\xFFy") << 4 << QByteArray("\xFFY") << 0 << 2;
        QTest::newRow("empty needle") << QByteArray("ab") << 2 << QByteArray() << -1 << -1;
    }
    void findIgnoringCaseBackwards()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, before);
        QFETCH(QByteArray, needle);
        QFETCH(int, start);
        QFETCH(int, end);
        const auto found = ::findIgnoringCaseBackwards(std::string_view(text.constData(), text.size()), before,
                                                       std::string_view(needle.constData(), needle.size()));
        if (start < 0)
            QVERIFY(!found);
        else
            QCOMPARE(found, std::optional<Span>(Span(start, end)));
    }

    // The first search offers the selected word and finds its next occurrence; later
    // searches offer the same text, whatever is selected then.
    void searchSeedsFromTheSelectionOnce()
    {
        start("word x WORD y Word z");
        select(0, 4); // "word", caret at its end
        ModalAnswerer answerer;
        QString offered;
        // The answer is registered before the action is triggered, so it is in place when the box
        // opens. It reads the offered text and accepts it unchanged, so the search runs with
        // exactly what was offered.
        answerer.then([&](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            offered = box->textValue();
            box->accept();
        });
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.front().title, QStringLiteral("Search"));
        QCOMPARE(offered, QStringLiteral("word"));
        QCOMPARE(selection(), QStringLiteral("WORD"));
        QCOMPARE(caret(), 11L);

        // The caret moves to 13, so the next hit is "Word" at 14 to 18. Had the selection seeded
        // the box again, "y" would have been offered.
        select(12, 13); // "y": not offered
        answerer.then([&](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            offered = box->textValue();
            box->accept();
        });
        ui(form()).popSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(offered, QStringLiteral("word"));
        QCOMPARE(selection(), QStringLiteral("Word"));

        // After the last occurrence nothing changes.
        answerer.enterText(QStringLiteral("word"));
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(selection(), QStringLiteral("Word"));
        // The caret stays at 18, which shows that the search does not wrap round to the "word" at
        // 0.
        QCOMPARE(caret(), 18L);
    }

    void cancelStillSearchesWithTheOfferedText()
    {
        start("abc abc");
        ModalAnswerer answerer;
        answerer.cancelInput(); // nothing selected, nothing offered: nothing happens
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(form().state().LastSearchText, std::string());
        QVERIFY(!editor()->hasSelectedText());

        answerer.enterText(QStringLiteral("ABC"));
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(caret(), 3L);
        // Cancelling keeps "ABC" as the stored text and still searches from caret 3, reaching the
        // second "abc" at 4 to 7.
        answerer.cancelInput();
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(caret(), 7L);
        QCOMPARE(form().state().LastSearchText, std::string("ABC"));

        // Confirming an empty field empties the text; the selection seeds it again.
        answerer.enterText(QString());
        // Unlike cancelling, accepting an empty box overwrites the stored "ABC". With nothing to
        // look for, the caret stays at 7.
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(form().state().LastSearchText, std::string());
        QCOMPARE(caret(), 7L);
        select(0, 2);
        answerer.enterText(QStringLiteral("ab"));
        QString offered;
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(form().state().LastSearchText, std::string("ab"));
        QCOMPARE(selection(), QStringLiteral("ab"));
        // The search starts at caret 2, the end of the selection, so it finds the "ab" at 4 to 6
        // and not the selected one.
        QCOMPARE(caret(), 6L);
    }

    void multiLineAndPastTheEndSelectionsSeed()
    {
        start("one\ntwo\none\ntwo\n");
        select(0, 7);
        ModalAnswerer answerer;
        answerer.then([](QWidget* w) { qobject_cast<QInputDialog*>(w)->accept(); });
        ui(form()).menuSearch->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        // The seed holds CR LF although the document uses LF. It still matches the second pair of
        // lines, 8 to 15, because line ends compare equal in any form.
        QCOMPARE(form().state().LastSearchText, std::string("one\r\ntwo"));
        QCOMPARE(caret(), 15L);
        QCOMPARE(selection(), QStringLiteral("one\ntwo"));

        // A selection that ends past the end of its line gets blanks for those columns.
        editor()->SendScintilla(QsciScintillaBase::SCI_SETSELECTION, 3UL, 1L);
        // Caret 3 and anchor 1 select "ne" on the first line; two columns of virtual space beyond
        // the line end then add two blanks.
        editor()->SendScintilla(QsciScintillaBase::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, 2);
        QCOMPARE(editor()->selectedTextForSearch(), std::string("ne  "));
    }

    void ctrlFOpensNoSearch()
    {
        start("abc");
        ModalAnswerer answerer;
        QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier);
        // Runs the event loop for a moment, so that a box opened with a delay would be seen before
        // the check that none appeared.
        QTest::qWait(50);
        QVERIFY(answerer.seen.isEmpty());
    }

    void cutCopyPasteUndoThroughTheMenus()
    {
        start("12345\nabcde\nvwxyz\n");
        QApplication::clipboard()->setText(QStringLiteral("kept"));
        // With nothing selected, neither copy nor cut may touch the clipboard; the known text
        // "kept" would reveal it.
        ui(form()).menuCopy->trigger();
        ui(form()).popCut->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("kept"));

        // A column block cut and pasted back stays a block.
        editor()->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONANCHOR, 1);
        // Offset 9 is column 3 of the second line, which starts at 6. With the anchor at column 1
        // the block is "23" over "bc".
        editor()->SendScintilla(QsciScintillaBase::SCI_SETRECTANGULARSELECTIONCARET, 9);
        ui(form()).menuCut->trigger();
        QCOMPARE(editor()->textBytes(), std::string("145\nade\nvwxyz\n"));
        editor()->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 9);
        ui(form()).popPaste->trigger();
        // Pasting at 9, just after the v, puts "23" there and "bc" in the same column one line
        // down. That line is empty, so it is padded with a blank.
        QCOMPARE(QByteArray::fromStdString(editor()->textBytes()), QByteArray("145\nade\nv23wxyz\n bc"));
        ui(form()).menuUndo->trigger();
        QCOMPARE(editor()->textBytes(), std::string("145\nade\nvwxyz\n"));

        // Paste replaces the selection.
        QApplication::clipboard()->setText(QStringLiteral("NEW"));
        select(0, 3);
        ui(form()).menuPaste->trigger();
        QCOMPARE(editor()->textBytes(), std::string("NEW\nade\nvwxyz\n"));
        // A single undo takes back both halves of the paste: the inserted "NEW" and the removal of
        // "145".
        ui(form()).popUndo->trigger();
        QCOMPARE(editor()->textBytes(), std::string("145\nade\nvwxyz\n"));
    }

    // With the editor focused, Ctrl+C is the editor's own; the menu item does not run.
    void editorKeysComeBeforeMenuShortcuts()
    {
        start("copy me");
        QVERIFY(QTest::qWaitForWindowActive(&form()));
        editor()->setFocus();
        select(0, 4);
        QSignalSpy menuCopy(ui(form()).menuCopy, &QAction::triggered);
        QApplication::clipboard()->setText(QStringLiteral("before"));
        // The key goes to the window, not to a widget, so focus and shortcut handling decide who
        // receives it. The clipboard held "before", so "copy" can only come from this key press.
        QTest::keyClick(form().windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("copy"));
        QCOMPARE(menuCopy.count(), 0);

        // From another control the menu's shortcut acts on the editor.
        ui(form()).Panel1->setFocus();
        select(5, 7);
        QTest::keyClick(form().windowHandle(), Qt::Key_C, Qt::ControlModifier);
        // The spy counts from the start of the test, so a total of 1 means that only this second
        // key press ran the menu item.
        QCOMPARE(menuCopy.count(), 1);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("me"));
    }
};

// Supplies main() with the application object the widgets need. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestEditCommands)
#include "test_edit_commands.moc"
