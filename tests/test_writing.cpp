// SPDX-License-Identifier: GPL-3.0-or-later
// Writing with the editor's help: the blocks of a program that fold, the words that
// complete, and the layout by blocks; as tables of programs, and through the real window.
#include "app/editor_windows.h"
#include "colouring/basic_blocks.h"
#include "colouring/block_layout.h"
#include "colouring/word_completions.h"
#include "editor/block_folding.h"
#include "editor/source_editor.h"
#include "editor/text/text_replace.h"
#include "editor/word_completion.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <random>

#include <sys/stat.h>

namespace {

// The shipped keyword list.
KeywordList shippedKeywords()
{
    QFile file(QStringLiteral(TEMBRA_SOURCE_DIR "/resources/keywords.txt"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("keywords.txt is missing");
    return KeywordList::fromFileBytes(file.readAll().toStdString());
}

// Each line's fold as "level" or "level h" for a line that begins a block.
QStringList describeFolds(const QByteArray& program)
{
    static const KeywordList keywords = shippedKeywords();
    QStringList out;
    for (const FoldLine& fold : foldLines(std::string_view(program.constData(), program.size()), keywords))
        out << QString::number(fold.level) + (fold.header ? QStringLiteral(" h") : QString());
    return out;
}

// 12 lines: two blocks at the top, one nested, a label inside.
const QByteArray Program = "' Folding\n"                    // 1
                           "SUB Draw\n"                     // 2
                           "  FOR i = 1 TO 3\n"             // 3
                           "    PRINT i\n"                  // 4
                           "Inner:\n"                       // 5
                           "  NEXT i\n"                     // 6
                           "END SUB\n"                      // 7
                           "FUNCTION Area(r)\n"             // 8
                           "  Area = r * r\n"               // 9
                           "  PRINT \"inside\"\n"           // 10
                           "END FUNCTION\n"                 // 11
                           "PRINT Area(2)\n";               // 12

// A text laid out by its blocks, as Indent Blocks lays out a whole program.
QByteArray laidOut(const QByteArray& text)
{
    static const KeywordList keywords = shippedKeywords();
    const std::string_view view(text.constData(), static_cast<std::size_t>(text.size()));
    const BlockLayout layout = layOutBlocks(view, BlockState{}, keywords, 2);
    if (layout.lines == 0)
        return text;
    return QByteArray::fromStdString(layout.edits.appliedTo(view));
}

} // namespace

class TestWriting : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<EditorWindows> windows_;
    std::string path_;
    TForm1& form() { return *windows_->form1; }
    SourceEditor* editor() { return ui(form()).SynMemo1; }
    QString notice() { return form().findChild<QLabel*>(QStringLiteral("notice"))->text(); }

    void start(const QByteArray& program = Program)
    {
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        // An interpreter that names line 10 of the program as an error's place.
        const std::string interpreter = sandbox_->writeFile("program/vornicbasic", "#!/bin/sh\necho \"$1:10: oops\"\n");
        ::chmod(interpreter.c_str(), 0755);
        path_ = sandbox_->writeFile("home/fold.bas", program);
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment({path_}));
        if (!showWhenReady(form()))
            qFatal("the editor did not start");
        editor()->setFocus();
        QTRY_VERIFY(editor()->folding()->upToDate());
    }
    // The lines (from 1) that show.
    QList<long> shownLines()
    {
        QList<long> shown;
        for (long line = 0; line < editor()->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT) - 1; ++line)
            if (editor()->SendScintilla(QsciScintillaBase::SCI_GETLINEVISIBLE, line))
                shown << line + 1;
        return shown;
    }
    void foldToLevelOne()
    {
        QTest::keyClick(editor(), Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(shownLines(), (QList<long>{1, 2, 8, 12}));
    }

private slots:
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
    }

    // Which lines begin a block and how deep each line is, for each kind of block, nested,
    // unbalanced, in any case, and never for words in strings and comments.
    void blocksFold_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QStringList>("folds");
        QTest::newRow("SUB") << QByteArray("SUB Draw\n  PRINT 1\nEND SUB\nPRINT 2\n")
                             << QStringList{"0 h", "1", "1", "0"};
        QTest::newRow("FUNCTION, its value set inside")
            << QByteArray("FUNCTION Area(r)\n  FUNCTION = r * r\nEND FUNCTION\n") << QStringList{"0 h", "1", "1"};
        QTest::newRow("nested FOR, one NEXT for two")
            << QByteArray("FOR i = 1 TO 3\nFOR j = 1 TO 3\nPRINT i * j\nNEXT j, i\nPRINT\n")
            << QStringList{"0 h", "1 h", "2", "2", "0"};
        QTest::newRow("a FOR on one line") << QByteArray("FOR i = 1 TO 3: PRINT i: NEXT\nPRINT\n")
                                           << QStringList{"0", "0"};
        QTest::newRow("WHILE, DO ... LOOP UNTIL")
            << QByteArray("WHILE a < 3\n  a = a + 1\nWEND\nDO\n  a = a - 1\nLOOP UNTIL a = 0\n")
            << QStringList{"0 h", "1", "1", "0 h", "1", "1"};
        QTest::newRow("block IF and IF on one line")
            << QByteArray("IF a THEN PRINT 1\nIF a THEN ' a block\n  PRINT 2\nELSE\n  PRINT 3\nEND IF\n"
                          "if b then\nendif\nIF c THEN REM a remark\nEND IF\n")
            << QStringList{"0", "0 h", "1", "1", "1", "1", "0 h", "1", "0 h", "1"};
        QTest::newRow("ELSE IF nests")
            << QByteArray("IF a THEN\nELSE IF b THEN\n  PRINT\nEND IF\nEND IF\n")
            << QStringList{"0 h", "1 h", "2", "2", "1"};
        QTest::newRow("SELECT CASE and its CASEs")
            << QByteArray("SELECT CASE x\nCASE 1\n  PRINT 1\nCASE ELSE\n  PRINT 2\nEND SELECT\nPRINT\n")
            << QStringList{"0 h", "1 h", "2", "1 h", "2", "2", "0"};
        QTest::newRow("TYPE, and TYPE ... AS on one line")
            << QByteArray("TYPE Point\n  x AS INTEGER\nEND TYPE\nTYPE Count AS INTEGER\n")
            << QStringList{"0 h", "1", "1", "0"};
        QTest::newRow("words in strings, comments and remarks")
            << QByteArray("PRINT \"FOR i = 1 TO 3\"\n' FOR x\nREM SUB Draw\nx = 1 ' WHILE\n// DO\n")
            << QStringList{"0", "0", "0", "0", "0"};
        QTest::newRow("a FOR without NEXT ends with its SUB")
            << QByteArray("SUB A\nFOR i = 1 TO 3\nPRINT i\nEND SUB\nPRINT\n") << QStringList{"0 h", "1 h", "2", "2", "0"};
        QTest::newRow("a FOR without NEXT runs to the end") << QByteArray("FOR i = 1 TO 3\nPRINT i\nPRINT\n")
                                                            << QStringList{"0 h", "1", "1"};
        QTest::newRow("ends of blocks that are not open") << QByteArray("NEXT\nEND IF\nWEND\nPRINT\n")
                                                          << QStringList{"0", "0", "0", "0"};
        QTest::newRow("any case") << QByteArray("For i = 1 To 2\n  wHiLe x\n  wEnD\nnExT\n")
                                  << QStringList{"0 h", "1 h", "2", "1"};
        QTest::newRow("numbered lines") << QByteArray("10 FOR I = 1 TO 3\n20 PRINT I\n30 NEXT I\n40 END\n")
                                        << QStringList{"0 h", "1", "1", "0"};
        QTest::newRow("after a label and a colon")
            << QByteArray("Start: FOR i = 1 TO 2\nPRINT: NEXT\nx = 1: DO\nLOOP\n") << QStringList{"0 h", "1", "0 h", "1"};
        QTest::newRow("a line that ends one block and begins another")
            << QByteArray("FOR i = 1 TO 2\nNEXT: FOR j = 1 TO 2\nPRINT\nNEXT\n") << QStringList{"0 h", "0 h", "1", "1"};
        QTest::newRow("IF continued over lines")
            << QByteArray("IF a AND _\n   b THEN\n  PRINT\nEND IF\n") << QStringList{"0", "0 h", "1", "1"};
        QTest::newRow("yabasic's blocks")
            << QByteArray("export sub go()\n  repeat\n    x = ran(10)\n  until x > 5\n  switch x\n  case 6\n"
                          "    print 6\n  default\n    print x\n  end switch\n  while x\n  end while\n  if x then\n  fi\n"
                          "end sub\n")
            << QStringList{"0 h", "1 h", "2", "2", "1 h", "2 h", "3", "2 h", "3", "3", "1 h", "2", "1 h", "2", "1"};
        QTest::newRow("DECLARE, EXIT and END alone") << QByteArray("DECLARE SUB Draw\nEXIT FOR\nEND\n")
                                                     << QStringList{"0", "0", "0"};
        QTest::newRow("carriage returns") << QByteArray("SUB A\r\nPRINT\rEND SUB\r\n") << QStringList{"0 h", "1", "1"};
    }
    void blocksFold()
    {
        QFETCH(QByteArray, program);
        QFETCH(QStringList, folds);
        QCOMPARE(describeFolds(program), folds);
    }

    // Each line's leading blanks by the blocks it stands in; labels, numbered lines,
    // blank lines and continued statements keep theirs; nothing else changes.
    void layout_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("nested blocks")
            << QByteArray("SUB Draw\nFOR i = 1 TO 3\n      PRINT i\nNEXT\nEND SUB\n")
            << QByteArray("SUB Draw\n  FOR i = 1 TO 3\n    PRINT i\n  NEXT\nEND SUB\n");
        QTest::newRow("IF, ELSE, END IF")
            << QByteArray("IF a THEN\nPRINT 1\n  ELSE\nPRINT 2\n   END IF\n")
            << QByteArray("IF a THEN\n  PRINT 1\nELSE\n  PRINT 2\nEND IF\n");
        QTest::newRow("SELECT and its CASEs")
            << QByteArray("SELECT CASE x\nCASE 1\nPRINT 1\nCASE ELSE\nPRINT 2\nEND SELECT\n")
            << QByteArray("SELECT CASE x\n  CASE 1\n    PRINT 1\n  CASE ELSE\n    PRINT 2\nEND SELECT\n");
        QTest::newRow("tabs become spaces; a comment stands in its block")
            << QByteArray("DO\n\tx = x + 1 ' one more\n' a remark\nLOOP\n")
            << QByteArray("DO\n  x = x + 1 ' one more\n  ' a remark\nLOOP\n");
        QTest::newRow("labels, numbers, blank lines and continuations stay")
            << QByteArray("WHILE a\nStart:\n10 PRINT\n   \nPRINT a, _\n        b\nWEND\n")
            << QByteArray("WHILE a\nStart:\n10 PRINT\n   \n  PRINT a, _\n        b\nWEND\n");
        QTest::newRow("already laid out") << QByteArray("FOR i = 1 TO 2\n  PRINT i\nNEXT\n")
                                          << QByteArray("FOR i = 1 TO 2\n  PRINT i\nNEXT\n");
        QTest::newRow("an unbalanced block, carriage returns")
            << QByteArray("SUB A\r\nFOR i = 1 TO 2\r\nPRINT\r\nEND SUB\r\nPRINT\r\n")
            << QByteArray("SUB A\r\n  FOR i = 1 TO 2\r\n    PRINT\r\nEND SUB\r\nPRINT\r\n");
    }
    void layout()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QCOMPARE(laidOut(before), after);
    }

    // What completes a word: the program's names nearest first, as the program writes
    // them (a keyword too), then the keywords it does not use; nothing from strings or
    // comments; a name's $ with it.
    void completions_data()
    {
        QTest::addColumn<QByteArray>("prefix");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("nearest first") << QByteArray("cou") << QByteArray("count = 1\ncounter = 2\n")
                                       << QByteArray("\ncountdown = 3\n") << QStringList{"countdown", "counter", "count"};
        QTest::newRow("in any case, a keyword as the program writes it")
            << QByteArray("PRI") << QByteArray("print 1\n") << QByteArray() << QStringList{"print", "PRIVATE"};
        QTest::newRow("not in strings or comments")
            << QByteArray("tot") << QByteArray("PRINT \"totally\"\n' total2\nREM tote\n") << QByteArray() << QStringList{};
        QTest::newRow("a string's name") << QByteArray("na") << QByteArray("name$ = \"x\"\nnap = 1\n") << QByteArray()
                                         << QStringList{"nap", "name$"};
        QTest::newRow("keywords alone") << QByteArray("rep") << QByteArray() << QByteArray() << QStringList{"REPEAT"};
    }
    void completions()
    {
        QFETCH(QByteArray, prefix);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QStringList, words);
        const KeywordList keywords = KeywordList::fromFileBytes("PRINT\nPRIVATE\nREPEAT\nREM\n");
        QStringList found;
        for (const std::string& word : wordCompletions(prefix.toStdString(), before.toStdString(), after.toStdString(), keywords))
            found << QString::fromStdString(word);
        QCOMPARE(found, words);
    }

    // The folds kept up with edits read as the whole text read afresh does: random edits
    // (blocks begun and ended, lines joined and split, carriage returns, a text emptied),
    // each checked against the text read from its start (a fixed seed).
    void foldsFollowEdits()
    {
        SourceEditor editor;
        editor.resize(600, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        editor.loadBytes(std::string(Program.constData(), static_cast<std::size_t>(Program.size())));
        const char* pieces[] = {"FOR i = 1 TO 2\n", "NEXT\n", "SUB A\n", "END SUB\n", "IF x THEN\n", "END IF\n",
                                "' FOR\n", "\n", "\r\n", "x", "DO: LOOP\n", "\"WHILE\"", "WHILE a\n", "WEND\n",
                                "SELECT CASE q\nCASE 1\n", "END SELECT\n", "NEXT i, j\n", "IF a AND _\n", " b THEN\n"};
        std::mt19937 random(20270105);
        const auto check = [&](int round) {
            editor.folding()->bringUpToDate();
            const std::string text = editor.textBytes();
            const KeywordList none;
            const std::vector<FoldLine> expected = foldLines(text, none);
            for (std::size_t line = 0; line < expected.size(); ++line) {
                const long level = editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
                const FoldLine kept{static_cast<int>((level & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK) - QsciScintillaBase::SC_FOLDLEVELBASE),
                                    (level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG) != 0};
                if (!(kept == expected[line]))
                    QFAIL(qPrintable(QStringLiteral("round %1, line %2: %3%4 kept, %5%6 read afresh")
                                         .arg(round).arg(line + 1).arg(kept.level).arg(kept.header ? " h" : "")
                                         .arg(expected[line].level).arg(expected[line].header ? " h" : "")));
            }
        };
        for (int round = 0; round < 400; ++round) {
            const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            const long at = length == 0 ? 0 : static_cast<long>(random() % static_cast<unsigned>(length + 1));
            switch (random() % 4) {
            case 0:
            case 1: {
                const char* piece = pieces[random() % std::size(pieces)];
                editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, static_cast<unsigned long>(at), piece);
                break;
            }
            case 2:
                editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at),
                                     std::min<long>(length - at, static_cast<long>(random() % 40)));
                break;
            default:
                // Several edits before the folds are read again, sometimes all of the text.
                if (random() % 20 == 0)
                    editor.SendScintilla(QsciScintillaBase::SCI_DELETERANGE, 0UL, length);
                for (int more = 0; more < 3; ++more)
                    editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT,
                                         static_cast<unsigned long>(random() % static_cast<unsigned>(editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) + 1)),
                                         pieces[random() % std::size(pieces)]);
                break;
            }
            if (random() % 3 == 0)
                check(round);
        }
        check(400);
    }

    // Replace All and its Undo and Redo make many edits at once, a stretch at a time: the
    // folds after each read as the whole text read afresh does.
    void foldsFollowManyEdits()
    {
        SourceEditor editor;
        editor.resize(600, 300);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        std::string program;
        while (program.size() < (3u << 20))
            program += std::string(Program.constData(), static_cast<std::size_t>(Program.size()));
        editor.loadBytes(program);
        const auto foldsAreTrue = [&] {
            editor.folding()->bringUpToDate();
            const std::vector<FoldLine> expected = foldLines(editor.textBytes(), KeywordList());
            for (std::size_t line = 0; line < expected.size(); ++line) {
                const long level = editor.SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
                const FoldLine kept{static_cast<int>((level & QsciScintillaBase::SC_FOLDLEVELNUMBERMASK) - QsciScintillaBase::SC_FOLDLEVELBASE),
                                    (level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG) != 0};
                if (!(kept == expected[line]))
                    return false;
            }
            return true;
        };
        QVERIFY(foldsAreTrue());
        // Each NEXT becomes a remark: every FOR runs on to the END SUB around it.
        ReplaceQuery query;
        query.find = "NEXT i";
        query.replacement = "' NEXT i\n";
        QVERIFY(editor.replaceAll(0, editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), TextReplacer(query)) > 1000);
        QVERIFY(foldsAreTrue());
        editor.undoEdit();
        QCOMPARE(editor.textBytes(), program);
        QVERIFY(foldsAreTrue());
        editor.runAction({EditorCommand::Redo});
        QVERIFY(editor.textBytes() != program);
        QVERIFY(foldsAreTrue());
    }

    // What the editor keeps beside each line packs into 32 bits and back.
    void stateRoundTrips()
    {
        BlockState state;
        for (BlockKind kind : {BlockKind::Sub, BlockKind::For, BlockKind::If, BlockKind::Select, BlockKind::Case,
                               BlockKind::Switch, BlockKind::Repeat})
            state.open(kind);
        state.setContinued(true, true);
        QCOMPARE(BlockState::unpacked(state.packed()), state);
        QCOMPARE(state.depth(), 7);
        // The innermost kinds are kept; an end reaching past them closes a block of a
        // kind not kept.
        state.close(BlockKind::Sub);
        QCOMPARE(state.depth(), 1);
        state.close(BlockKind::While);
        QCOMPARE(state.depth(), 0);
    }

    // The fold keys through the window: fold to a level, to another, unfold all; fold the
    // block the caret is in (the caret goes to its first line) and unfold it again; a
    // click on the fold marker. What each did is said.
    void foldKeys()
    {
        start();
        editor()->goToLine(4, 3, false);
        foldToLevelOne();
        QCOMPARE(notice(), QStringLiteral("Folded to level 1: 2 blocks folded."));
        QCOMPARE(editor()->caretLine(), 2L); // the line it was on is folded away
        QTest::keyClick(editor(), Qt::Key_2, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(shownLines(), (QList<long>{1, 2, 3, 7, 8, 9, 10, 11, 12}));
        QTest::keyClick(editor(), Qt::Key_0, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(shownLines().size(), 12);
        QCOMPARE(notice(), QStringLiteral("Every block unfolded."));

        editor()->goToLine(10, 1, false);
        QTest::keyClick(editor(), Qt::Key_Insert, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(shownLines(), (QList<long>{1, 2, 3, 4, 5, 6, 7, 8, 12}));
        QCOMPARE(editor()->caretLine(), 8L);
        QCOMPARE(notice(), QStringLiteral("Folded line 8: 3 lines hidden."));
        QTest::keyClick(editor(), Qt::Key_Delete, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(shownLines().size(), 12);
        QCOMPARE(notice(), QStringLiteral("Unfolded line 8: 3 lines shown."));
        QTest::keyClick(editor(), Qt::Key_Delete, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(notice(), QStringLiteral("No folded block begins here."));

        // The fold marker of line 2, in the gutter's last part: folded, and open again.
        long foldPart = 0;
        for (int margin = 0; margin < 7; ++margin)
            foldPart += editor()->SendScintilla(QsciScintillaBase::SCI_GETMARGINWIDTHN, margin);
        const long y = editor()->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL,
                                               editor()->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1L)) + 5;
        QTest::mouseClick(editor()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(int(foldPart) + 4, int(y)));
        QCOMPARE(shownLines(), (QList<long>{1, 2, 8, 9, 10, 11, 12}));
        QCOMPARE(editor()->caretLine(), 8L); // a click in the gutter moves no caret
        QTest::mouseClick(editor()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(int(foldPart) + 4, int(y)));
        QCOMPARE(shownLines().size(), 12);
        // The caret arriving on a folded line is told so, and how to open it.
        QTest::keyClick(editor(), Qt::Key_1, Qt::AltModifier | Qt::ShiftModifier);
        editor()->goToLine(1, 1, false);
        QTest::keyClick(editor(), Qt::Key_Down);
        QCOMPARE(notice(), QStringLiteral("Line 2 is folded: 5 lines hidden. Alt+Shift+Delete unfolds it."));
        QTest::keyClick(editor(), Qt::Key_Down);
        QCOMPARE(editor()->caretLine(), 8L); // Down goes over what is folded
    }

    // Whatever a jump lands on shows: Go to Line, a procedure, a search hit, an error
    // place, a bookmark, the way back, an undo; each unfolds the blocks around it.
    void jumpsUnfoldWhatTheyLandIn_data()
    {
        QTest::addColumn<QString>("jump");
        QTest::addColumn<long>("line");
        QTest::newRow("Go to Line") << "go to line" << 9L;
        QTest::newRow("a procedure") << "procedure" << 5L;
        QTest::newRow("a search hit") << "search" << 10L;
        QTest::newRow("an error place") << "error" << 10L;
        QTest::newRow("a bookmark") << "bookmark" << 4L;
        QTest::newRow("back") << "back" << 9L;
        QTest::newRow("undo") << "undo" << 9L;
    }
    void jumpsUnfoldWhatTheyLandIn()
    {
        QFETCH(QString, jump);
        QFETCH(long, line);
        start();
        ModalAnswerer answerer;
        if (jump == QLatin1String("bookmark")) {
            editor()->goToLine(4, 1, false);
            QTest::keyClick(editor(), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (jump == QLatin1String("back")) {
            editor()->goToLine(9, 1, false);
            editor()->goToLine(12, 1); // remembers line 9
        } else if (jump == QLatin1String("undo")) {
            editor()->goToLine(9, 1, false);
            QTest::keyClicks(editor(), QStringLiteral("x"));
            editor()->goToLine(12, 1, false);
        } else if (jump == QLatin1String("error")) {
            QTest::keyClick(editor(), Qt::Key_F5);
            QTRY_VERIFY(!form().toolRunning());
        }
        foldToLevelOne();
        if (jump == QLatin1String("go to line")) {
            answerer.then([](QWidget* box) {
                auto* field = box->findChild<QLineEdit*>(QStringLiteral("goToLineField"));
                field->setText(QStringLiteral("9"));
                QTest::keyClick(field, Qt::Key_Return);
            });
            QTest::keyClick(editor(), Qt::Key_G, Qt::ControlModifier);
            QVERIFY(answerer.waitUntilAnswered());
        } else if (jump == QLatin1String("procedure")) {
            answerer.then([](QWidget* box) {
                auto* filter = box->findChild<QLineEdit*>(QStringLiteral("proceduresFilter"));
                QTest::keyClicks(filter, QStringLiteral("Inner"));
                QTest::keyClick(filter, Qt::Key_Return);
            });
            QTest::keyClick(editor(), Qt::Key_F2);
            QVERIFY(answerer.waitUntilAnswered());
        } else if (jump == QLatin1String("search")) {
            editor()->goToLine(1, 1, false);
            answerer.enterText(QStringLiteral("inside"));
            ui(form()).menuSearch->trigger();
            QVERIFY(answerer.waitUntilAnswered());
        } else if (jump == QLatin1String("error")) {
            QTest::keyClick(editor(), Qt::Key_F4);
        } else if (jump == QLatin1String("bookmark")) {
            QTest::keyClick(editor(), Qt::Key_1, Qt::ControlModifier);
        } else if (jump == QLatin1String("back")) {
            QTest::keyClick(editor(), Qt::Key_Left, Qt::AltModifier);
        } else if (jump == QLatin1String("undo")) {
            QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        }
        QCOMPARE(editor()->caretLine(), line);
        QVERIFY2(shownLines().contains(line), qPrintable(jump));
        // The blocks around it are open; those elsewhere stay folded.
        QVERIFY(!shownLines().contains(line < 8 ? 9L : 3L) || line >= 8);
        QCOMPARE(shownLines().contains(9L), line >= 8);
    }

    // Folded or not, the text is all there: a copy across a fold takes the lines it
    // hides, a save writes them all, and the lines keep their numbers in the status line.
    void foldedTextIsAllThere()
    {
        start();
        foldToLevelOne();
        editor()->goToLine(1, 1, false);
        QTest::keyClick(editor(), Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(editor(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(editor()->caretLine(), 8L);
        QVERIFY(ui(form()).statusText->text().startsWith(QStringLiteral("Line: 8")));
        QTest::keyClick(editor(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8(Program.left(Program.indexOf("FUNCTION"))));
        editor()->goToLine(12, 1, false);
        QTest::keyClicks(editor(), QStringLiteral("' saved "));
        ui(form()).menuFastSave->trigger();
        QTRY_VERIFY(!editor()->isModified());
        QFile saved(QString::fromStdString(path_));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QByteArray expected = Program;
        expected.insert(Program.lastIndexOf("PRINT"), "' saved ");
        QCOMPARE(saved.readAll(), expected);
        QCOMPARE(shownLines(), (QList<long>{1, 2, 8, 12}));
    }

    // A block that stops being one while folded shows its lines again; without its NEXT,
    // a FOR folds on to the end of the SUB around it.
    void editsKeepTheFoldsTrue()
    {
        start();
        foldToLevelOne();
        // Line 2 "SUB Draw" becomes "' SUB Draw": no block begins there any more.
        editor()->goToLine(2, 1, false);
        QTest::keyClicks(editor(), QStringLiteral("' "));
        QTRY_VERIFY(editor()->folding()->upToDate());
        // Its lines show; the FOR in it, folded with the level, stays folded.
        QCOMPARE(shownLines(), (QList<long>{1, 2, 3, 7, 8, 12}));
        QVERIFY(!editor()->folding()->beginsBlock(1));
        QVERIFY(editor()->folding()->isFolded(2));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(editor()->folding()->upToDate());
        QVERIFY(editor()->folding()->beginsBlock(1));
        QCOMPARE(editor()->folding()->blockLength(1), 5L);
        // NEXT i goes: the FOR runs to the END SUB.
        editor()->goToLine(6, 1, false);
        QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier);
        QTRY_VERIFY(editor()->folding()->upToDate());
        QCOMPARE(editor()->folding()->blockLength(2), 3L);
        QCOMPARE(editor()->folding()->blockLength(1), 4L);
    }

    // Ctrl+Space: a single candidate completes at once, several are listed to choose
    // from by keys, Enter takes the chosen one in the program's spelling; Escape closes
    // the list with the text as it was. The list is said as it opens and moves.
    void completionByKeys()
    {
        start("SUB DrawBoard\nEND SUB\ntotal = 1: Total$ = \"t\": totem = 2\n\n");
        editor()->goToLine(4, 1, false);
        QTest::keyClicks(editor(), QStringLiteral("Dra"));
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QCOMPARE(editor()->textBytes().substr(editor()->lineStartPosition(3)), std::string("DrawBoard\n"));
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), QStringLiteral("to"));
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        WordCompletion* completion = editor()->wordCompletion();
        QCOMPARE(completion->shown().mid(0, 3), (QStringList{"totem", "Total$", "total"}));
        QVERIFY2(notice().startsWith(QStringLiteral("Completions: ")) && notice().contains(QStringLiteral("totem, 1 of ")),
                 qPrintable(notice()));
        QTest::keyClick(editor(), Qt::Key_Down);
        QVERIFY2(notice().startsWith(QStringLiteral("Total$, 2 of ")), qPrintable(notice()));
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(!completion->isOpen());
        QCOMPARE(editor()->textBytes().substr(editor()->lineStartPosition(4)), std::string("Total$\n"));
        QCOMPARE(editor()->caretLine(), 5L);
        QTest::keyClicks(editor(), QStringLiteral(" + to"));
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(completion->isOpen());
        QTest::keyClick(editor(), Qt::Key_Escape);
        QVERIFY(!completion->isOpen());
        QCOMPARE(editor()->textBytes().substr(editor()->lineStartPosition(4)), std::string("Total$ + to\n"));
        // One Undo takes a completion back; the nearest name is the first.
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QTest::keyClick(editor(), Qt::Key_Tab);
        QCOMPARE(editor()->textBytes().substr(editor()->lineStartPosition(4)), std::string("Total$ + Total$\n"));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->textBytes().substr(editor()->lineStartPosition(4)), std::string("Total$ + to\n"));
    }

    // The list opens by itself at a word's third letter and never takes a key meant for
    // the text: typing on narrows it, a blank or Enter goes into the text; switched off
    // in Options, it stays shut, also after the next start.
    void completionAsYouType()
    {
        start("counter = 1: count = 2\n\n");
        editor()->goToLine(2, 1, false);
        WordCompletion* completion = editor()->wordCompletion();
        QTest::keyClicks(editor(), QStringLiteral("co"));
        QVERIFY(!completion->isOpen());
        QTest::keyClicks(editor(), QStringLiteral("u"));
        QCOMPARE(completion->shown(), (QStringList{"count", "counter"}));
        QTest::keyClicks(editor(), QStringLiteral("nte"));
        QCOMPARE(completion->shown(), (QStringList{"counter"}));
        QTest::keyClick(editor(), Qt::Key_Space);
        QVERIFY(!completion->isOpen());
        QTest::keyClicks(editor(), QStringLiteral("= cou"));
        QVERIFY(completion->isOpen());
        QTest::keyClick(editor(), Qt::Key_Return);
        QVERIFY(!completion->isOpen());
        QCOMPARE(editor()->textBytes(), std::string("counter = 1: count = 2\ncounte = cou\n\n"));
        // Not in a string.
        QTest::keyClicks(editor(), QStringLiteral("PRINT \"cou"));
        QVERIFY(!completion->isOpen());
        QTest::keyClick(editor(), Qt::Key_Return);

        QAction* option = form().findChild<QAction*>(QStringLiteral("menuCompleteAsYouType"));
        QVERIFY(option->isChecked());
        option->trigger();
        QVERIFY(!option->isChecked());
        QTest::keyClicks(editor(), QStringLiteral("cou"));
        QVERIFY(!completion->isOpen());
        QTest::keyClick(editor(), Qt::Key_Space, Qt::ControlModifier);
        QVERIFY(completion->isOpen()); // Ctrl+Space still lists
        QTest::keyClick(editor(), Qt::Key_Escape);
        ui(form()).menuFastSave->trigger();
        QTRY_VERIFY(!editor()->isModified());
        windows_.reset();
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment({path_}));
        QVERIFY(showWhenReady(form()));
        QVERIFY(!form().findChild<QAction*>(QStringLiteral("menuCompleteAsYouType"))->isChecked());
        QVERIFY(!editor()->wordCompletion()->automatic());
    }

    // Edit > Indent Blocks: the whole text, or the selected lines by the blocks around
    // them; one Undo takes it back; what changed is said.
    void indentBlocksCommand()
    {
        start("SUB Draw\nFOR i = 1 TO 3\nPRINT i\nNEXT\nEND SUB\nIF a THEN\nPRINT a\nEND IF\n");
        const std::string before = editor()->textBytes();
        // The lines 3 and 4, selected: inside the FOR inside the SUB.
        editor()->selectMatch(editor()->lineStartPosition(2), editor()->lineStartPosition(4));
        QTest::keyClick(editor(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(notice(), QStringLiteral("Indent Blocks changed 2 lines."));
        QCOMPARE(editor()->textBytes(), std::string("SUB Draw\nFOR i = 1 TO 3\n    PRINT i\n  NEXT\nEND SUB\nIF a THEN\nPRINT a\nEND IF\n"));
        editor()->goToLine(7, 5, false); // "PRINT a", at the " a"
        form().findChild<QAction*>(QStringLiteral("menuIndentBlocks"))->trigger();
        QCOMPARE(notice(), QStringLiteral("Indent Blocks changed 2 lines."));
        const std::string laid = "SUB Draw\n  FOR i = 1 TO 3\n    PRINT i\n  NEXT\nEND SUB\nIF a THEN\n  PRINT a\nEND IF\n";
        QCOMPARE(editor()->textBytes(), laid);
        QCOMPARE(editor()->caretColumn(), 7L); // still before " a"
        QCOMPARE(editor()->lineChange(6), SourceEditor::LineChange::Modified);
        QCOMPARE(editor()->lineChange(4), SourceEditor::LineChange::None);
        form().findChild<QAction*>(QStringLiteral("menuIndentBlocks"))->trigger();
        QCOMPARE(notice(), QStringLiteral("Every line stands by its blocks already."));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->textBytes(), before);
    }
};

QTEST_MAIN(TestWriting)
#include "test_writing.moc"
