// SPDX-License-Identifier: GPL-3.0-or-later
// The BASIC colouring rules: lines into tokens, keyword files into keywords, and the
// styles the real editor holds for a coloured line.
#include "colouring/basic_scanner.h"
#include "colouring/procedures.h"
#include "editor/basic_highlighter.h"
#include "editor/source_editor.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTest>

#include <cstring>
#include <random>

namespace {

// Tokens written as "kind:text" with the kinds' initials: S space, I identifier,
// Y symbol, K keyword, C comment, N number, T string, V variable.
QStringList describe(const BasicScanner& scanner, const QByteArray& line)
{
    // Each letter is indexed by the number of the token's kind, so their order must match the
    // TokenKind enumerators: kind 0 gives S, kind 3 gives K, kind 7 gives V.
    static const char initials[] = "SIYKCNTV";
    QStringList out;
    std::uint32_t expectedStart = 0;
    for (const BasicScanner::Token& token : scanner.tokens(std::string_view(line.constData(), line.size()))) {
        // Tokens must cover the line without a hole or an overlap, each starting where the one
        // before it ended. A break adds an extra entry, so the comparison with the expected list
        // fails even if every text is right.
        if (token.start != expectedStart)
            out << QStringLiteral("<gap>");
        expectedStart = token.start + token.length;
        out << QString(QChar::fromLatin1(initials[static_cast<int>(token.kind)])) + ':' +
                   QString::fromUtf8(line.mid(token.start, token.length));
    }
    // The last token must also reach the end of the line. The gap check cannot see bytes left over
    // after the last token.
    if (expectedStart != static_cast<std::uint32_t>(line.size()))
        out << QStringLiteral("<short>");
    return out;
}

// The keyword list that ships with the program.
std::string readShippedKeywords()
{
    // The source directory macro has to be a string literal, since it is joined to the path at
    // compile time. A file that cannot be opened gives an empty list, and the rows that expect a
    // SUB to be found then fail.
    QFile file(QStringLiteral(TEMBRA_SOURCE_DIR "/resources/keywords.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

// A shown editor coloured by a highlighter with its own keyword list.
struct ColouredEditor {
    // The bytes given here are the contents of a keyword file, one entry to a line, not a path. An
    // empty string is allowed and makes an editor without keywords.
    explicit ColouredEditor(const char* keywordFile)
        : keywords(KeywordList::fromFileBytes(keywordFile)), highlighter(&editor, keywords)
    {
        editor.resize(600, 300);
        editor.show();
        // The tests read styles after a repaint, which needs a window that is really on the
        // screen. Without one the whole test program ends here instead of reporting misleading
        // style differences.
        if (!QTest::qWaitForWindowExposed(&editor))
            qFatal("the editor did not show");
    }

    // The order of these three members matters. The highlighter is built from the editor's address
    // and the keyword list, so it must come after both, and it is destroyed before them.
    KeywordList keywords;
    SourceEditor editor;
    BasicHighlighter highlighter;
};

// QTest runs each private slot as a test. A slot whose name ends in _data fills the table of rows
// for the slot of the same name, which then runs once for each row.
class TestColouring : public QObject {
    Q_OBJECT

private slots:
    void linesIntoTokens_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QStringList>("tokens");
        // The dollar sign is no part of a word: LEFT$ gives the keyword LEFT and then a variable
        // token of one byte, and A$ splits in the same way.
        QTest::newRow("worked example") << QByteArray("10 PRINT LEFT$(A$, 2) 'first two")
                                        << QStringList{"N:10", "S: ", "K:PRINT", "S: ", "K:LEFT", "V:$", "Y:(", "I:A", "V:$", "Y:,",
                                                       "S: ", "N:2", "Y:)", "S: ", "C:'first two"};
        QTest::newRow("keywords in any case") << QByteArray("print Print") << QStringList{"K:print", "S: ", "K:Print"};
        // Digits, underscore, hyphen and question mark all continue a word, so PRINT-1 is one
        // identifier and not a keyword followed by a subtraction.
        QTest::newRow("whole words only") << QByteArray("PRINTER PRINT2 PRINT_X PRINT-1 PRINT?")
                                          << QStringList{"I:PRINTER", "S: ", "I:PRINT2", "S: ", "I:PRINT_X", "S: ", "I:PRINT-1", "S: ", "I:PRINT?"};
        QTest::newRow("dollar variable") << QByteArray("$abc_1 $FF") << QStringList{"V:$abc_1", "S: ", "V:$FF"};
        QTest::newRow("ampersand hex") << QByteArray("&H10") << QStringList{"Y:&", "I:H10"};
        // A hyphen continues a word but does not begin one or belong to a number. N-1 therefore
        // stays whole, while 5-N falls into three tokens.
        QTest::newRow("hyphen in a word") << QByteArray("N-1 5-N") << QStringList{"I:N-1", "S: ", "N:5", "Y:-", "I:N"};
        QTest::newRow("hex only with lower x") << QByteArray("0x1F 0X1F") << QStringList{"N:0x1F", "S: ", "N:0", "I:X1F"};
        // An exponent takes digits but no sign: 1.5e3 is one number, while 1e-3 ends after the e
        // and leaves a symbol and a second number.
        QTest::newRow("exponents") << QByteArray("1.5e3 1e-3") << QStringList{"N:1.5e3", "S: ", "N:1e", "Y:-", "N:3"};
        // A dot followed by another dot is not taken as a decimal point, so both dots become
        // symbols of their own between the numbers 1 and 10.
        QTest::newRow("range") << QByteArray("1..10") << QStringList{"N:1", "Y:.", "Y:.", "N:10"};
        // An E straight after digits goes to the number even when no digit follows it, which
        // leaves LSE as the word. The P of 10PRINT cannot continue a number, so the keyword is
        // found there.
        QTest::newRow("number then letters") << QByteArray("2ELSE 10PRINT") << QStringList{"N:2E", "I:LSE", "S: ", "N:10", "K:PRINT"};
        // A hash takes the digits after it into one token of the string kind. Before a letter it
        // stands alone, and X is scanned as a word.
        QTest::newRow("file number") << QByteArray("PRINT #1, #X") << QStringList{"K:PRINT", "S: ", "T:#1", "Y:,", "S: ", "T:#", "I:X"};
        QTest::newRow("apostrophe inside a word") << QByteArray("DON'T \"x\"") << QStringList{"I:DON", "C:'T \"x\""};
        QTest::newRow("slashes") << QByteArray("a/b // c /* d") << QStringList{"I:a", "Y:/", "I:b", "S: ", "C:// c /* d"};
        QTest::newRow("slash star is no comment") << QByteArray("/* x") << QStringList{"Y:/", "Y:*", "S: ", "I:x"};
        // REM is not in the list these rows are scanned with, so it is an identifier, and it
        // starts no comment: the apostrophe does that.
        QTest::newRow("REM is just a word") << QByteArray("REM 'x") << QStringList{"I:REM", "S: ", "C:'x"};
        QTest::newRow("single symbols") << QByteArray("();{}.") << QStringList{"Y:(", "Y:)", "Y:;", "Y:{", "Y:}", "Y:."};
        // Bytes without a rule of their own are gathered into one symbol token, as in <= and *-,
        // unlike the brackets, semicolon and dot of the row above, which are a token each.
        QTest::newRow("runs of other bytes") << QByteArray("a<=b*-c") << QStringList{"I:a", "Y:<=", "I:b", "Y:*-", "I:c"};
        QTest::newRow("unclosed string") << QByteArray("\"abc 'x") << QStringList{"T:\"abc 'x"};
        // A doubled quote is no escape here: the first string closes at the second quote, and the
        // third quote opens another string right behind it.
        QTest::newRow("doubled quotes") << QByteArray("\"a\"\"b\" c") << QStringList{"T:\"a\"", "T:\"b\"", "S: ", "I:c"};
        // With three quotes in a row the string does not close at the second one. It runs on to
        // the next quote after the x.
        QTest::newRow("three quotes open a string") << QByteArray("\"\"\"x\" y") << QStringList{"T:\"\"\"x\"", "S: ", "I:y"};
        QTest::newRow("non-ASCII splits a word") << QByteArray("PRINT\xC3\xA9X") << QStringList{"K:PRINT", "Y:\xC3\xA9", "I:X"};
        QTest::newRow("blanks and tabs") << QByteArray(" \t a") << QStringList{"S: \t ", "I:a"};
        // A comment or an unclosed string stops before the line end, and the line end itself is a
        // space token, with CR and LF together in one. What follows is scanned afresh, so x is an
        // identifier.
        QTest::newRow("line ends end comments and strings")
            << QByteArray("'c\r\n\"s\nx") << QStringList{"C:'c", "S:\r\n", "T:\"s", "S:\n", "I:x"};
        // The length of 3 has to be given, because a QByteArray made from the bare literal would
        // stop at the NUL.
        QTest::newRow("NUL is a symbol") << QByteArray("a\0b", 3) << QStringList{"I:a", QStringLiteral("Y:") + QChar(0), "I:b"};
    }
    void linesIntoTokens()
    {
        QFETCH(QByteArray, line);
        QFETCH(QStringList, tokens);
        const KeywordList keywords = KeywordList::fromFileBytes("PRINT\nLEFT\nTHEN\n");
        QCOMPARE(describe(BasicScanner(keywords), line), tokens);
    }

    void keywordTestDoesNotDependOnWhatFollows()
    {
        // Words are looked up eight bytes at a time when the text goes on far enough,
        // byte by byte near its end: both must agree, whatever follows the word.
        const KeywordList keywords = KeywordList::fromFileBytes("PRINT\nRANDOMIZE\nEND-IF\nA\nZ9\n");
        const BasicScanner scanner(keywords);
        // Near misses stand beside the real entries: one letter short, one letter long, and words
        // that go on with a digit or an underscore. RANDOMIZE has nine letters, so it reaches past
        // a group of eight bytes, while RANDOMIZ fills one exactly.
        const std::pair<const char*, bool> words[] = {
            {"print", true},     {"PrInT", true},     {"PRINTS", false}, {"PRIN", false},   {"randomize", true},
            {"RANDOMIZ", false}, {"end-if", true},    {"a", true},       {"b", false},      {"A1", false},
            {"z9", true},        {"Z9_", false},      {"_", false},      {"printer", false}, {"RANDOMIZER", false},
        };
        for (const auto& [word, isKeyword] : words) {
            // The empty ending puts the word at the very end of the text. Eight blanks and an x
            // leave more than eight bytes after the start of even a one-letter word.
            for (const char* after : {"", " ", "(1)", ":PRINT", "        x", "\r\n10 REM"}) {
                const std::string text = std::string(word) + after;
                const auto tokens = scanner.tokens(text);
                // Calling front() on an empty vector is undefined, so this check has to come
                // before the two below.
                QVERIFY(!tokens.empty());
                QCOMPARE(tokens.front().length, std::uint32_t(std::strlen(word)));
                QVERIFY2((tokens.front().kind == TokenKind::Keyword) == isKeyword, text.c_str());
            }
        }
    }

    // The places a program can be gone to by name, as the procedure list finds them.
    void proceduresOfPrograms_data()
    {
        QTest::addColumn<QByteArray>("program");
        QTest::addColumn<QStringList>("found"); // "line:title"
        QTest::newRow("SUB and FUNCTION") << QByteArray("SUB Draw\n  PRINT 1\nEND SUB\nFUNCTION Area(r)\nEND FUNCTION\n")
                                          << QStringList{"1:SUB Draw", "4:FUNCTION Area"};
        // The title writes SUB or FUNCTION in capitals however the program spells it, but keeps
        // the name's own case. A STATIC in front does not hide the procedure.
        QTest::newRow("any case") << QByteArray("sub draw\nFunction area\nStatic Sub s\n")
                                  << QStringList{"1:SUB draw", "2:FUNCTION area", "3:SUB s"};
        // A blank between fn and the name is dropped in the title, while the letters keep their
        // case: "def fn vol(x)" becomes "DEF fnvol".
        QTest::newRow("DEF FN") << QByteArray("DEF FNarea(r) = r * r\ndef fn vol(x) = x\n")
                                << QStringList{"1:DEF FNarea", "2:DEF fnvol"};
        // A label is a word at the start of a line with a colon right behind it. In "x = 1: y = 2"
        // the colon follows a number, so nothing is found.
        QTest::newRow("labels") << QByteArray("Start:\nPRINT 1\nagain: GOTO again\nx = 1: y = 2\nloop: REM a keyword, no label\n")
                                << QStringList{"1:Start:", "3:again:"};
        // Of the five numbered lines only 10 and 40 are the target of a jump. They are listed in
        // the order of their lines, though the jump to 40 comes before the one to 10.
        QTest::newRow("numbered lines that jumps name")
            << QByteArray("10 PRINT 1\n20 GOTO 40\n30 GOSUB 10\n40 END\n50 REM\n") << QStringList{"1:10", "4:40"};
        QTest::newRow("ON GOTO, THEN and ELSE")
            << QByteArray("10 ON x GOTO 30, 40\n20 IF x THEN 50 ELSE 60\n30 PRINT\n40 END\n50 END\n60 END\n70 END\n")
            << QStringList{"3:30", "4:40", "5:50", "6:60"};
        // Numbers out of order, written with a leading zero, longer than nine digits, and a
        // number that begins two lines (the first counts).
        QTest::newRow("numbers in any order and form")
            << QByteArray("30 GOTO 10\n10 GOTO 010\n010 GOTO 1234567890123\n1234567890123 GOTO 20\n20 END\n20 GOTO 30\n")
            << QStringList{"1:30", "2:10", "3:010", "4:1234567890123", "5:20"};
        // The line numbered 10 would be listed if either GOTO 10 counted, but one is inside a
        // comment and the other inside a string.
        QTest::newRow("strings, comments, remarks")
            << QByteArray("PRINT \"SUB Fake\"\n' SUB Commented\nREM SUB Remarked\nx = 1 ' GOTO 10\n10 PRINT \"GOTO 10\"\n"
                          "// FUNCTION f\n")
            << QStringList{};
        QTest::newRow("declarations and ends") << QByteArray("DECLARE SUB Draw\nEND SUB\nEXIT FUNCTION\nCALL Draw\n")
                                               << QStringList{};
        QTest::newRow("line ends of every kind") << QByteArray("SUB a\r\nSUB b\rSUB c\n\nSUB d") << QStringList{"1:SUB a", "2:SUB b", "3:SUB c", "5:SUB d"};
    }
    void proceduresOfPrograms()
    {
        QFETCH(QByteArray, program);
        QFETCH(QStringList, found);
        const KeywordList keywords = KeywordList::fromFileBytes(readShippedKeywords());
        const auto titles = [](const std::vector<Procedure>& procedures) {
            QStringList out;
            for (const Procedure& procedure : procedures)
                out << QString::number(procedure.line) + ':' + QString::fromStdString(procedure.title());
            return out;
        };
        ProcedureScan whole(keywords);
        whole.feed(program.toStdString());
        QCOMPARE(titles(whole.found()), found);
        // A line at a time: the same.
        ProcedureScan lines(keywords);
        for (qsizetype at = 0; at < program.size();) {
            qsizetype end = at;
            while (end < program.size() && program[end] != '\n' && program[end] != '\r')
                ++end;
            // The line end stays with its line, and a CR LF pair is kept in one piece. For "SUB
            // a\r\nSUB b" the scan stops at 5 and the step of 2 makes the first piece 7 bytes.
            // Split between two feeds, the pair could count as two line ends.
            if (end < program.size())
                end += program[end] == '\r' && end + 1 < program.size() && program[end + 1] == '\n' ? 2 : 1;
            lines.feed(std::string_view(program.constData() + at, static_cast<std::size_t>(end - at)));
            at = end;
        }
        QCOMPARE(titles(lines.found()), found);
        // Words that the keyword list does not hold are names.
        const KeywordList fewer = KeywordList::fromFileBytes("PRINT\nGOTO\n");
        ProcedureScan other(fewer);
        other.feed("SUB Draw\n");
        QCOMPARE(titles(other.found()), QStringList());
    }

    void keywordFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("keywords");    // words that are keywords
        QTest::addColumn<QStringList>("notKeywords");
        QTest::newRow("case of the word does not matter") << QByteArray("PRINT") << QStringList{"print", "Print", "PRINT"} << QStringList{};
        // The word in the program is matched without regard to case, but the entry has to be in
        // capitals. The next two rows show that of two entries differing only in case, the first
        // one decides.
        QTest::newRow("lower-case entry never matches") << QByteArray("print") << QStringList{} << QStringList{"print", "PRINT"};
        QTest::newRow("print before PRINT hides it") << QByteArray("print\nPRINT") << QStringList{} << QStringList{"PRINT"};
        QTest::newRow("PRINT before print") << QByteArray("PRINT\nprint") << QStringList{"print"} << QStringList{};
        // The blank stays part of the entry, and no word contains a blank. The entry is lost, but
        // the one on the next line still works.
        QTest::newRow("trailing blank never matches") << QByteArray("PRINT \nGOTO") << QStringList{"goto"} << QStringList{"PRINT"};
        QTest::newRow("byte-order mark spoils the first entry") << QByteArray("\xEF\xBB\xBFPRINT\nGOTO") << QStringList{"GOTO"}
                                                                << QStringList{"PRINT"};
        QTest::newRow("CR-only line ends") << QByteArray("PRINT\rGOTO\rIF") << QStringList{"PRINT", "GOTO", "IF"} << QStringList{};
        QTest::newRow("LF CR line ends") << QByteArray("PRINT\n\rGOTO\n\r") << QStringList{"PRINT", "GOTO"} << QStringList{};
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{"PRINT"};
        // A dollar sign ends a word, so no word can equal this entry, and it does not make LEFT a
        // keyword either.
        QTest::newRow("LEFT$ never matches") << QByteArray("LEFT$") << QStringList{} << QStringList{"LEFT"};
        QTest::newRow("entries of word bytes") << QByteArray("_X1-?!\nEND-IF") << QStringList{"_x1-?!", "end-if"} << QStringList{};
        // Entries of any length match; lengths of 64 bytes and more share one quick test.
        const QByteArray long64 = "L" + QByteArray(63, 'O');
        const QByteArray long65 = "L" + QByteArray(64, 'O');
        const QByteArray long300 = "L" + QByteArray(298, 'O') + "NG";
        // The words that must not match are all longer than 64 bytes too, so the quick test by
        // length cannot turn them away: one has an O too many, one differs in its last letter
        // only, and one is an O short.
        QTest::newRow("long entries") << long64 + "\n" + long65 + "\n" + long300
                                      << QStringList{QString(long64), QString(long65).toLower(), QString(long300)}
                                      << QStringList{"L" + QString(65, 'O'), "L" + QString(298, 'O') + "NK",
                                                     "L" + QString(297, 'O') + "NG"};
    }
    void keywordFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, keywords);
        QFETCH(QStringList, notKeywords);
        const KeywordList list = KeywordList::fromFileBytes(std::string_view(file.constData(), file.size()));
        const BasicScanner scanner(list);
        // Each word is scanned as a line of its own and must come back as exactly one token, so a
        // word that was split would fail as well as one of the wrong kind.
        for (const QString& word : keywords)
            QCOMPARE(describe(scanner, word.toLatin1()), QStringList{"K:" + word});
        for (const QString& word : notKeywords)
            QCOMPARE(describe(scanner, word.toLatin1()), QStringList{"I:" + word});
    }

    // The real editor, coloured by the highlighter: the style of every byte of a line,
    // and editing one line restyles that line alone.
    void theEditorHoldsTheStyles()
    {
        ColouredEditor coloured("PRINT\n");
        SourceEditor& editor = coloured.editor;
        editor.loadBytes("10 PRINT \"hi\" ' note\nx = $v\n");
        // Styles are worked out when text is about to be shown, so the repaint has to come before
        // they are read.
        editor.viewport()->repaint();
        const auto styles = [&editor](long from, long to) {
            QString out;
            for (long p = from; p < to; ++p)
                out += QString::number(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, p));
            return out;
        };
        // 10 PRINT "hi" ' note, then the line end: number, space, keyword, space, string,
        // space, comment, space.
        QCOMPARE(styles(0, 21), QStringLiteral("550333330666604444440"));
        // The second line starts at byte 21. Its seven bytes are identifier, space, symbol, space,
        // two of the variable, and the line end, which has the space style.
        QCOMPARE(styles(21, 28), QStringLiteral("1020770")); // x = $v

        // The number of a token kind is also the number of its editor style, so the fonts can be
        // asked for by kind.
        QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBOLD, int(TokenKind::Keyword)));
        QVERIFY(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETITALIC, int(TokenKind::Comment)));

        // Typing a quote on line 2 makes the rest of line 2 a string; line 1 keeps its styles.
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 24);
        editor.setFocus();
        QTest::keyClicks(&editor, "\"");
        editor.viewport()->repaint();
        QCOMPARE(styles(0, 21), QStringLiteral("550333330666604444440"));
        // The quote went in at byte 24, so the line is now eight bytes long. The string style
        // covers bytes 24 to 27, and the line end keeps the space style.
        QCOMPARE(styles(21, 29), QStringLiteral("10266660")); // x =" $v
    }

    // A highlighted bracket stays bold when its line is styled again.
    void bracketHighlightSurvivesRestyling()
    {
        ColouredEditor coloured("");
        SourceEditor& editor = coloured.editor;
        BasicHighlighter& highlighter = coloured.highlighter;
        editor.loadBytes("a = (b)\n");
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, 4);
        editor.setFocus();
        QTest::keyClick(&editor, Qt::Key_Shift); // the editor looks at the caret after a key
        // This styles all eight bytes again while the brackets are highlighted. Writing the plain
        // symbol style over them here would take the highlight away.
        highlighter.styleLines(0, 8);
        editor.viewport()->repaint();
        // A bold bracket has a style number of its own, the symbol's number plus the offset. The
        // caret stands before the opening bracket at 4, whose partner is at 6, and the b between
        // them must stay plain.
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 4), long(TokenKind::Symbol) + BoldTwinOffset);
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 6), long(TokenKind::Symbol) + BoldTwinOffset);
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, 5), long(TokenKind::Identifier));
    }

    // Typed text is coloured as it goes in, by scanning only around it: after every key
    // the colours must be those of the whole text scanned afresh.
    void typedTextGetsTheColoursOfAFreshScan()
    {
        ColouredEditor coloured("PRINT\nIF\nTHEN\nREM\nGOTO\n");
        SourceEditor& editor = coloured.editor;
        editor.loadBytes("10 PRINT \"a b\" ' note\nIF x1 THEN GOTO 20 // c\n$v = 3.14e2 #1 (y)\n\n  x = \"\"\"q\" 1..2\n");
        editor.viewport()->repaint();
        editor.setFocus();
        // Most of these keys open, close, split or join tokens, such as a quote typed before
        // existing text. The two characters outside ASCII take two and three bytes in UTF-8.
        const QStringList keys = {"P", "R", "I", "N", "T", " ", "\"", "'", "/", "$", "#", "1", ".", "e", "(", ")", "x",
                                  "\u00e9", "\u6f22", "\t", ":"};
        const BasicScanner scanner(coloured.keywords);
        // The fixed seed gives the same keys and places in every run, so a failing step can be
        // repeated. The plain remainder is used below because the standard's distributions may
        // differ between libraries.
        std::mt19937 random(3);
        for (int step = 0; step < 400; ++step) {
            const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
            long position = static_cast<long>(random() % static_cast<unsigned>(length + 1));
            // A random byte may fall inside a character of several bytes. Asking for the position
            // before the next byte brings the caret back to where that character starts: inside a
            // two-byte character at 5, position 6 asks from 7 and gets 5.
            position = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONBEFORE, position + 1 > length ? length : position + 1);
            editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, position);
            const QString key = keys[static_cast<int>(random() % keys.size())];
            if (key == "\t") {
                QTest::keyClick(&editor, Qt::Key_Tab);
            } else {
                // As the window system sends it: the key's code (none for characters off
                // a US keyboard) and its text.
                const int code = key[0].unicode() < 0x80 ? key[0].toUpper().unicode() : 0;
                // sendEvent delivers the event before it returns and does not take ownership, so
                // the event can live on the stack.
                QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, key);
                QApplication::sendEvent(&editor, &press);
            }

            const std::string text = editor.textBytes();
            // The scanner writes one style byte for each byte of text, so this buffer must have
            // the size of the text.
            std::string fresh(text.size(), '\0');
            scanner.style(text, fresh.data());
            // Bytes from here on have not been styled yet, and their stored styles say nothing, so
            // the comparison stops before them.
            const long styled = editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
            for (long at = 0; at < styled; ++at) {
                long style = editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at);
                // A bracket highlighted at the caret carries the bold twin of its style. The fresh
                // scan knows only plain kinds, so the offset is taken off first.
                if (style >= BoldTwinOffset)
                    style -= BoldTwinOffset;
                QVERIFY2(style == fresh[static_cast<std::size_t>(at)],
                         qPrintable(QStringLiteral("step %1: typed %2 at %3; byte %4 of \"%5\"")
                                        .arg(step).arg(key).arg(position).arg(at).arg(QString::fromStdString(text))));
            }
        }
    }

    // After a jump far into an unstyled document only the screen is styled at once; the
    // stretch before it is styled when it comes into view.
    void farJumpsStyleTheScreenFirst()
    {
        ColouredEditor coloured("PRINT\n");
        SourceEditor& editor = coloured.editor;
        BasicHighlighter& highlighter = coloured.highlighter;
        std::string text;
        // This gives a little over 3 MiB in lines of 17 bytes, far more than a screen holds.
        while (text.size() < (3u << 20))
            text += "10 PRINT \"x\" ' c\n";
        editor.loadBytes(text);
        editor.viewport()->repaint();
        editor.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        editor.viewport()->repaint();
        const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
        // The text ends with an apostrophe, a blank, a c and the line end, so four bytes from the
        // end is where the last comment begins.
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, length - 4), long(TokenKind::Comment));
        // The top was styled by the first repaint and the end by the second, which leaves a single
        // unstyled stretch between them.
        QCOMPARE(highlighter.pending().size(), std::size_t(1));
        const long middle = length / 2;
        QVERIFY(highlighter.pending().front().first < middle && highlighter.pending().front().second > middle);

        // An edit before the stretch moves it along.
        const auto before = highlighter.pending().front();
        // The inserted line is six bytes long and goes in at the very start, so the stretch must
        // begin six bytes later. The old bounds were copied first because the edit changes the
        // list.
        editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, 0UL, "' top\n");
        QCOMPARE(highlighter.pending().front().first, before.first + 6);

        // Scrolling to the middle styles what is shown there.
        editor.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, middle);
        editor.viewport()->repaint();
        // The middle can fall anywhere in a line, so the check goes back to the line's start.
        // Three bytes on, after "10 ", the P of PRINT must have the keyword style.
        const long line = editor.SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, middle);
        const long start = editor.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line);
        QCOMPARE(editor.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, start + 3), long(TokenKind::Keyword));
        // Styling a screenful inside the stretch cuts it in two, one part before it and one after.
        QCOMPARE(highlighter.pending().size(), std::size_t(2));
    }
};

// The class is declared in this source file, so the moc output has to be included at the end for
// its slots to be known to QTest.
QTEST_MAIN(TestColouring)
#include "test_colouring.moc"
