// SPDX-License-Identifier: GPL-3.0-or-later
// Colour files, the start-up colours, the font command and the colour options window.
#include "app/editor_windows.h"
#include "colour_window/unit4.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "colouring/colour_file.h"
#include "colouring/colour_names.h"
#include "editor/source_editor.h"
#include "toolkit/file_bytes.h"

#include <QAction>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>

// QTest::addColumn and QFETCH pass values through QVariant, so the two value types used as test
// columns are declared as metatypes here, at global scope and ahead of their first use.
Q_DECLARE_METATYPE(std::optional<ColourValue>)
Q_DECLARE_METATYPE(ColorScheme)

// How QCOMPARE prints a scheme.
char* toString(const ColorScheme& scheme)
{
    // Returns a heap string, which QCOMPARE frees after printing. The six numbers come out in
    // field order, background first and plain text last, so a failure can be read against the
    // lines of a colour file.
    return QTest::toString(QStringLiteral("%1 %2 %3 %4 %5 %6")
                               .arg(scheme.BackgroundColor)
                               .arg(scheme.KeywordColor)
                               .arg(scheme.CommentColor)
                               .arg(scheme.NumberColor)
                               .arg(scheme.StringColor)
                               .arg(scheme.TextColor));
}

namespace {

// A scheme that no file in the tests holds, to see which fields a read replaced.
constexpr ColorScheme Untouched{111, 222, 333, 444, 555, 666};
// Empty braces take the member defaults of ColorScheme itself. writesAndReadsBack ties them to
// DefaultFile, so a changed default has to be changed in that string as well.
constexpr ColorScheme Defaults{};

// The defaults as WriteColorFile puts them on disk: six decimal numbers, each followed by CR LF,
// 53 bytes in all. A colour holds red in its lowest byte, so 15793151, which is 0xF0FBFF, means
// red 255, green 251, blue 240. The last number is clDefault, 0x20000000, which lies above the 24
// bits of an RGB colour.
const char DefaultFile[] = "15793151\r\n16711680\r\n10789024\r\n255\r\n32768\r\n536870912\r\n";

// The arguments follow the order of the file's lines: background, keywords, comments, numbers,
// strings, plain text. A test that declares a local variable called scheme hides this function for
// the rest of that scope.
ColorScheme scheme(ColourValue a, ColourValue b, ColourValue c, ColourValue d, ColourValue e, ColourValue f)
{
    return ColorScheme{a, b, c, d, e, f};
}

// What the editor draws with, as Scintilla holds it: background, then the foregrounds
// of keywords, comments, numbers, strings and plain text.
ColorScheme shownColours(SourceEditor& editor)
{
    // SendScintilla returns a long, and the cast brings it to the type of the scheme's fields.
    // Scintilla also keeps red in the low byte, so the numbers compare directly with colour
    // values.
    const auto fore = [&](int style) {
        return static_cast<ColourValue>(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style));
    };
    // Plain text is sampled through the identifier style, and the background through
    // STYLE_DEFAULT. Asking Scintilla itself shows that a colour reached the drawing side and was
    // not merely remembered by the editor object.
    return ColorScheme{
        static_cast<ColourValue>(editor.SendScintilla(QsciScintillaBase::SCI_STYLEGETBACK, QsciScintillaBase::STYLE_DEFAULT)),
        fore(int(TokenKind::Keyword)),
        fore(int(TokenKind::Comment)),
        fore(int(TokenKind::Number)),
        fore(int(TokenKind::String)),
        fore(int(TokenKind::Identifier)),
    };
}

// The colours the editor is told, as colour values.
ColorScheme editorColours(const SourceEditor& editor)
{
    // Unlike shownColours, this can give back clDefault for the text, so it compares with a scheme
    // whose text colour is the default one.
    return ColorScheme{editor.backgroundColourValue(),           editor.tokenColourValue(TokenKind::Keyword),
                       editor.tokenColourValue(TokenKind::Comment), editor.tokenColourValue(TokenKind::Number),
                       editor.tokenColourValue(TokenKind::String),  editor.textColourValue()};
}

ColorScheme previewColours(const TForm4& window)
{
    // Label1 to Label5 show keywords, comments, numbers, strings and plain text in that order,
    // which is the field order after the background. The result can therefore be compared with a
    // whole scheme at once.
    return ColorScheme{window.previewBackground(),          window.previewColour(window.Label1),
                       window.previewColour(window.Label2),  window.previewColour(window.Label3),
                       window.previewColour(window.Label4),  window.previewColour(window.Label5)};
}

std::string fileBytes(const std::string& path)
{
    return readFileBytes(path);
}

} // namespace

// Checks colour handling from single tokens up to the windows. The first tests call the token
// converter and the file reader and writer directly; the later ones build the whole program in a
// temporary sandbox and work its menus and buttons. Those compare up to three places a colour can
// be: the scheme in the main form's state, the preview in the colour window and the editor. A
// change reaches the scheme first and the editor later, on Done or on a confirmed font. Dialogs
// block their caller, so their answers are queued on a ModalAnswerer before the action that opens
// them.
class TestColourScheme : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    // Declared after sandbox_, so it is destroyed first and the windows are gone before the
    // directory tree they were started in.
    std::unique_ptr<EditorWindows> windows_;

    // Starts the program in a fresh sandbox, with an optional color.conf beside it.
    void start(std::optional<QByteArray> colourFile = std::nullopt, const QStringList& expectedMessages = {})
    {
        // The old windows go before the sandbox they were built on is replaced.
        windows_.reset();
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        // The file has to be in place before the windows are built, because the start-up colours
        // are read during construction.
        if (colourFile)
            sandbox_->writeFile("program/color.conf", *colourFile);
        ModalAnswerer answerer;
        // One OK is queued for each expected message. A message box shown during start-up holds up
        // the constructor below until it is answered, so the answers cannot be given afterwards.
        for (int i = 0; i < expectedMessages.size(); ++i)
            answerer.pressButton(QMessageBox::Ok);
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment());
        // Compares the whole list, so a missing message fails the test just as a wrong text does.
        // The check after it catches dialogs for which no answer was queued.
        QCOMPARE(answerer.messageTexts(), expectedMessages);
        QVERIFY(answerer.unexpected.isEmpty());
    }
    TForm1& form() { return *windows_->form1; }
    TForm4& colours() { return *windows_->form4; }
    SourceEditor& editor() { return *ui(*windows_->form1).SynMemo1; }

    // Answers the next colour chooser by cancelling it.
    static void cancelColour(ModalAnswerer& answerer)
    {
        answerer.then([](QWidget* w) { qobject_cast<QColorDialog*>(w)->reject(); });
    }

private slots:
    void cleanup()
    {
        // QtTest calls this after each test function and each data row, also after a failure. The
        // order is the same as in start(): windows first, then their sandbox.
        windows_.reset();
        sandbox_.reset();
    }

    void convertsTokens_data()
    {
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<std::optional<ColourValue>>("value");
        // An empty optional stands for a token that is refused, which keeps a refusal apart from a
        // valid 0.
        const std::optional<ColourValue> fails;
        const auto is = [](ColourValue v) { return std::optional<ColourValue>(v); };
        QTest::newRow("$FF") << QByteArray("$FF") << is(255);
        QTest::newRow("0xFF") << QByteArray("0xFF") << is(255);
        QTest::newRow("0X1f") << QByteArray("0X1f") << is(31);
        QTest::newRow("x0ff") << QByteArray("x0ff") << is(255);
        QTest::newRow("+255") << QByteArray("+255") << is(255);
        // The prefix picks the base: $, x and 0x are hexadecimal, % is binary and & is octal. So
        // %11 is 2 + 1 = 3, and &17 is 8 + 7 = 15.
        QTest::newRow("%11") << QByteArray("%11") << is(3);
        QTest::newRow("&17") << QByteArray("&17") << is(15);
        QTest::newRow("007") << QByteArray("007") << is(7);
        QTest::newRow("0") << QByteArray("0") << is(0);
        QTest::newRow("-0") << QByteArray("-0") << is(0);
        QTest::newRow("2147483647") << QByteArray("2147483647") << is(2147483647);
        // Decimal tokens must fit a signed 32-bit value, so 2147483647 is the last one accepted
        // going up and -2147483648 the last going down.
        QTest::newRow("2147483648") << QByteArray("2147483648") << fails;
        QTest::newRow("-2147483648") << QByteArray("-2147483648") << is(-2147483647 - 1);
        QTest::newRow("-2147483649") << QByteArray("-2147483649") << fails;
        QTest::newRow("-2147483640") << QByteArray("-2147483640") << is(-2147483640);
        QTest::newRow("4294967295 in decimal") << QByteArray("4294967295") << fails;
        // With a base prefix the limit is 32 bits rather than the signed range, and the bits are
        // taken as two's complement. $FFFFFFFF is therefore -1, although the same number written
        // in decimal, 4294967295, is refused.
        QTest::newRow("$FFFFFFFF") << QByteArray("$FFFFFFFF") << is(-1);
        QTest::newRow("$80000000") << QByteArray("$80000000") << is(-2147483647 - 1);
        // The sign is applied after the bits are taken, and it wraps. Negating -2147483648 gives
        // the same value again, and in the same way -$FFFFFFFF is the negation of -1, which is 1.
        QTest::newRow("-$80000000") << QByteArray("-$80000000") << is(-2147483647 - 1);
        QTest::newRow("-$1") << QByteArray("-$1") << is(-1);
        QTest::newRow("-$FFFFFFFF") << QByteArray("-$FFFFFFFF") << is(1);
        QTest::newRow("$100000000") << QByteArray("$100000000") << fails;
        // Thirty-two ones fill the 32 bits exactly and give -1; the 33rd overflows. The octal pair
        // below sits on the same edge: &37777777777 is 2 to the power 32 less 1, and &40000000000
        // is one more.
        QTest::newRow("32 binary ones") << QByteArray("%" + QByteArray(32, '1')) << is(-1);
        QTest::newRow("33 binary ones") << QByteArray("%" + QByteArray(33, '1')) << fails;
        QTest::newRow("&37777777777") << QByteArray("&37777777777") << is(-1);
        QTest::newRow("&40000000000") << QByteArray("&40000000000") << fails;
        // Overflow depends on the value, not on the number of digits: 100000 zeros before 12 still
        // give 12, while as many nines are refused.
        QTest::newRow("many leading zeros") << QByteArray(QByteArray(100000, '0') + "12") << is(12);
        QTest::newRow("huge number") << QByteArray(100000, '9') << fails;
        QTest::newRow("word") << QByteArray("blue") << fails;
        QTest::newRow("empty") << QByteArray() << fails;
        QTest::newRow("lone sign") << QByteArray("-") << fails;
        QTest::newRow("lone $") << QByteArray("$") << fails;
        QTest::newRow("lone 0x") << QByteArray("0x") << fails;
        QTest::newRow("sign and prefix only") << QByteArray("+%") << fails;
        QTest::newRow("two signs") << QByteArray("+-1") << fails;
        // A 0x prefix takes exactly one zero. After 00 the x is just a character that is no
        // decimal digit.
        QTest::newRow("prefix after a zero") << QByteArray("00x5") << fails;
        QTest::newRow("digit of another base") << QByteArray("%102") << fails;
        QTest::newRow("8 in octal") << QByteArray("&8") << fails;
        QTest::newRow("exponent") << QByteArray("1e3") << fails;
        QTest::newRow("hex letter in decimal") << QByteArray("12a") << fails;
        // The escape is \000 followed by the digit 2, three bytes in all. The length is passed
        // because the constructor would otherwise stop at the NUL and test the valid token 1.
        QTest::newRow("NUL inside") << QByteArray("1\0002", 3) << fails;
    }
    void convertsTokens()
    {
        QFETCH(QByteArray, token);
        QFETCH(std::optional<ColourValue>, value);
        // The view is built with its length so that bytes after an embedded NUL reach the
        // converter.
        QCOMPARE(convertColourToken(std::string_view(token.constData(), token.size())), value);
    }

    void readsColourFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<ColorScheme>("result");
        QTest::newRow("default file") << QByteArray(DefaultFile) << true << Defaults;
        QTest::newRow("rest of line ignored")
            << QByteArray("1 keywords\r\n2\t3\r\n3 ,\r\n4 5 6\n5\n6 seven\n") << true << scheme(1, 2, 3, 4, 5, 6);
        QTest::newRow("second number on a line")
            << QByteArray("255 32768\n1\n2\n3\n4\n5\n") << true << scheme(255, 1, 2, 3, 4, 5);
        // CR LF, a lone LF and a lone CR each end a line, and lines holding nothing but blanks do
        // not count towards the six. The last value needs no line end after it.
        QTest::newRow("blank lines skipped")
            << QByteArray("\r\n\n  1\r\n\r\n\t2\n\n\n3\r4\r\r5\n \n6") << true << scheme(1, 2, 3, 4, 5, 6);
        // Running out of lines is no error: the fields without a line become 0 and the read
        // succeeds. By the same rule an empty file gives six zeros, which is different from the
        // defaults.
        QTest::newRow("three lines") << QByteArray("1\r\n2\r\n3\r\n") << true << scheme(1, 2, 3, 0, 0, 0);
        QTest::newRow("empty file") << QByteArray() << true << scheme(0, 0, 0, 0, 0, 0);
        // A bad value stops the read, but the fields already read stay replaced. Here 7 and 8 are
        // kept, and the other four still hold the values of Untouched, not zeros.
        QTest::newRow("word on line 3")
            << QByteArray("7\r\n8\r\nblue\r\n9\r\n10\r\n11\r\n") << false << scheme(7, 8, 333, 444, 555, 666);
        // The literal is split after \x1a because a hex escape takes every hex digit that follows,
        // and would swallow the 3. The values after byte 26 are not read, so the last four fields
        // become 0 as in a short file.
        QTest::newRow("byte 26 ends the file") << QByteArray("1\n2\x1a" "3\n4\n5\n6\n") << true << scheme(1, 2, 0, 0, 0, 0);
        QTest::newRow("byte 26 ends a token") << QByteArray("12\x1a") << true << scheme(12, 0, 0, 0, 0, 0);
        // The length of 14 is two NULs and six digits with their line ends. The literal is split
        // so that the 1 does not become part of an octal escape.
        QTest::newRow("NUL is a blank") << QByteArray("\0\0" "1\n2\n3\n4\n5\n6\n", 14) << true << scheme(1, 2, 3, 4, 5, 6);
        QTest::newRow("after the sixth line") << QByteArray("1\n2\n3\n4\n5\n6 x\nwhatever\n") << true
                                              << scheme(1, 2, 3, 4, 5, 6);
        // The failure is on the first value, so no field at all has been replaced.
        QTest::newRow("lone sign") << QByteArray("-\n") << false << Untouched;
        QTest::newRow("binary garbage") << QByteArray("\xff\xfe\x80\x01zz\n") << false << Untouched;
        QTest::newRow("prefixes") << QByteArray("$FF\n0xFF\nx0ff\n+255\n%11\n&17\n") << true << scheme(255, 255, 255, 255, 3, 15);
    }
    void readsColourFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, succeeds);
        QFETCH(ColorScheme, result);
        Sandbox sandbox;
        const std::string path = sandbox.writeFile("colours", bytes);
        // Starting from values found in no test file tells a field that was set to 0 from one that
        // was left alone.
        ColorScheme read = Untouched;
        QCOMPARE(ReadColorFile(path, read), succeeds);
        QCOMPARE(read, result);
    }

    void refusesWhatCannotBeRead()
    {
        Sandbox sandbox;
        ColorScheme read = Untouched;
        QVERIFY(!ReadColorFile(sandbox.root() + "missing.conf", read));
        QVERIFY(!ReadColorFile(sandbox.makeDirectory("a directory"), read));
        const std::string fifo = sandbox.root() + "fifo.conf";
        // Opening a FIFO for reading normally blocks until a writer appears, and there is none
        // here. A reader that simply opened the path would hang the whole test run.
        QCOMPARE(::mkfifo(fifo.c_str(), 0600), 0);
        QVERIFY(!ReadColorFile(fifo, read)); // refused, not waited on
        // One comparison covers all three refusals. A file that cannot be read leaves the scheme
        // as it was, unlike an empty file, which sets it to zeros.
        QCOMPARE(read, Untouched);
    }

    void readsLargeFilesWithoutHolding()
    {
        Sandbox sandbox;
        // 1 GiB, sparse: six values, then nothing but NUL bytes that are never read.
        const std::string big = sandbox.writeFile("big.conf", "1\n2\n3\n4\n5\n6\n");
        // truncate extends the file with a hole, so the gigabyte takes hardly any disk space but
        // would still cost memory if the reader loaded the whole file.
        QCOMPARE(::truncate(big.c_str(), 1LL << 30), 0);
        ColorScheme read = Untouched;
        QVERIFY(ReadColorFile(big, read));
        QCOMPARE(read, scheme(1, 2, 3, 4, 5, 6));

        // 64 MiB of blanks before the first value and as the rest of its line.
        const std::string padded = sandbox.writeFile("padded.conf", QByteArray(64 << 20, '\0') + "9" + QByteArray(64 << 20, ' ') + "\n8\n");
        read = Untouched;
        QVERIFY(ReadColorFile(padded, read));
        QCOMPARE(read, scheme(9, 8, 0, 0, 0, 0));
    }

    void writesAndReadsBack()
    {
        Sandbox sandbox;
        const std::string path = sandbox.root() + "color.conf";
        // Pins the exact bytes, CR LF after the last line included, and then shows that writing,
        // reading and writing again gives the same file.
        QVERIFY(WriteColorFile(path, Defaults));
        QCOMPARE(fileBytes(path), std::string(DefaultFile));
        QCOMPARE(fileBytes(path).size(), std::size_t(53));
        ColorScheme read = Untouched;
        QVERIFY(ReadColorFile(path, read));
        QCOMPARE(read, Defaults);
        QVERIFY(WriteColorFile(path, read));
        QCOMPARE(fileBytes(path), std::string(DefaultFile));

        // The ends of the signed range, zero and -1 have to survive the round trip. The minimum is
        // spelled -2147483647 - 1 because 2147483648 does not fit an int before the minus is
        // applied.
        const ColorScheme odd = scheme(-2147483640, 0, -1, clDefault, -2147483647 - 1, 2147483647);
        QVERIFY(WriteColorFile(path, odd));
        QCOMPARE(fileBytes(path), std::string("-2147483640\r\n0\r\n-1\r\n536870912\r\n-2147483648\r\n2147483647\r\n"));
        QVERIFY(ReadColorFile(path, read));
        QCOMPARE(read, odd);

        // A failed write reports it and leaves what was there.
        QVERIFY(!WriteColorFile(sandbox.makeDirectory("dir.conf"), Defaults));
        QVERIFY(!WriteColorFile(sandbox.root() + "no such dir/color.conf", Defaults));
        // On Linux /dev/full can be opened, but writing to it fails for lack of space. It covers
        // an error that shows up only after a successful open.
        QVERIFY(!WriteColorFile("/dev/full", Defaults));
        QCOMPARE(fileBytes(path), std::string("-2147483640\r\n0\r\n-1\r\n536870912\r\n-2147483648\r\n2147483647\r\n"));
    }

    void startUpColours_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("file");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<ColorScheme>("shown");
        // The last two columns differ on purpose: one is the scheme in the form's state, the other
        // what the editor was given.
        const QStringList none;
        const QStringList error{QStringLiteral("Error loading config file")};
        QTest::newRow("no color.conf") << std::optional<QByteArray>() << none << Defaults << Defaults;
        QTest::newRow("file") << std::optional<QByteArray>("1\n2\n3\n4\n5\n6\n") << none << scheme(1, 2, 3, 4, 5, 6)
                              << scheme(1, 2, 3, 4, 5, 6);
        QTest::newRow("blue on line 3") << std::optional<QByteArray>("1\r\n2\r\nblue\r\n4\r\n5\r\n6\r\n") << error
                                        << scheme(1, 2, clMedGray, clRed, clGreen, clDefault) << Defaults;
        QTest::newRow("three lines") << std::optional<QByteArray>("1\r\n2\r\n3\r\n") << none << scheme(1, 2, 3, 0, 0, 0)
                                     << scheme(1, 2, 3, 0, 0, 0);
        QTest::newRow("empty") << std::optional<QByteArray>("") << none << scheme(0, 0, 0, 0, 0, 0) << scheme(0, 0, 0, 0, 0, 0);
    }
    void startUpColours()
    {
        QFETCH(std::optional<QByteArray>, file);
        QFETCH(QStringList, messages);
        QFETCH(ColorScheme, scheme);
        QFETCH(ColorScheme, shown);
        start(file, messages);
        QCOMPARE(form().state().ColorScheme, scheme);
        QCOMPARE(editorColours(editor()), shown);
        // clDefault is no RGB colour, so Scintilla holds whatever the palette supplies and a full
        // comparison would depend on the platform. In that case just the background is compared,
        // against clCream.
        if (shown.TextColor != clDefault) // the default colour is the palette's
            QCOMPARE(shownColours(editor()), shown);
        else
            QCOMPARE(shownColours(editor()).BackgroundColor, clCream);
    }

    void startUpReadsOnlyTheProgramDirectory()
    {
        // Built by hand instead of through start(), because the directory and the decoy file must
        // exist before the windows do.
        windows_.reset();
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        sandbox_->makeDirectory("program/color.conf"); // a directory of that name is no file
        // Valid values in the home directory: if start-up looked there too, the scheme would
        // become 1 to 6 instead of the defaults.
        sandbox_->writeFile("home/color.conf", "1\n2\n3\n4\n5\n6\n");
        ModalAnswerer answerer;
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment());
        // A directory named color.conf counts as no file, so it brings up no error message,
        // whereas a file with a bad line does.
        QVERIFY(answerer.seen.isEmpty());
        QCOMPARE(form().state().ColorScheme, Defaults);
    }

    void fontCommand()
    {
        start();
        {
            ColorScheme scheme = form().state().ColorScheme;
            scheme.TextColor = clRed; // in the scheme, not yet in the editor
            form().setColorScheme(scheme);
        }
        ModalAnswerer answerer;
        QFont opened;
        QFont chosen(QStringLiteral("Liberation Serif"), 17);
        chosen.setItalic(true);
        chosen.setUnderline(true);
        // opened receives the font the dialog started with, before chosen is set and confirmed.
        answerer.chooseFont(chosen, &opened);
        ui(form()).menuFont->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.front().className, QStringLiteral("QFontDialog"));
        QCOMPARE(opened.family(), QFont().family()); // the platform's default the first time
        const QFont font = editor().editorFont();
        QCOMPARE(font.family(), chosen.family());
        QCOMPARE(font.pointSize(), 17);
        QVERIFY(font.italic() && font.underline());
        // Confirming a font also brings the scheme's text colour into the editor, which is why
        // red, set only in the state above, appears here.
        QCOMPARE(editor().textColourValue(), clRed);
        QCOMPARE(shownColours(editor()).TextColor, clRed);
        QCOMPARE(form().state().ColorScheme.TextColor, clRed);

        // The next time it opens on the font confirmed; cancelling changes nothing.
        for (int i = 0; i < 2; ++i) {
            // The dialog is moved to another font before it is cancelled. The second round would
            // open on Liberation Mono 30 if the program remembered the dialog's last font rather
            // than the last confirmed one.
            answerer.then([&](QWidget* w) {
                auto* dialog = qobject_cast<QFontDialog*>(w);
                opened = dialog->currentFont();
                dialog->setCurrentFont(QFont(QStringLiteral("Liberation Mono"), 30));
                dialog->reject();
            });
            ui(form()).menuFont->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(opened.family(), chosen.family());
            QCOMPARE(opened.pointSize(), 17);
            QCOMPARE(editor().editorFont(), font);
        }
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void menuShowsTheWindowModally()
    {
        start();
        form().show();
        ModalAnswerer answerer;
        bool modal = false;
        ColorScheme preview;
        {
            ColorScheme scheme = form().state().ColorScheme;
            // Puts the scheme ahead of both preview and editor, so the checks below can tell which
            // of them follows it. As a colour value, 0x123456 is red 0x56, green 0x34, blue 0x12.
            scheme.KeywordColor = 0x123456;
            form().setColorScheme(scheme);
        }
        // The preview is captured while the window is up, because trigger() opens it modally and
        // the test goes on once it has been closed.
        answerer.then([&](QWidget* w) {
            modal = w->isModal();
            preview = previewColours(colours());
            w->close();
        });
        ui(form()).menuColor->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QVERIFY(modal);
        QCOMPARE(answerer.seen.front().objectName, QStringLiteral("Form4"));
        QCOMPARE(preview, form().state().ColorScheme); // every showing starts from the scheme
        QCOMPARE(editor().tokenColourValue(TokenKind::Keyword), clBlue); // the close box applies nothing
    }

    void colourButtons()
    {
        start();
        colours().show();
        QCOMPARE(previewColours(colours()), Defaults);
        // The name read out to assistive tools is the button's text, the colour in words, then the
        // hex code in the usual red, green, blue order, the reverse of the byte order in a colour
        // value.
        QCOMPARE(colours().btnKeywords->accessibleName(), QStringLiteral("Keywords color, blue, #0000FF"));
        QCOMPARE(colours().btnNormaltext->accessibleName(), QStringLiteral("Normal text color, default, black, #000000"));
        struct Row {
            QPushButton* button;
            // A pointer to member lets one loop check that each button changes its own field and
            // leaves the other five alone.
            ColourValue ColorScheme::*field;
        };
        const Row rows[] = {
            {colours().btnBackground, &ColorScheme::BackgroundColor}, {colours().btnKeywords, &ColorScheme::KeywordColor},
            {colours().btnComments, &ColorScheme::CommentColor},      {colours().btnNumbers, &ColorScheme::NumberColor},
            {colours().btnStrings, &ColorScheme::StringColor},        {colours().btnNormaltext, &ColorScheme::TextColor},
        };
        ModalAnswerer answerer;
        QColor lastConfirmed = Qt::black; // the first chooser opens on black
        ColorScheme expected = Defaults;
        for (int i = 0; i < 6; ++i) {
            // All three channels differ for each button, so a swapped channel or a mixed-up row
            // shows. The second pick, for i = 1, is red 10, green 101, blue 199.
            const QColor pick(10 * i, 100 + i, 200 - i);
            QColor opened;
            answerer.chooseColour(pick, &opened);
            rows[i].button->click();
            QVERIFY(answerer.waitUntilAnswered());
            QCOMPARE(answerer.seen.back().title, QStringLiteral("Choose color"));
            // The six buttons share one memory of the last confirmed colour. A chooser opens on
            // that, not on the current colour of its own button.
            QCOMPARE(opened, lastConfirmed);
            lastConfirmed = pick;
            // Packs red into the low byte. For i = 1 that is 0x0A, 0x65 shifted by 8 and 0xC7
            // shifted by 16, together 0xC7650A.
            expected.*rows[i].field = pick.red() | pick.green() << 8 | pick.blue() << 16;
            QCOMPARE(form().state().ColorScheme, expected);
            QCOMPARE(previewColours(colours()), expected);
            // The button says the colour it now stands for.
            QCOMPARE(rows[i].button->accessibleName(),
                     rows[i].button->text() + ", " + QString::fromStdString(colourInWords(pick.red(), pick.green(), pick.blue())));
        }
        // The same pick as in the loop, now as a fixed text, #0A65C7, so the wording is not
        // checked only against colourInWords itself.
        QCOMPARE(colours().btnKeywords->accessibleName(), QStringLiteral("Keywords color, blue, #0A65C7"));
        QCOMPARE(colours().Label2->palette().color(QPalette::WindowText), QColor(20, 102, 198));
        QCOMPARE(colours().Panel1->palette().color(QPalette::Window), QColor(0, 100, 200));
        QCOMPARE(editorColours(editor()), Defaults); // nothing applied yet

        // Cancelling changes nothing, and the next chooser still opens on the last confirmed colour.
        answerer.then([&](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            dialog->setCurrentColor(Qt::yellow);
            dialog->reject();
        });
        colours().btnKeywords->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(form().state().ColorScheme, expected);
        QCOMPARE(previewColours(colours()), expected);
        QColor opened;
        answerer.chooseColour(Qt::red, &opened);
        colours().btnStrings->click();
        QVERIFY(answerer.waitUntilAnswered());
        // Still the sixth pick, red 50, green 105, blue 195. The yellow that was set and then
        // cancelled was not remembered.
        QCOMPARE(opened, lastConfirmed);
        expected.StringColor = clRed;

        // The close box keeps the scheme out of the editor; the next showing displays
        // it and Done applies it.
        colours().close();
        QCOMPARE(editorColours(editor()), Defaults);
        colours().show();
        QCOMPARE(previewColours(colours()), expected);
        colours().btnDone->click();
        QVERIFY(!colours().isVisible());
        QCOMPARE(editorColours(editor()), expected);
        QCOMPARE(shownColours(editor()), expected);
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void loadButton()
    {
        start();
        const std::string blue = sandbox_->writeFile("home/blue.conf", "1\r\n2\r\nblue\r\n4\r\n5\r\n6\r\n");
        const std::string three = sandbox_->writeFile("home/three.conf", "7\r\n8\r\n9\r\n");
        colours().show();
        {
            // The inner block keeps this variable from hiding the helper scheme(), which is called
            // further down.
            ColorScheme scheme = form().state().ColorScheme;
            scheme.NumberColor = 0x0000AA; // changed behind the preview's back
            form().setColorScheme(scheme);
        }

        ModalAnswerer answerer;
        ModalAnswerer::FileDialogView opened;
        answerer.chooseFile(QString(), &opened);
        colours().btnLoad->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().title, QStringLiteral("Open file"));
        QCOMPARE(opened.directory, QString::fromStdString(sandbox_->homeDir()));
        QCOMPARE(opened.filters, (QStringList{"config file (*.conf)", "any file (*)"}));
        QCOMPARE(previewColours(colours()).NumberColor, 0x0000AA); // redrawn after a cancel too

        // Two answers in the order the program asks: first the file dialog, then the OK for the
        // error message that the bad third line brings up.
        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(blue)); });
        answerer.pressButton(QMessageBox::Ok);
        colours().btnLoad->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.messageTexts(), QStringList{QStringLiteral("Error loading config file")});
        const ColorScheme partly = scheme(1, 2, clMedGray, 0x0000AA, clGreen, clDefault);
        QCOMPARE(form().state().ColorScheme, partly);
        QCOMPARE(previewColours(colours()), partly);
        QCOMPARE(editorColours(editor()), Defaults);

        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(three)); });
        colours().btnLoad->click();
        QVERIFY(answerer.waitUntilAnswered());
        // A short file is a successful load, so the last three colours become 0 instead of keeping
        // their earlier values.
        QCOMPARE(previewColours(colours()), scheme(7, 8, 9, 0, 0, 0));

        // A typed name of no file is an error like any other.
        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QStringLiteral("nothing.conf")); });
        answerer.pressButton(QMessageBox::Ok);
        colours().btnLoad->click();
        QVERIFY(answerer.waitUntilAnswered());
        // The answerer collects messages over the whole test: one from blue.conf and one from this
        // name.
        QCOMPARE(answerer.messageTexts().size(), 2);
        QCOMPARE(form().state().ColorScheme, scheme(7, 8, 9, 0, 0, 0));
        QVERIFY(answerer.unexpected.isEmpty());
        QCOMPARE(editorColours(editor()), Defaults);
    }

    void saveButton()
    {
        start();
        colours().show();
        // Set after the window was shown, so the file written below proves that Save takes the
        // scheme from the form's state.
        form().setColorScheme(scheme(1, 2, 3, 4, 5, 6));
        const std::string proposed = sandbox_->homeDir() + "color.conf";

        ModalAnswerer answerer;
        ModalAnswerer::FileDialogView opened;
        answerer.chooseFile(QString::fromStdString(proposed), &opened); // the proposed name in the proposed directory
        colours().btnSave->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().title, QStringLiteral("Save as ..."));
        QCOMPARE(opened.directory, QString::fromStdString(sandbox_->homeDir()));
        QCOMPARE(opened.selected, QStringList{QString::fromStdString(proposed)});
        QCOMPARE(fileBytes(proposed), std::string("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"));

        // Over an existing file: No writes nothing and says nothing more; Yes replaces it.
        form().setColorScheme(Defaults);
        // Accepts the dialog untouched, so the proposed color.conf, which exists by now, is what
        // gets chosen.
        answerer.then([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        answerer.pressButton(QMessageBox::No);
        colours().btnSave->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.seen.back().text, QStringLiteral("File already exists.\nDo you want to replace?"));
        QCOMPARE(fileBytes(proposed), std::string("1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"));
        answerer.then([](QWidget* w) { static_cast<QDialog*>(w)->accept(); });
        answerer.pressButton(QMessageBox::Yes);
        colours().btnSave->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(fileBytes(proposed), std::string(DefaultFile));
        // One dialog for the first save, then a file dialog and a question for each of the other
        // two: 1 + 2 + 2 = 5. An extra message after No would raise the count.
        QCOMPARE(answerer.seen.size(), 5);

        // Save then Load of the same file leaves the scheme as it was.
        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(proposed)); });
        colours().btnLoad->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(form().state().ColorScheme, Defaults);

        // A file that cannot be written.
        const std::string unwritable = sandbox_->root() + "no such dir/x.conf";
        answerer.then([&](QWidget* w) { acceptFileDialog(qobject_cast<QFileDialog*>(w), QString::fromStdString(unwritable)); });
        answerer.pressButton(QMessageBox::Ok);
        colours().btnSave->click();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(answerer.messageTexts().back(), QStringLiteral("Error saving config file"));
        // A failed save leaves the colour window open, so the scheme can be saved somewhere else.
        QVERIFY(colours().isVisible());
        QVERIFY(answerer.unexpected.isEmpty());
    }

    void doneAfterFailedStartUpLoad()
    {
        start(QByteArray("1\r\n2\r\nblue\r\n"), {QStringLiteral("Error loading config file")});
        QCOMPARE(editorColours(editor()), Defaults);
        colours().show();
        // The window shows the half-read scheme from the state, not the defaults the editor is
        // still drawing with.
        QCOMPARE(previewColours(colours()), scheme(1, 2, clMedGray, clRed, clGreen, clDefault));
        colours().btnDone->click();
        // Done applies the state's scheme whole, so the two values read before the error reach the
        // editor now, together with the defaults for the rest.
        QCOMPARE(editorColours(editor()), scheme(1, 2, clMedGray, clRed, clGreen, clDefault));
    }
};

// Supplies main() with a QApplication, which the widgets need. The include after it brings in the
// moc output, necessary because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestColourScheme)
#include "test_colour_scheme.moc"
