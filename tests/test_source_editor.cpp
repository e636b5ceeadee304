// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor control: key map, editing rules, selection modes, gutter, mouse,
// colours, and documents byte for byte. Real key and mouse events go to the widget.
#include "sandbox.h"

#include "editor/colour_values.h"
#include "editor/key_map.h"
#include "editor/source_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <random>
#include <set>

namespace {

using Scintilla = QsciScintillaBase;

// Presses a key written as QKeySequence spells it ("Ctrl+Shift+I", "Tab").
void press(QWidget* widget, const QString& keys)
{
    const QKeyCombination combination = QKeySequence::fromString(keys)[0];
    // For a widget, keyClick also sends the modifier keys themselves, so "Ctrl+F" reaches the
    // editor as a Ctrl press followed by F. Tests that count key events depend on this.
    QTest::keyClick(widget, combination.key(), combination.keyboardModifiers());
}

// Runs a script of steps: "type:text", "at:line,column" (caret, counted from 1, past
// the end of a line when the column says so), or keys for press().
void run(SourceEditor* editor, const QStringList& steps)
{
    // The steps act on one editor in turn and each starts from the caret, selection and modes the
    // last one left. A step with neither prefix is taken as a key name.
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("type:"))) {
            // Everything after the five characters of "type:" is typed as it stands, trailing
            // blanks included, which the trimming tests need.
            QTest::keyClicks(editor, step.mid(5));
        } else if (step.startsWith(QLatin1String("at:"))) {
            const QStringList parts = step.mid(3).split(',');
            const long line = parts[0].toLong() - 1;
            const long column = parts[1].toLong() - 1;
            // On a line too short for the column, SCI_FINDCOLUMN stops at the line's end. The
            // column reached there tells how much is left to cover with virtual space: on an empty
            // line "at:3,4" reaches column 0 and leaves 3.
            const long position = editor->SendScintilla(Scintilla::SCI_FINDCOLUMN, line, column);
            const long reached = editor->SendScintilla(Scintilla::SCI_GETCOLUMN, position);
            // The real position is set first, because setting a selection clears its virtual
            // space.
            editor->SendScintilla(Scintilla::SCI_SETSELECTION, position, position);
            editor->SendScintilla(Scintilla::SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, column - reached);
            // Caret and anchor get the same virtual space. With only one of them moved there would
            // be a selection, and the next key would act on that instead of on a bare caret.
            editor->SendScintilla(Scintilla::SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, column - reached);
            // Makes the new column the one that Up and Down aim for. Without it the next vertical
            // move would aim for the column remembered from before the jump.
            editor->SendScintilla(Scintilla::SCI_CHOOSECARETX);
        } else {
            press(editor, step);
        }
    }
}

// Gives "line,column" counted from 1, the same form "at:" takes, so an expected caret can be read
// against the script that led to it.
QString caretText(const SourceEditor* editor)
{
    return QStringLiteral("%1,%2").arg(editor->caretLine()).arg(editor->caretColumn());
}

QString selectedText(SourceEditor* editor)
{
    return editor->selectedText();
}

// Gives a point in the viewport just inside the character that starts at the position. One pixel
// right of its left edge, a click resolves to this position and not to the next; four pixels down
// keeps it within the line.
QPoint pointOf(SourceEditor* editor, long position)
{
    const int x = static_cast<int>(editor->SendScintilla(Scintilla::SCI_POINTXFROMPOSITION, 0, position));
    const int y = static_cast<int>(editor->SendScintilla(Scintilla::SCI_POINTYFROMPOSITION, 0, position));
    return {x + 1, y + 4};
}

// The text as a save writes it.
QByteArray savedBytes(SourceEditor* editor)
{
    // Trimming must come before the freeze, since the frozen text is what gets written. In the
    // other order the blanks at the end of edited lines would still be in the bytes.
    editor->trimForSaving();
    const std::unique_ptr<SourceEditor::FrozenText> frozen = editor->freezeText();
    // The bytes are copied, so the result stays valid after the frozen text is destroyed at the
    // end of the function.
    return QByteArray(frozen->bytes().data(), static_cast<qsizetype>(frozen->bytes().size()));
}

} // namespace

// Each test gets a shown editor from fresh(), drives it with run() or with mouse events, and then
// compares bytes, caret, selection or Scintilla's own state. Qt Test pairs a function with its
// table by name: editing() runs once for each row of editing_data().
class TestSourceEditor : public QObject {
    Q_OBJECT

    std::unique_ptr<SourceEditor> editor_;

    // Replaces the editor of the test with a new one holding the given text. The pointer returned
    // is owned by editor_ and is valid until the next call or until cleanup().
    SourceEditor* fresh(const QByteArray& text = {})
    {
        editor_ = std::make_unique<SourceEditor>();
        // A fixed size keeps the positions the mouse and drawing tests point at within the
        // viewport.
        editor_->resize(640, 400);
        editor_->show();
        // Points and grabbed pixels mean something only once the window is on screen. The QVERIFY
        // macros return without a value and cannot be used in a function that returns a pointer,
        // so a failure here ends the whole run.
        if (!QTest::qWaitForWindowExposed(editor_.get()))
            qFatal("the editor did not show");
        editor_->loadBytes(text.toStdString());
        editor_->setFocus();
        return editor_.get();
    }

private slots:
    // Runs after each test function and after each row of a table, so no selection mode, bookmark
    // or overwrite state reaches the next one.
    void cleanup() { editor_.reset(); }

    void keyMapHoldsExactlyTheBindings()
    {
        // The 106 bindings of the design, and two more: Alt+Shift+Delete unfolds (a
        // keyboard has no Execute key), Ctrl+Space completes a word.
        const auto& map = editorKeyMap();
        // The count is exact, so a binding added or removed anywhere fails here until the number
        // is changed with it.
        QCOMPARE(map.size(), std::size_t(106 + 2));
        QCOMPARE(lookUpKey({Qt::Key_Delete, Qt::AltModifier | Qt::ShiftModifier})->command, EditorCommand::UnfoldCurrent);
        QCOMPARE(lookUpKey({Qt::Key_Execute, Qt::AltModifier | Qt::ShiftModifier})->command, EditorCommand::UnfoldCurrent);
        QCOMPARE(lookUpKey({Qt::Key_Space, Qt::ControlModifier})->command, EditorCommand::Complete);
        // A set of key and modifier pairs drops repeats. It ends up as large as the map only if no
        // two bindings share a stroke.
        std::set<std::pair<int, int>> strokes;
        for (const KeyBinding& binding : map)
            strokes.insert({binding.stroke.key, binding.stroke.modifiers.toInt()});
        QCOMPARE(strokes.size(), map.size());
        QCOMPARE(lookUpKey({Qt::Key_F, Qt::ControlModifier})->command, EditorCommand::ColumnModeSwitch);
        // A lookup of an unbound stroke gives an empty result, which is what these two must give.
        QVERIFY(!lookUpKey({Qt::Key_F5, Qt::NoModifier}));
        QVERIFY(!lookUpKey({Qt::Key_Tab, Qt::ControlModifier}));
    }

    // Each row gives a key event as it arrives, with its X11 key code or 0 for none, and the
    // stroke expected for the lookup in the key map.
    void keysAreNormalised_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<uint>("x11Code");
        QTest::addColumn<int>("expectedKey");
        QTest::addColumn<int>("expectedModifiers");
        const int shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier, alt = Qt::AltModifier;
        QTest::newRow("backtab") << int(Qt::Key_Backtab) << shift << 0u << int(Qt::Key_Tab) << shift;
        // The keypad flag goes along with the key change. Left in, it would make the stroke differ
        // from a plain Return.
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << 0u << int(Qt::Key_Return) << 0;
        // With Ctrl+Shift the event names the shifted sign, which depends on the layout; the key
        // code names the digit key. Code 10 turns "!" back into 1 and code 19 turns ")" back into
        // 0, and the modifiers stay.
        QTest::newRow("X11 Ctrl+Shift+1 is !") << int(Qt::Key_Exclam) << (ctrl | shift) << 10u << int(Qt::Key_1) << (ctrl | shift);
        QTest::newRow("X11 Alt+Shift+0 is )") << int(Qt::Key_ParenRight) << (alt | shift) << 19u << int(Qt::Key_0) << (alt | shift);
        // With no key code there is nothing to tell the digit from, so the sign passes through
        // unchanged.
        QTest::newRow("shifted key elsewhere") << int(Qt::Key_Exclam) << shift << 0u << int(Qt::Key_Exclam) << shift;
    }
    void keysAreNormalised()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(uint, x11Code);
        QFETCH(int, expectedKey);
        QFETCH(int, expectedModifiers);
        // The table holds the modifiers as plain integers, so they are turned back into flags here
        // and compared as integers again below.
        const KeyStroke stroke = normaliseKey(key, Qt::KeyboardModifiers::fromInt(modifiers), x11Code);
        QCOMPARE(stroke.key, expectedKey);
        QCOMPARE(stroke.modifiers.toInt(), expectedModifiers);
    }

    // Key sequences on a text: the text and the caret afterwards.
    void editing_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QString>("caret");

        // With no line above to align to, Tab goes to the next tab stop. Stops are eight columns
        // apart, so the caret moves from column 1 to 9, and blanks are inserted, not a tab
        // character.
        QTest::newRow("tab in an empty text") << QByteArray() << QStringList{"Tab"} << QByteArray("        ") << "1,9";
        // The words above start at columns 5 and 11. The first Tab fills four blanks up to column
        // 5, and the second, in the next row, goes on to 11.
        QTest::newRow("smart tab under the words above")
            << QByteArray("    abc   def\n") << QStringList{"at:2,1", "Tab"} << QByteArray("    abc   def\n    ") << "2,5";
        QTest::newRow("smart tab, second word") << QByteArray("    abc   def\n") << QStringList{"at:2,1", "Tab", "Tab"}
                                                << QByteArray("    abc   def\n          ") << "2,11";
        // From column 11 no further word starts above, so the third Tab falls back to the tab
        // stops: ten blanks become sixteen and the caret stands at 17.
        QTest::newRow("smart tab past the words: tab stop")
            << QByteArray("    abc   def\n") << QStringList{"at:2,1", "Tab", "Tab", "Tab"}
            << QByteArray("    abc   def\n                ") << "2,17";
        // The caret starts three columns past the end of an empty line. "ab" has nothing to its
        // right, so the line above that decides, where "y" starts at column 6. The virtual columns
        // become real blanks too, five in all.
        QTest::newRow("smart tab skips short lines above")
            << QByteArray("  x  y\nab\n") << QStringList{"at:3,4", "Tab"} << QByteArray("  x  y\nab\n     ") << "3,6";
        // The two selected characters go first, and the tab is then measured from where they
        // began: column 1 to 9.
        QTest::newRow("tab replaces a selection")
            << QByteArray("hello world") << QStringList{"Shift+Right", "Shift+Right", "Tab"} << QByteArray("        llo world") << "1,9";
        QTest::newRow("shift+tab does nothing") << QByteArray("  abc") << QStringList{"at:1,3", "Shift+Tab", "Backtab"}
                                                << QByteArray("  abc") << "1,3";
        // The tab ends at column 8, so "foo" fills 9 to 11 and the caret at 12 stands right after
        // it. The new line repeats the indentation byte for byte, tab included, and the blank
        // before "bar" is kept behind it.
        QTest::newRow("enter keeps the indentation")
            << QByteArray("  \tfoo bar") << QStringList{"at:1,12", "Return"} << QByteArray("  \tfoo\n  \t bar") << "2,9";
        QTest::newRow("ctrl+m breaks the line too") << QByteArray("ab") << QStringList{"at:1,2", "Ctrl+M"} << QByteArray("a\nb") << "2,1";
        // The blanks go when the caret leaves the edited line. The caret keeps its column on the
        // way up, so it lands at column 7 of a line with one character.
        QTest::newRow("trailing blanks of a left line go")
            << QByteArray("x\n") << QStringList{"at:2,1", "type:abc   ", "Up"} << QByteArray("x\nabc") << "1,7";
        // Moving over a line is not editing it: only lines that were changed lose their trailing
        // blanks.
        QTest::newRow("untouched lines keep their blanks")
            << QByteArray("a  \nb  \n") << QStringList{"at:1,1", "Down", "Down"} << QByteArray("a  \nb  \n") << "3,1";
        QTest::newRow("ctrl+n breaks, caret stays") << QByteArray("abcdef") << QStringList{"at:1,4", "Ctrl+N"}
                                                    << QByteArray("abc\ndef") << "1,4";
        // End puts the caret at column 3 and three moves take it to 6 without changing the text.
        // Only the typed character turns those three columns into blanks.
        QTest::newRow("typing past the end fills blanks")
            << QByteArray("ab") << QStringList{"End", "Right", "Right", "Right", "type:x"} << QByteArray("ab   x") << "1,7";
        QTest::newRow("down keeps the column past a short line")
            << QByteArray("abcdef\nx\nabcdef") << QStringList{"at:1,5", "Down"} << QByteArray("abcdef\nx\nabcdef") << "2,5";
        // The selection ends at the very start of the third line and covers none of its
        // characters, so that line is not indented.
        QTest::newRow("block indent of selected lines")
            << QByteArray("a\nb\nc") << QStringList{"Shift+Down", "Shift+Down", "Ctrl+Shift+I"} << QByteArray("  a\n  b\nc") << "3,1";
        // With nothing selected the caret's line is indented by two, and the caret moves with its
        // text from column 2 to 4.
        QTest::newRow("block indent of the caret line") << QByteArray("a\n b") << QStringList{"at:2,2", "Ctrl+Shift+I"}
                                                        << QByteArray("a\n   b") << "2,4";
        // Up to two columns come off each line: "   a" keeps one blank, " b" loses the only one it
        // has, and "c" has none to lose.
        QTest::newRow("block unindent") << QByteArray("   a\n b\nc") << QStringList{"Ctrl+A", "Ctrl+Shift+U"}
                                        << QByteArray(" a\nb\nc") << "3,2";
        // A tab can't lose two columns and remain a tab, so its eight columns are rewritten as the
        // six blanks left over.
        QTest::newRow("block unindent of a tab") << QByteArray("\ta") << QStringList{"Ctrl+Shift+U"} << QByteArray("      a") << "1,1";
        // In overwrite mode X and Y replace a and b. After the second Insert, Z goes in before c
        // and replaces nothing.
        QTest::newRow("insert toggles overwrite") << QByteArray("abc") << QStringList{"Insert", "type:XY", "Insert", "type:Z"}
                                                  << QByteArray("XYZc") << "1,4";
        // Only the rest of the word goes: "ne" is deleted and the blank after it stays.
        QTest::newRow("ctrl+t deletes to the word end") << QByteArray("one two") << QStringList{"at:1,2", "Ctrl+T"}
                                                        << QByteArray("o two") << "1,2";
        QTest::newRow("ctrl+backspace deletes the word before")
            << QByteArray("one two") << QStringList{"End", "Ctrl+Backspace"} << QByteArray("one ") << "1,5";
        QTest::newRow("ctrl+y deletes the line") << QByteArray("a\nb\nc") << QStringList{"at:2,1", "Ctrl+Y"}
                                                 << QByteArray("a\nc") << "2,1";
        QTest::newRow("ctrl+shift+y deletes to the line end")
            << QByteArray("abc\nd") << QStringList{"at:1,2", "Ctrl+Shift+Y"} << QByteArray("a\nd") << "1,2";
        // Delete takes "b" and Backspace "a". Shift+Backspace then finds the caret at the start of
        // the text and has nothing to delete.
        QTest::newRow("delete and backspace") << QByteArray("abcd") << QStringList{"at:1,2", "Delete", "Backspace", "Shift+Backspace"}
                                              << QByteArray("cd") << "1,1";
        // The two typed letters are one undo step. If each were its own, the last undo, after the
        // redo, would leave "ab" instead of "a".
        QTest::newRow("undo and redo") << QByteArray("a") << QStringList{"End", "type:bc", "Ctrl+Z", "Ctrl+Shift+Z", "Alt+Backspace"}
                                       << QByteArray("a") << "1,2";
        QTest::newRow("fold keys and word markup do nothing")
            << QByteArray("abc") << QStringList{"at:1,2", "Alt+Shift+1", "Alt+Shift+0", "Alt+Shift+Insert", "Alt+M"}
            << QByteArray("abc") << "1,2";
        // A letter pressed with Ctrl or Alt must not end up in the text just because no command is
        // bound to it.
        QTest::newRow("unbound ctrl and alt keys type nothing")
            << QByteArray("abc") << QStringList{"at:1,2", "Ctrl+B", "Alt+X", "Escape", "F5", "Shift+F7"} << QByteArray("abc") << "1,2";
        // The inner pair is counted on the way, so the bracket at column 2 leads to the one at 8
        // and not to the first closing one at 6.
        QTest::newRow("match bracket") << QByteArray("a(b(c)d)e") << QStringList{"at:1,2", "Ctrl+Shift+B"}
                                       << QByteArray("a(b(c)d)e") << "1,8";
        QTest::newRow("word moves") << QByteArray("one two three") << QStringList{"Ctrl+Right", "Ctrl+Right", "Ctrl+Left"}
                                    << QByteArray("one two three") << "1,5";
        QTest::newRow("editor end and top") << QByteArray("a\nb\ncd") << QStringList{"Ctrl+End"} << QByteArray("a\nb\ncd") << "3,3";
        // Home doesn't stop at the first character that isn't blank.
        QTest::newRow("home goes to column 1") << QByteArray("   x") << QStringList{"End", "Home"} << QByteArray("   x") << "1,1";
        // Ctrl+4 asks for a bookmark that was never set and leaves the caret alone. Ctrl+3 then
        // returns to the exact column, not just to the line.
        QTest::newRow("bookmarks") << QByteArray("abc\ndef\nghi")
                                   << QStringList{"at:2,3", "Ctrl+Shift+3", "Ctrl+Home", "Ctrl+4", "Ctrl+3"}
                                   << QByteArray("abc\ndef\nghi") << "2,3";
        // A number holds one place, so setting it again forgets the first.
        QTest::newRow("a bookmark moves when set again")
            << QByteArray("abc\ndef\nghi") << QStringList{"at:1,2", "Ctrl+Shift+5", "at:3,3", "Ctrl+Shift+5", "Ctrl+Home", "Ctrl+5"}
            << QByteArray("abc\ndef\nghi") << "3,3";
    }
    // The caret is compared as well as the bytes, because a caret past the end of a line leaves no
    // trace in the text.
    void editing()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, expected);
        QFETCH(QString, caret);
        SourceEditor* editor = fresh(text);
        run(editor, steps);
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), expected);
        QCOMPARE(caretText(editor), caret);
    }

    // Each row gives the selection mode expected after the steps and the text that Ctrl+C must
    // then put on the clipboard.
    void selections_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("copied");

        const int normal = int(SourceEditor::SelectionMode::Normal);
        const int column = int(SourceEditor::SelectionMode::Column);
        const int lines = int(SourceEditor::SelectionMode::Lines);
        QTest::newRow("shift extends") << QByteArray("12345\nabcde") << QStringList{"at:1,2", "Shift+Down", "Shift+Right"} << normal
                                       << "2345\nab";
        // The anchor is at column 2 and the caret at column 4 a line below. Read as a block that
        // is columns 2 and 3 of both lines, and a copied block ends each of its rows with a line
        // break, the last one too.
        QTest::newRow("ctrl+f turns it into a block") << QByteArray("12345\nabcde")
                                                      << QStringList{"at:1,2", "Shift+Down", "Shift+Right", "Shift+Right", "Ctrl+F"}
                                                      << column << "23\nbc\n";
        // Ctrl+F converts the selection at hand without setting a lasting mode. The next Shift
        // move carries on from the same anchor, from column 2 of the first line to column 3 of the
        // second.
        QTest::newRow("after ctrl+f shift moves select normally again")
            << QByteArray("12345\nabcde") << QStringList{"at:1,2", "Shift+Down", "Ctrl+F", "Shift+Right"} << normal << "2345\nab";
        QTest::newRow("alt+shift selects a column")
            << QByteArray("12345\nabcde\nvwxyz") << QStringList{"at:1,2", "Alt+Shift+Down", "Alt+Shift+Down", "Alt+Shift+Right"}
            << column << "2\nb\nw\n";
        // Unlike Ctrl+F, Ctrl+Shift+C sets a mode that stays, so a plain Shift move made later
        // selects a block.
        QTest::newRow("column mode for shift moves")
            << QByteArray("12345\nabcde") << QStringList{"Ctrl+Shift+C", "at:1,3", "Shift+Down", "Shift+Right"} << column << "3\nc\n";
        // The columns of anchor and caret don't matter here: both lines are taken whole, line
        // breaks included.
        QTest::newRow("lines mode") << QByteArray("12345\nabcde\nxyz") << QStringList{"Ctrl+Shift+L", "at:1,3", "Shift+Down"} << lines
                                    << "12345\nabcde\n";
        QTest::newRow("back to normal mode") << QByteArray("12345\nabcde")
                                             << QStringList{"Ctrl+Shift+C", "Ctrl+Shift+N", "at:1,3", "Shift+Right"} << normal << "3";
        // Selecting everything gives a normal selection even in column mode, so no line break is
        // added at the end.
        QTest::newRow("select all") << QByteArray("ab\ncd") << QStringList{"Ctrl+Shift+C", "Ctrl+A"} << normal << "ab\ncd";
        // A line too short for the block still gives a row, an empty one, so the rows below keep
        // their places when pasted.
        QTest::newRow("column block through a short line")
            << QByteArray("abcdef\nx\nabcdef") << QStringList{"at:1,3", "Alt+Shift+Down", "Alt+Shift+Down", "Alt+Shift+Right"}
            << column << "c\n\nc\n";
    }
    void selections()
    {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, steps);
        QFETCH(int, mode);
        QFETCH(QString, copied);
        SourceEditor* editor = fresh(text);
        // A known text goes on the clipboard first. If Ctrl+C did nothing, the comparison would
        // show "before" and not something left by an earlier row.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        run(editor, steps);
        // The mode is read before the copy, so it reflects the steps alone.
        QCOMPARE(int(editor->activeSelectionMode()), mode);
        press(editor, "Ctrl+C");
        QCOMPARE(QApplication::clipboard()->text(), copied);
        // Neither selecting nor copying may change the document.
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), text);
    }

    // Cut, copy and paste keep the selection mode for pastes back into the editor.
    void clipboardCarriesTheMode()
    {
        SourceEditor* editor = fresh("12345\nabcde\nvwxyz");
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        press(editor, "Ctrl+C"); // nothing selected: the clipboard stays
        press(editor, "Ctrl+X");
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("untouched"));

        // This cuts a block of columns 2 and 3 from the first two lines: "23" and "bc".
        run(editor, {"at:1,2", "Alt+Shift+Down", "Alt+Shift+Right", "Alt+Shift+Right", "Ctrl+X"});
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("145\nade\nvwxyz"));
        // The block goes back in as a block, "23" into the caret's line and "bc" into the line
        // below at the same column. Pasted as ordinary text it would have split the line.
        run(editor, {"at:2,1", "Ctrl+V"});
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("145\n23ade\nbcvwxyz"));
        // Both rows of the paste come out with a single undo.
        press(editor, "Ctrl+Z");
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("145\nade\nvwxyz"));

        // Text from elsewhere pastes as it stands, over the selection.
        QApplication::clipboard()->setText(QStringLiteral("P\nQ"));
        run(editor, {"at:1,1", "Shift+Right", "Shift+Insert"});
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("P\nQ45\nade\nvwxyz"));

        // Whole lines go in before the caret line.
        run(editor, {"Ctrl+Shift+L", "at:3,2", "Shift+Right", "Ctrl+Insert", "Ctrl+Shift+N", "at:1,1", "Ctrl+V"});
        // The lines were copied in lines mode but pasted after Ctrl+Shift+N, so it is the
        // clipboard and not the editor's present mode that makes "ade" go in as a whole line.
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("ade\nP\nQ45\nade\nvwxyz"));
        // The caret stays with the text it was on, which is now one line further down.
        QCOMPARE(caretText(editor), QStringLiteral("2,1"));
        // The mode is carried beside the plain text and not instead of it, so other programs can
        // still paste.
        QVERIFY(QApplication::clipboard()->mimeData()->hasText());
    }

    void documentsRoundTripByteForByte()
    {
        // The bytes mix all three kinds of line end, a zero byte and bytes that aren't valid
        // UTF-8, so any clean-up on loading would show.
        const char raw[] = "10 PRINT \"caf\xC3\xA9\"\r\n20 x\0y\r30 \xFF\xFE\xC3\n\n\r\n40 ' end";
        const QByteArray bytes(raw, sizeof raw - 1);
        SourceEditor* editor = fresh();
        // Read in pieces of a few bytes: nothing is lost or doubled at their seams.
        std::size_t at = 0;
        // The reader fills the buffer with at most five bytes a call and returns how many, then 0
        // at the end. In pieces of five, the fifth ends right after the lone "\r", where a loader
        // can't yet know whether "\n" follows.
        editor->loadText(static_cast<std::size_t>(bytes.size()), [&](char* buffer, std::size_t capacity) {
            const std::size_t piece = std::min<std::size_t>({capacity, 5, static_cast<std::size_t>(bytes.size()) - at});
            std::copy_n(bytes.constData() + at, piece, buffer);
            at += piece;
            return piece;
        });
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), bytes);
        // Saving trims edited lines only, and none was edited, so these bytes must match too.
        QCOMPARE(savedBytes(editor), bytes);
        QVERIFY(!editor->isModified());
        // New lines take the document's line end.
        run(editor, {"Ctrl+End", "Return"});
        // The ten bytes compared are the eight of the last line and the "\r\n" that Return added.
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()).right(10), QByteArray("40 ' end\r\n"));

        editor->loadBytes("a\rb");
        run(editor, {"End", "Return"});
        // The new line end is a lone "\r", as in the loaded text. It goes in after "a", which
        // leaves two of them in a row.
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("a\r\rb"));
        // Clearing also forgets the "\r" of the last document: the next Return gives "\n".
        editor->clearText();
        run(editor, {"type:x", "Return"});
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("x\n"));
    }

    // A source that cannot be read at all leaves the text; one that fails part-way
    // leaves it empty, never half-loaded.
    void failedLoads()
    {
        SourceEditor* editor = fresh("keep me");
        // Makes a reader that gives one byte a call and throws after the given number of good
        // reads. With 0 the first call throws; with 3 it has given three of the ten bytes
        // announced.
        const auto failingAfter = [](int goodReads) {
            // The counter lives in the returned lambda, which has to be mutable to change it, so
            // each load starts from its own zero.
            return [goodReads, reads = 0](char* buffer, std::size_t) mutable -> std::size_t {
                if (reads++ == goodReads)
                    throw std::runtime_error("unreadable");
                buffer[0] = 'x';
                return 1;
            };
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, editor->loadText(10, failingAfter(0)));
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("keep me"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, editor->loadText(10, failingAfter(3)));
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray());
        // The emptied text counts as unmodified, even though "keep me" is gone.
        QVERIFY(!editor->isModified());
    }

    void savedTextTrimsEditedLinesAndKeepsTheCaret()
    {
        SourceEditor* editor = fresh("keep  \n");
        run(editor, {"at:2,1", "type:abc  "});
        // "keep  " was only loaded and keeps its blanks; "abc  " was typed and loses them.
        QCOMPARE(savedBytes(editor), QByteArray("keep  \nabc"));
        // The caret keeps its column although the blanks under it are gone; it now stands two
        // columns past the end of "abc".
        QCOMPARE(caretText(editor), QStringLiteral("2,6"));
        run(editor, {"type:d"});
        // Typing there fills the gap again, so a save in the middle of typing doesn't change what
        // the user ends up with.
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("keep  \nabc  d"));
    }

    // Columns on a long line are counted from points kept along it rather than from the
    // line's start; they must agree with Scintilla's own count everywhere, also after
    // edits before, at and after the kept points.
    void longLineColumnsAgreeWithScintilla()
    {
        // 100 KiB of one line: words, tabs, multi-byte characters and every kind of
        // byte that Scintilla steps over on its own.
        const char* pieces[] = {"PRINT ", "\t", "x", "caf\xC3\xA9 ", "\xE6\xBC\xA2", "\xF0\x9F\x98\x80", "\x80",
                                "\xC0\x80", "\xED\xA0\x80", "\xEF\xBF\xBE", "\xF4\x90\x80\x80", "\xF0\x9F\xBF",
                                "\xE2\x82", "  \t ", "\xF3\xBF\xBF\xBF"};
        // The fixed seed builds the same line on every run, so a failure at some position can be
        // repeated.
        std::mt19937 random(11);
        std::string line;
        while (line.size() < (100u << 10))
            line += pieces[random() % std::size(pieces)];
        SourceEditor* editor = fresh(QByteArray::fromStdString(line + "\nshort\tline\n"));

        // Compares both directions, position to column and column to position, on the first line.
        // A failed QVERIFY2 returns from this lambda only, which is why the callers ask
        // currentTestFailed() before going on.
        const auto agrees = [editor](const char* when) {
            const long end = editor->SendScintilla(Scintilla::SCI_GETLINEENDPOSITION, 0);
            // Every character boundary in a few stretches, and a spread of others.
            std::vector<long> positions;
            // Steps by whole characters as Scintilla sees them, so a position never falls inside
            // one.
            for (long p = 0; p < end; p = editor->SendScintilla(Scintilla::SCI_POSITIONAFTER, p))
                if (p < 200 || (p > 70000 && p < 70200) || p > end - 200 || p % 1999 < 2)
                    positions.push_back(p);
            positions.push_back(end);
            // The shuffle makes the questions jump back and forth along the line. Asked in order,
            // they would only show that the kept points work when walked from left to right.
            std::shuffle(positions.begin(), positions.end(), std::mt19937(5));
            for (long p : positions)
                QVERIFY2(editor->columnAt(p) == editor->SendScintilla(Scintilla::SCI_GETCOLUMN, p),
                         qPrintable(QStringLiteral("%1: position %2").arg(when).arg(p)));
            const long lastColumn = editor->SendScintilla(Scintilla::SCI_GETCOLUMN, end);
            // Goes through the first 200 columns one by one, then in large steps, and up to 20
            // columns past the end, where both sides must stop at the end of the line and report
            // its column.
            for (long column = 0; column < lastColumn + 20; column += column < 200 ? 1 : 2011) {
                const long position = editor->SendScintilla(Scintilla::SCI_FINDCOLUMN, 0, column);
                const auto [found, reached] = editor->positionAtColumn(0, column);
                QVERIFY2(found == position && reached == editor->SendScintilla(Scintilla::SCI_GETCOLUMN, position),
                         qPrintable(QStringLiteral("%1: column %2").arg(when).arg(column)));
            }
        };
        agrees("loaded");
        if (QTest::currentTestFailed())
            return;
        // A tab typed in the middle shifts the columns after it; one at the end and
        // one at the start shift those after them.
        editor->SendScintilla(Scintilla::SCI_INSERTTEXT, 70000UL, "\t");
        agrees("tab in the middle");
        if (QTest::currentTestFailed())
            return;
        editor->SendScintilla(Scintilla::SCI_DELETERANGE, 90000UL, 5000L);
        // The two characters added near the start move every later position by three bytes, and
        // the tab moves the columns by an amount that depends on where it falls.
        editor->SendScintilla(Scintilla::SCI_INSERTTEXT, 3UL, "\xC3\xA9\t");
        agrees("edits at the start");
        if (QTest::currentTestFailed())
            return;
        // Typing at the end of the line, as a user would, with the status column.
        run(editor, {"Ctrl+Home", "End", "type:ab\tc"});
        // caretColumn() counts from 1 and Scintilla's column from 0.
        QCOMPARE(editor->caretColumn(),
                 editor->SendScintilla(Scintilla::SCI_GETCOLUMN, editor->caretPosition()) + 1);
        // A line break in the middle makes two lines of it.
        editor->SendScintilla(Scintilla::SCI_INSERTTEXT, 50000UL, "\n");
        agrees("split");
        // agrees() looks only at the first line, so the half that is now the second line gets its
        // own check: columns there count from the new line's start.
        QCOMPARE(editor->columnAt(editor->SendScintilla(Scintilla::SCI_POSITIONFROMLINE, 1) + 5),
                 editor->SendScintilla(Scintilla::SCI_GETCOLUMN, editor->SendScintilla(Scintilla::SCI_POSITIONFROMLINE, 1) + 5));
    }

    // Each blink redraws the caret's line up to the caret: on a line of megabytes the
    // caret stays lit instead.
    void caretStaysLitOnAHugeLine()
    {
        // The middle line is 1100 KiB long, with a short line on either side, so the caret can
        // enter it and leave it again with Down.
        SourceEditor* editor = fresh(QByteArray("short\n") + QByteArray(1100 << 10, 'x') + "\nshort\n");
        const long blinking = editor->SendScintilla(Scintilla::SCI_GETCARETPERIOD);
        // If blinking were off to begin with, the period would be 0 throughout and the checks
        // below would show nothing.
        QVERIFY(blinking > 0);
        run(editor, {"Down"});
        // A period of 0 is how Scintilla is told not to blink. Leaving the line must bring back
        // the very period read above.
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETCARETPERIOD), 0L);
        run(editor, {"Down"});
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETCARETPERIOD), blinking);
    }

    void changeBarsFollowEditsAndSaves()
    {
        SourceEditor* editor = fresh("one\ntwo\nthree\n");
        QCOMPARE(editor->lineChange(1), SourceEditor::LineChange::None);
        run(editor, {"at:2,4", "type:!"});
        QCOMPARE(editor->lineChange(0), SourceEditor::LineChange::None);
        QCOMPARE(editor->lineChange(1), SourceEditor::LineChange::Modified);
        QCOMPARE(editor->lineChange(2), SourceEditor::LineChange::None);
        editor->markSaved();
        QVERIFY(!editor->isModified());
        // Saving turns the bar into the saved kind and doesn't remove it: the line still differs
        // from what was loaded.
        QCOMPARE(editor->lineChange(1), SourceEditor::LineChange::Saved);
        // A line break at the start of a line adds a line before it; the moved line is
        // unchanged. One inside a line changes both halves.
        run(editor, {"at:3,1", "Return"});
        // Bars move with their lines. The added empty line has index 2, and "three" goes from 2 to
        // 3 without a bar.
        QCOMPARE(editor->lineChange(1), SourceEditor::LineChange::Saved);
        QCOMPARE(editor->lineChange(2), SourceEditor::LineChange::Modified);
        QCOMPARE(editor->lineChange(3), SourceEditor::LineChange::None);
        run(editor, {"at:4,3", "Return"});
        // The break splits "three" into "th" and "ree", both changed; the empty last line after
        // them isn't.
        QCOMPARE(editor->lineChange(3), SourceEditor::LineChange::Modified);
        QCOMPARE(editor->lineChange(4), SourceEditor::LineChange::Modified);
        QCOMPARE(editor->lineChange(5), SourceEditor::LineChange::None);
        // Joining lines merges their bars.
        run(editor, {"at:2,1", "Backspace"});
        // The join puts "two!" on the first line and moves the rest up by one, so index 1 is now
        // the added empty line and index 2 is "th".
        QCOMPARE(editor->lineChange(1), SourceEditor::LineChange::Modified);
        QCOMPARE(editor->lineChange(2), SourceEditor::LineChange::Modified);
        editor->loadBytes("other\n");
        // Loading a text starts afresh, with no bars left from the last one, and clearing it after
        // an edit does the same.
        QCOMPARE(editor->lineChange(0), SourceEditor::LineChange::None);
        run(editor, {"type:x"});
        editor->clearText();
        QCOMPARE(editor->lineChange(0), SourceEditor::LineChange::None);
        QVERIFY(!editor->isModified());
    }

    // The bars are drawn in the two-pixel part after the line numbers.
    void changeBarsAreDrawn()
    {
        SourceEditor* editor = fresh("one\ntwo\n");
        run(editor, {"at:2,2", "type:x"});
        // Gives the colour of the pixel at the bar of a line. The widths of the first three
        // margins add up to the left edge of the fourth, which holds the bars, and three pixels
        // down is within the line.
        const auto barColour = [editor](long line) {
            long x = 0;
            for (int margin = 0; margin < 3; ++margin)
                x += editor->SendScintilla(Scintilla::SCI_GETMARGINWIDTHN, margin);
            const long y = editor->SendScintilla(Scintilla::SCI_POINTYFROMPOSITION, 0UL,
                                                 editor->SendScintilla(Scintilla::SCI_POSITIONFROMLINE, line)) + 3;
            return editor->viewport()->grab().toImage().pixelColor(int(x), int(y)).name();
        };
        QCOMPARE(barColour(1), QStringLiteral("#fce900"));
        // A line without a change shows the plain button face there, so the colour above does come
        // from the bar.
        QCOMPARE(barColour(0), toQColor(clBtnFace, ColourUse::Background, editor->palette()).name());
        editor->markSaved();
        QCOMPARE(barColour(1), QStringLiteral("#008000"));
    }

    void gutterParts()
    {
        SourceEditor* editor = fresh();
        // The -1 stands for the line number margin, whose width follows the number of digits and
        // is checked further down.
        const int widths[] = {24, -1, 1, 2, 1, 1, 1, 10};
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETMARGINS), 8L);
        for (int margin = 0; margin < 8; ++margin)
            if (widths[margin] >= 0)
                QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETMARGINWIDTHN, margin), long(widths[margin]));
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETMARGINBACKN, 5), long(clWhite));
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETMARGINBACKN, 6), long(clGray));

        QByteArray text;
        // Makes 98 lines with a line break each; the empty one after the last break is the 99th.
        for (int line = 1; line < 99; ++line)
            text += "x\n";
        editor->loadBytes(text.toStdString()); // 99 lines
        const long twoDigits = editor->SendScintilla(Scintilla::SCI_GETMARGINWIDTHN, 1);
        QCOMPARE(editor->lineNumberDigits(), 2);
        // One more line makes 100, the first number with three digits.
        run(editor, {"Ctrl+End", "Return"});
        // Lets work waiting in the event loop finish before the width is read.
        QCoreApplication::processEvents();
        QCOMPARE(editor->lineNumberDigits(), 3);
        QVERIFY(editor->SendScintilla(Scintilla::SCI_GETMARGINWIDTHN, 1) > twoDigits);
    }

    void designLookAndColours()
    {
        SourceEditor* editor = fresh("x");
        QCOMPARE(editor->backgroundColourValue(), clCream);
        QCOMPARE(editor->textColourValue(), clDefault);
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_STYLEGETBACK, Scintilla::STYLE_DEFAULT), long(clCream));
        char family[64] = {};
        // Scintilla writes the name into the caller's buffer, which has to be large enough for it
        // and its terminator.
        editor->SendScintilla(Scintilla::SCI_STYLEGETFONT, Scintilla::STYLE_DEFAULT, family);
        QCOMPARE(QByteArray(family), QByteArray("Courier New"));
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETFONTQUALITY), long(Scintilla::SC_EFF_QUALITY_NON_ANTIALIASED));
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETEDGECOLUMN), 80L);
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETEDGECOLOUR), long(clSilver));
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETTABWIDTH), 8L);
        // Keyword and variable bold, comment italic; the twins are bold.
        QVERIFY(editor->SendScintilla(Scintilla::SCI_STYLEGETBOLD, int(TokenKind::Keyword)));
        QVERIFY(editor->SendScintilla(Scintilla::SCI_STYLEGETBOLD, int(TokenKind::Variable)));
        QVERIFY(editor->SendScintilla(Scintilla::SCI_STYLEGETITALIC, int(TokenKind::Comment)));
        QVERIFY(!editor->SendScintilla(Scintilla::SCI_STYLEGETBOLD, int(TokenKind::Identifier)));
        // Each token style has a twin at a fixed distance that differs in being bold, also where
        // the style itself isn't, as for identifiers.
        QVERIFY(editor->SendScintilla(Scintilla::SCI_STYLEGETBOLD, int(TokenKind::Identifier) + BoldTwinOffset));
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_STYLEGETFORE, int(TokenKind::Variable)), long(clPurple));
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_STYLEGETFORE, int(TokenKind::Keyword)), long(clBlue));

        editor->setTokenColourValue(TokenKind::Keyword, 0x00123456);
        // A new colour must reach the twin as well, or a token would change colour while it is
        // shown bold.
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_STYLEGETFORE, int(TokenKind::Keyword) + BoldTwinOffset), 0x00123456L);
        editor->setBackgroundColourValue(clWhite);
        // The background is one for the whole text, so it is checked on a token style and not only
        // on the default one.
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_STYLEGETBACK, int(TokenKind::Number)), long(clWhite));
        // A system colour value is kept as it is and drawn from the palette.
        editor->setTextColourValue(clHighlight);
        QCOMPARE(editor->textColourValue(), clHighlight);
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_STYLEGETFORE, int(TokenKind::Identifier)),
                 toScintillaColour(editor->palette().color(QPalette::Highlight)));
    }

    void colourValues_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("use");
        QTest::addColumn<QColor>("expected");
        QPalette palette;
        // The lowest byte is red and the third is blue, so 0x00123456 gives red 0x56, green 0x34
        // and blue 0x12.
        QTest::newRow("ordinary") << 0x00123456 << 0 << QColor(0x56, 0x34, 0x12);
        // The same value stands for two colours, so the caller has to say what it is for: the
        // palette's text colour in front, its base colour behind.
        QTest::newRow("default foreground") << clDefault << 0 << palette.color(QPalette::Text);
        QTest::newRow("default background") << clDefault << 1 << palette.color(QPalette::Base);
        QTest::newRow("button face") << clBtnFace << 1 << palette.color(QPalette::Button);
        QTest::newRow("highlight text") << clHighlightText << 0 << palette.color(QPalette::HighlightedText);
        // Magenta is passed in as the fallback because no other row expects it, so it can only
        // have come from there.
        QTest::newRow("none gives the fallback") << clNone << 0 << QColor(Qt::magenta);
    }
    void colourValues()
    {
        QFETCH(int, value);
        QFETCH(int, use);
        QFETCH(QColor, expected);
        QCOMPARE(toQColor(value, use ? ColourUse::Background : ColourUse::Foreground, QPalette(), QColor(Qt::magenta)), expected);
    }

    void bracketsAndQuotesShowBold()
    {
        SourceEditor* editor = fresh("x = (a + b) + \"s\"");
        const auto style = [editor](long position) { return editor->SendScintilla(Scintilla::SCI_GETSTYLEAT, position); };
        // The caret stands right before the opening bracket at position 4, whose partner is at 10.
        run(editor, {"at:1,5"});
        // Events still waiting are handled before the styles are read, here and after each move
        // below.
        QCoreApplication::processEvents();
        QCOMPARE(style(4), long(BoldTwinOffset));
        QCOMPARE(style(10), long(BoldTwinOffset));
        run(editor, {"at:1,2"});
        QCoreApplication::processEvents();
        // Once the caret has left, both go back to their plain style. Only the bold twin may have
        // been used, never a change of the style itself.
        QCOMPARE(style(4), 0L);
        QCOMPARE(style(10), 0L);
        run(editor, {"at:1,16"}); // after the opening quote
        QCoreApplication::processEvents();
        QCOMPARE(style(14), long(BoldTwinOffset));
        QCOMPARE(style(16), long(BoldTwinOffset));
        // Showing a pair in bold changes styles, not text, so it must not count as an edit.
        QVERIFY(!editor->isModified());
    }

    void mouseMap()
    {
        SourceEditor* editor = fresh("first line\nsecond line\n\nthird para\nstill third\n");
        QSignalSpy popups(editor, &SourceEditor::popupRequested);
        QWidget* view = editor->viewport();
        const long second = editor->SendScintilla(Scintilla::SCI_POSITIONFROMLINE, 1);

        // Right button in the text and in the gutter: menu, caret stays.
        run(editor, {"at:1,3"});
        QTest::mouseClick(view, Qt::RightButton, {}, pointOf(editor, second + 4));
        // Five pixels from the left is inside the first margin, which is 24 wide.
        QTest::mouseClick(view, Qt::RightButton, {}, QPoint(5, pointOf(editor, second).y()));
        QCOMPARE(popups.count(), 2);
        QCOMPARE(caretText(editor), QStringLiteral("1,3"));

        // Left click in the gutter and Alt+click in the text do nothing: the caret and the
        // selection stay, and Shift+Right goes on with that selection.
        const auto selection = [editor] {
            return QStringLiteral("%1-%2").arg(editor->SendScintilla(Scintilla::SCI_GETSELECTIONSTART))
                .arg(editor->SendScintilla(Scintilla::SCI_GETSELECTIONEND));
        };
        run(editor, {"Shift+Right", "Shift+Right"});
        // The anchor is at position 2, so each Shift+Right moves only the far end: 2-4 here and
        // 2-5 after the gutter clicks.
        QCOMPARE(selection(), QStringLiteral("2-4"));
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, pointOf(editor, second).y()));
        QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(5, pointOf(editor, second).y()));
        QCOMPARE(selection(), QStringLiteral("2-4"));
        run(editor, {"Shift+Right"});
        QCOMPARE(selection(), QStringLiteral("2-5"));
        run(editor, {"at:1,3"});
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(5, pointOf(editor, second).y()));
        QTest::mouseClick(view, Qt::LeftButton, Qt::AltModifier, pointOf(editor, second + 2));
        QCOMPARE(caretText(editor), QStringLiteral("1,3"));
        QVERIFY(!editor->hasSelectedText());

        // Click, then Shift+click extends.
        QTest::mouseClick(view, Qt::LeftButton, {}, pointOf(editor, second));
        QCOMPARE(caretText(editor), QStringLiteral("2,1"));
        // Waits until the next press can no longer count as a second click at the same place,
        // which would select a word.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, pointOf(editor, second + 6));
        QCOMPARE(selectedText(editor), QStringLiteral("second"));

        // Pressing inside the selection and dragging starts a new selection.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mousePress(view, Qt::LeftButton, {}, pointOf(editor, second + 2));
        // The event is built by hand so that it carries the held left button; without it the move
        // would not be a drag.
        QMouseEvent move(QEvent::MouseMove, pointOf(editor, second + 9), view->mapToGlobal(pointOf(editor, second + 9)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, pointOf(editor, second + 9));
        // The text is unchanged, so the drag did not move the selected word as drag and drop
        // would.
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("first line\nsecond line\n\nthird para\nstill third\n"));
        // The new selection runs from the press at offset 2 of the line to the release at offset
        // 9.
        QCOMPARE(selectedText(editor), QStringLiteral("cond li"));

        // Clicking right of a short line puts the caret there; typing fills blanks.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        // A point on the second line, 60 pixels right of where its eleven characters end.
        const QPoint far(pointOf(editor, second + 11).x() + 60, pointOf(editor, second).y());
        // Transposing twice gives the same point back. The click on the first line drops the
        // selection before the one that matters.
        QTest::mouseClick(view, Qt::LeftButton, {}, pointOf(editor, 3).transposed().transposed());
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        QTest::mouseClick(view, Qt::LeftButton, {}, far);
        // The line ends at column 12, so anything greater is past the end.
        QVERIFY(editor->caretColumn() > 12);
        const long column = editor->caretColumn();
        QTest::keyClicks(editor, "!");
        // The blanks fill exactly the gap: had the click landed at column 15, there would be three
        // of them before the "!".
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()).split('\n')[1],
                 QByteArray("second line") + QByteArray(int(column - 12), ' ') + "!");
    }

    void multipleClicks()
    {
        SourceEditor* editor = fresh("alpha beta\ngamma\n\ndelta\n");
        QWidget* view = editor->viewport();
        // Offset 7 is the "e" of "beta".
        const QPoint onBeta = pointOf(editor, 7);
        // The four clicks follow each other without a wait, so they count as one series: the
        // second selects the word, the third the line and the fourth the paragraph.
        QTest::mouseClick(view, Qt::LeftButton, {}, onBeta);
        QTest::mouseDClick(view, Qt::LeftButton, {}, onBeta);
        QCOMPARE(selectedText(editor), QStringLiteral("beta"));
        QTest::mouseClick(view, Qt::LeftButton, {}, onBeta);
        // Only the start is compared, which leaves open whether the line's own break is part of
        // the selection.
        QVERIFY(selectedText(editor).startsWith(QStringLiteral("alpha beta")));
        QTest::mouseDClick(view, Qt::LeftButton, {}, onBeta);
        // The paragraph ends at the empty line, so "delta" isn't in it.
        QCOMPARE(selectedText(editor), QStringLiteral("alpha beta\ngamma"));
    }

    void wheelScrollsWithAnyModifier()
    {
        QByteArray text;
        for (int line = 0; line < 300; ++line)
            text += "line\n";
        SourceEditor* editor = fresh(text);
        for (Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ControlModifier),
                                                Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
            // Read anew in each round, since the rounds scroll on from where the last one stopped.
            const long before = editor->SendScintilla(Scintilla::SCI_GETFIRSTVISIBLELINE);
            // An angle of -120 is one notch of an ordinary wheel, turned down.
            QWheelEvent wheel(QPointF(100, 100), editor->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
            QApplication::sendEvent(editor->viewport(), &wheel);
            QVERIFY(editor->SendScintilla(Scintilla::SCI_GETFIRSTVISIBLELINE) > before);
            // Scintilla's own answer to Ctrl and the wheel is to zoom; here it must scroll like
            // the others.
            QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETZOOM), 0L);
        }
    }

    // Past the end of a line the caret goes up to column 1024, or one column past the
    // longest line when that is further.
    void caretPastTheEndStopsAtTheLimit()
    {
        SourceEditor* editor = fresh("ab\n");
        run(editor, {"End"});
        // From column 3, 1100 moves would lead past 1024 if nothing stopped them.
        for (int i = 0; i < 1100; ++i)
            press(editor, "Right");
        QCOMPARE(caretText(editor), QStringLiteral("1,1024"));
        editor->loadBytes(std::string(1500, 'x') + "\nab");
        run(editor, {"at:2,3"});
        for (int i = 0; i < 1600; ++i)
            press(editor, "Right");
        // The first line has 1500 characters, more than the usual limit, so on the short second
        // line the caret gets as far as column 1501.
        QCOMPARE(caretText(editor), QStringLiteral("2,1501"));
    }

    // The key handler sees every key before the editor acts on it.
    void keyDownComesFirst()
    {
        SourceEditor* editor = fresh("abc");
        QStringList seen;
        // Notes where the caret is at the moment the signal comes. The first Right is seen at 1,1,
        // so the handler ran before the move.
        connect(editor, &SourceEditor::keyDown, editor, [&](QKeyEvent*) { seen << caretText(editor); });
        run(editor, {"Right", "Right", "Shift", "Ctrl+F", "F5"});
        // Ctrl+F arrives as Ctrl, then F.
        QCOMPARE(seen, (QStringList{"1,1", "1,2", "1,3", "1,3", "1,3", "1,3"}));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestSourceEditor)
#include "test_source_editor.moc"
