// SPDX-License-Identifier: GPL-3.0-or-later
// What assistive technology reads of the source editor, the output pane and the status
// line: text, character count, caret, selection, spans and changes, in characters.
#include "app/editor_windows.h"
#include "editor/accessible_views.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "sandbox.h"

#include <QAccessible>
#include <QLabel>
#include <QStatusBar>
#include <QTest>

namespace {

using Scintilla = QsciScintillaBase;

// Types text as the window system sends it: one key event per character.
void typeText(QWidget* widget, const QString& text)
{
    for (const uint code : text.toUcs4()) {
        const QString character = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        QKeyEvent press(QEvent::KeyPress, code < 0x80 ? QChar(code).toUpper().unicode() : 0, Qt::NoModifier, character);
        QApplication::sendEvent(widget, &press);
    }
}

int characters(const QString& text)
{
    return static_cast<int>(text.toUcs4().size());
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

    std::unique_ptr<SourceEditor> editor_;

    SourceEditor* fresh(const QByteArray& text)
    {
        editor_ = std::make_unique<SourceEditor>();
        editor_->resize(640, 400);
        editor_->show();
        if (!QTest::qWaitForWindowExposed(editor_.get()))
            qFatal("the editor did not show");
        editor_->loadBytes(text.toStdString());
        editor_->setFocus();
        return editor_.get();
    }
    QAccessibleTextInterface* textOf(QObject* object)
    {
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
        return interface ? interface->textInterface() : nullptr;
    }
    // What a screen reader gets of the editor now: its whole text by characters.
    QString readText(QObject* object)
    {
        QAccessibleTextInterface* text = textOf(object);
        return text->text(0, text->characterCount());
    }

private slots:
    void initTestCase()
    {
        // The offscreen platform has no accessibility bridge to turn on: what Qt's
        // activation observer tells when a screen reader starts is told here.
        assistiveTechnologyChanged(true);
    }
    void cleanup() { editor_.reset(); }

    // Typing characters of one to four bytes, into text with CR LF line ends: the text,
    // its length in characters and the caret follow, through undo and redo too.
    void textCountAndCaretFollowTyping_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QString>("typed");
        QTest::newRow("ASCII") << QByteArray("10 PRINT\r\n") << QStringLiteral("x = 1");
        QTest::newRow("é and ß") << QByteArray("caf\r\n") << QStringLiteral("é ß");
        QTest::newRow("emoji") << QByteArray("\r\n") << QStringLiteral("a😀b");
        QTest::newRow("CJK") << QByteArray("x\r\ny\r\n") << QStringLiteral("漢字");
        QTest::newRow("invalid bytes before") << QByteArray("\xFF\xC3\r\n") << QStringLiteral("é");
    }
    void textCountAndCaretFollowTyping()
    {
        QFETCH(QByteArray, start);
        QFETCH(QString, typed);
        SourceEditor* editor = fresh(start);
        QAccessibleTextInterface* text = textOf(editor);
        QVERIFY(text);
        const QString before = readText(editor);
        QCOMPARE(text->characterCount(), characters(before));

        QTest::keyClick(editor, Qt::Key_End);
        typeText(editor, typed);
        // A typed character goes at the caret: after the first line's text.
        const int lineEnd = characters(before.left(before.indexOf(QLatin1Char('\r'))));
        QString expected = before;
        expected.insert(before.left(before.indexOf(QLatin1Char('\r'))).size(), typed);
        QCOMPARE(readText(editor), expected);
        QCOMPARE(text->characterCount(), characters(expected));
        QCOMPARE(text->cursorPosition(), lineEnd + characters(typed));
        QCOMPARE(text->text(lineEnd, lineEnd + characters(typed)), typed);

        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(readText(editor), before);
        QCOMPARE(text->characterCount(), characters(before));
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(readText(editor), expected);

        // A selection over the typed text.
        for (int i = 0; i < characters(typed); ++i)
            QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(text->selectionCount(), 1);
        int selectionStart = -1;
        int selectionEnd = -1;
        text->selection(0, &selectionStart, &selectionEnd);
        QCOMPARE(selectionStart, lineEnd);
        QCOMPARE(selectionEnd, lineEnd + characters(typed));
    }

    // A column block is one selection per line.
    void columnBlocksAreOneSelectionPerLine()
    {
        SourceEditor* editor = fresh("ab\xC3\xA9" "d\nefgh\nijkl\n");
        QTest::keyClick(editor, Qt::Key_Right);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(editor, Qt::Key_Down, Qt::ShiftModifier | Qt::AltModifier);
        for (int i = 0; i < 2; ++i)
            QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier | Qt::AltModifier);
        QAccessibleTextInterface* text = textOf(editor);
        QCOMPARE(text->selectionCount(), 3);
        const QList<QPair<int, int>> expected{{1, 3}, {6, 8}, {11, 13}};
        for (int i = 0; i < 3; ++i) {
            int start = -1;
            int end = -1;
            text->selection(i, &start, &end);
            QCOMPARE(qMakePair(start, end), expected[i]);
        }
        QCOMPARE(text->text(1, 3), QStringLiteral("bé"));
    }

    // Through the interface the editor is edited as by typing; the output pane is not
    // editable through it. (What assistive technology is told of each change goes
    // through Qt's bridge, which the offscreen platform has not: the end-to-end test on
    // the accessibility bus checks it.)
    void editingThroughTheInterface()
    {
        SourceEditor* editor = fresh("a\xC3\xA9\n");
        QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(editor);
        QAccessibleEditableTextInterface* editable = interface->editableTextInterface();
        QVERIFY(editable);
        editable->insertText(1, QStringLiteral("漢😀"));
        editable->replaceText(0, 1, QStringLiteral("Z"));
        editable->deleteText(3, 4);
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("Z\xE6\xBC\xA2\xF0\x9F\x98\x80\n"));
        QVERIFY(editor->isModified());
        QCOMPARE(interface->textInterface()->characterCount(), 4);
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QByteArray::fromStdString(editor->textBytes()), QByteArray("Z\xE6\xBC\xA2\xF0\x9F\x98\x80\xC3\xA9\n"));
    }

    // Spans at, before and after an offset, by character, word, line and paragraph.
    void spansByKind_data()
    {
        QTest::addColumn<int>("boundary");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("at");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The text: "x = café(1)\r\nsecond line\r\n\r\nlast"
        QTest::newRow("character") << int(QAccessible::CharBoundary) << 7 << "é" << "f" << "(";
        // Words as AT-SPI counts them: from a word's start to the next word's start.
        QTest::newRow("word, inside") << int(QAccessible::WordBoundary) << 5 << "café(" << "x = " << "1)\r\n";
        QTest::newRow("word, the first") << int(QAccessible::WordBoundary) << 0 << "x = " << "" << "café(";
        QTest::newRow("word, on a blank") << int(QAccessible::WordBoundary) << 3 << "x = " << "" << "café(";
        QTest::newRow("line") << int(QAccessible::LineBoundary) << 14 << "second line\r\n" << "x = café(1)\r\n" << "\r\n";
        QTest::newRow("paragraph") << int(QAccessible::ParagraphBoundary) << 2 << "x = café(1)\r\nsecond line\r\n" << ""
                                   << "\r\n";
    }
    void spansByKind()
    {
        QFETCH(int, boundary);
        QFETCH(int, offset);
        QFETCH(QString, at);
        QFETCH(QString, before);
        QFETCH(QString, after);
        SourceEditor* editor = fresh("x = caf\xC3\xA9(1)\r\nsecond line\r\n\r\nlast");
        QAccessibleTextInterface* text = textOf(editor);
        const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(offset, type, &start, &end), at);
        QCOMPARE(text->text(start, end), at);
        QCOMPARE(text->textBeforeOffset(offset, type, &start, &end), before);
        QCOMPARE(text->textAfterOffset(offset, type, &start, &end), after);
    }

    // The text has no attributes, but the run an offset asks about holds it: readers
    // build what they speak from runs, and a run that stops short cuts the line.
    void attributeRunsHoldTheirCharacter()
    {
        SourceEditor* editor = fresh("REM Gr\xC3\xB6\xC3\x9F" "e\nLET n = 42\nEND");
        QAccessibleTextInterface* text = textOf(editor);
        const int count = text->characterCount();
        for (int offset = 0; offset < count; ++offset) {
            int start = -1;
            int end = -1;
            QCOMPARE(text->attributes(offset, &start, &end), QString());
            QVERIFY2(start <= offset && offset < end, qPrintable(QStringLiteral("%1: %2-%3").arg(offset).arg(start).arg(end)));
        }
        int start = -1;
        int end = -1;
        text->attributes(12, &start, &end); // in "LET n = 42": the whole line
        QCOMPARE(text->text(start, end), QStringLiteral("LET n = 42\n"));
    }

    // A character's place on screen and the character at a place agree.
    void characterPlacesRoundTrip()
    {
        SourceEditor* editor = fresh("caf\xC3\xA9 \xE6\xBC\xA2\nsecond\n");
        QAccessibleTextInterface* text = textOf(editor);
        for (int offset : {0, 3, 4, 5, 9, 12}) {
            const QRect rect = text->characterRect(offset);
            QVERIFY(rect.width() > 0 && rect.height() > 0);
            QCOMPARE(text->offsetAtPoint(rect.center()), offset);
        }
        text->setCursorPosition(9);
        QCOMPARE(editor->caretLine(), 2L);
        QCOMPARE(editor->caretColumn(), 3L);
        text->setSelection(0, 1, 4);
        QCOMPARE(QString::fromStdString(editor->selectedTextForSearch()), QStringLiteral("afé"));
    }

    // Offsets near the start of the text are counted without the character index (a
    // document just opened is read from its start at once); further on, the index counts
    // them. Both give the same answers, on either side of where one hands over to the
    // other, before and after the index is made.
    void offsetsAgreeWithAndWithoutTheIndex()
    {
        QByteArray bytes;
        for (int line = 0; bytes.size() < 150 * 1024; ++line)
            bytes += "REM Gr\xC3\xB6\xC3\x9F" "e \xE6\xBC\xA2\xE5\xAD\x97 " + QByteArray::number(line) + "\n";
        const QString whole = QString::fromUtf8(bytes); // no character outside the BMP: one QChar each
        SourceEditor* editor = fresh(bytes);
        QAccessibleTextInterface* text = textOf(editor);
        const auto indexed = [editor] {
            return editor->SendScintilla(Scintilla::SCI_GETLINECHARACTERINDEX) != long(Scintilla::SC_LINECHARACTERINDEX_NONE);
        };
        const auto lineAt = [&whole](int offset) {
            const int start = offset == 0 ? 0 : whole.lastIndexOf('\n', offset - 1) + 1;
            return whole.mid(start, whole.indexOf('\n', offset) + 1 - start);
        };
        // Where 64 KiB of bytes ends, in characters.
        const int handOver = QString::fromUtf8(bytes.left(64 * 1024)).size();
        const auto check = [&](int offset) {
            const QString where = QString::number(offset);
            int start = -1;
            int end = -1;
            QCOMPARE(text->textAtOffset(offset, QAccessible::CharBoundary, &start, &end), whole.mid(offset, 1));
            QVERIFY2(start == offset && end == offset + 1, qPrintable(where));
            QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), lineAt(offset));
            text->setCursorPosition(offset);
            QVERIFY2(text->cursorPosition() == offset, qPrintable(where));
            const QByteArray before = QByteArray::fromStdString(editor->textBytes())
                                          .left(static_cast<int>(editor->SendScintilla(Scintilla::SCI_GETCURRENTPOS)));
            QCOMPARE(QString::fromUtf8(before), whole.left(offset));
        };
        // Near the start: no index is made.
        for (const int offset : {0, 1, 17, handOver - 200}) {
            check(offset);
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(!indexed());
        // Either side of the hand-over, before the index is made and after.
        for (int pass = 0; pass < 2; ++pass) {
            for (const int offset : {handOver - 2, handOver - 1, handOver, handOver + 1, handOver + 40, 3, 0}) {
                check(offset);
                if (QTest::currentTestFailed())
                    return;
            }
            QVERIFY(indexed());
        }
        QCOMPARE(text->characterCount(), int(whole.size()));
        const int last = int(whole.size()) - 1;
        int start = -1;
        int end = -1;
        QCOMPARE(text->textAtOffset(last, QAccessible::CharBoundary, &start, &end), QStringLiteral("\n"));
        QCOMPARE(text->textAtOffset(last + 5, QAccessible::CharBoundary, &start, &end), QString());
        QCOMPARE(start, int(whole.size()));
        // Past the end of a short text, before any index: the end.
        text = textOf(fresh("ab\xC3\xA9\n"));
        QCOMPARE(text->textAtOffset(9, QAccessible::CharBoundary, &start, &end), QString());
        QCOMPARE(start, 4);
        QCOMPARE(text->textAtOffset(9, QAccessible::LineBoundary, &start, &end), QString());
        QCOMPARE(start, 4);
    }

    // The character index is made when a client first asks, and given up when Qt's
    // bridge goes off; with the bridge on and nobody asking, nothing is kept.
    void indexFollowsActivation()
    {
        assistiveTechnologyChanged(false);
        assistiveTechnologyChanged(true);
        SourceEditor* editor = fresh("a\nb\n");
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETLINECHARACTERINDEX), long(Scintilla::SC_LINECHARACTERINDEX_NONE));
        QVERIFY(!assistiveTechnologyActive());
        QTest::keyClicks(editor, "typed"); // no announcement, no index
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETLINECHARACTERINDEX), long(Scintilla::SC_LINECHARACTERINDEX_NONE));
        QCOMPARE(textOf(editor)->characterCount(), 9);
        QVERIFY(assistiveTechnologyActive());
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETLINECHARACTERINDEX), long(Scintilla::SC_LINECHARACTERINDEX_UTF32));
        assistiveTechnologyChanged(false);
        QCOMPARE(editor->SendScintilla(Scintilla::SCI_GETLINECHARACTERINDEX), long(Scintilla::SC_LINECHARACTERINDEX_NONE));
        QVERIFY(!assistiveTechnologyActive());
        assistiveTechnologyChanged(true);
    }

    // The status line reads as its text; the output pane reads its text and is not
    // editable; both follow what happens in the main window.
    void statusLineAndOutputPane()
    {
        Sandbox sandbox;
        sandbox.installShippedKeywords();
        EditorWindows windows(sandbox.environment());
        TForm1& form = *windows.form1;
        form.show();
        QLabel* status = ui(form).StatusBar1->findChild<QLabel*>(QStringLiteral("StatusBar1Text"));
        QAccessibleInterface* statusAccessible = QAccessible::queryAccessibleInterface(status);
        ui(form).SynMemo1->setFocus();
        typeText(ui(form).SynMemo1, QStringLiteral("ab"));
        QCOMPARE(statusAccessible->text(QAccessible::Name), QStringLiteral("Line: 1 Column: 3 File: "));
        QCOMPARE(statusAccessible->text(QAccessible::Name), ui(form).statusLine());

        ui(form).Memo1->appendBytes("Hello \xC3\xA9\r\n1\r\n");
        QCOMPARE(readText(ui(form).Memo1), QStringLiteral("Hello é\r\n1\r\n"));
        QCOMPARE(textOf(ui(form).Memo1)->characterCount(), 12);
        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(ui(form).Memo1);
        QVERIFY(pane->state().readOnly);
        QVERIFY(!pane->editableTextInterface());
    }
};

QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
