// SPDX-License-Identifier: GPL-3.0-or-later
// The editor on the desktop around it: a screen smaller than its windows' design places,
// light and dark themes, pictures at 1x and 2x. This program runs on a 1280x800 screen.
#include "app/application.h"
#include "app/editor_windows.h"
#include "colour_window/unit4.h"
#include "main_window/unit1.h"
#include "main_window_ui.h"
#include "modal_answerer.h"
#include "sandbox.h"

#include "colouring/colour_scheme.h"
#include "editor/colour_values.h"
#include "editor/source_editor.h"
#include "toolkit/gui/pictures.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Colour values keep red in the lowest byte, then green, then blue. Read that way, Cream is red
// 0xFF, green 0xFB, blue 0xF0, and Navy below is blue 0x40 with nothing else.
constexpr ColourValue Cream = 15793151;  // 0x00F0FBFF, the shipped background
constexpr ColourValue Navy = 0x00400000; // dark blue
constexpr ColourValue Red = 0x000000FF;
// The set top bit keeps this apart from the plain colours above. The tests expect a background
// with this value to count as left to the theme, just like clDefault.
constexpr ColourValue SystemWindow = static_cast<ColourValue>(0x80000005);

// Text and WindowText share one value, so a single expected colour serves both the editor's text
// and the labels of the colour window. 0x10 is deliberately not pure black in effect: a test can
// tell the theme's own text colour from a black picked for contrast.
QPalette lightTheme()
{
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    palette.setColor(QPalette::Window, QColor(0xEF, 0xEF, 0xEF));
    return palette;
}

// As in the light theme, the text is near white and not white, so 0xEE in a result can only have
// come from the theme.
QPalette darkTheme()
{
    QPalette palette;
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    return palette;
}

// Builds color.conf as six decimal lines. The fixed ones are checked again in themedWindows():
// 16711680 is 0xFF0000, blue 0xFF for keywords, and 32768 is 0x8000, green 0x80 for strings.
// Numbers are clDefault, so they must follow the same rule as plain text.
QByteArray colourFile(ColourValue background, ColourValue text)
{
    // background, keywords, comments, numbers, strings, plain text
    return QByteArray::number(background) + "\n16711680\n10789024\n" + QByteArray::number(clDefault) + "\n32768\n" +
           QByteArray::number(text) + "\n";
}

} // namespace

// Each test that needs the editor calls start(), which builds the windows in a new sandbox. Before
// that it sets whatever the windows must be built under, such as a palette or a font. Palette and
// font belong to the whole application and outlive the windows, so they have to be put back for
// the next test.
class TestDesktop : public QObject {
    Q_OBJECT

    std::unique_ptr<Sandbox> sandbox_;
    // Declared after sandbox_, so it is destroyed first: the windows were made from the sandbox's
    // environment and must not outlive it.
    std::unique_ptr<EditorWindows> windows_;

    void start(const QByteArray& colours = {})
    {
        // The old windows go before their sandbox is replaced. The keyword and colour files must
        // be in place before the new windows are built further down.
        windows_.reset();
        sandbox_ = std::make_unique<Sandbox>();
        sandbox_->installShippedKeywords();
        // With no argument the sandbox gets no color.conf from here.
        if (!colours.isEmpty())
            sandbox_->writeFile("program/color.conf", colours);
        // Made before the windows, so that a message box raised while they are being built is
        // recorded, and fails the check below, where it would otherwise wait for a user.
        ModalAnswerer answerer;
        windows_ = std::make_unique<EditorWindows>(sandbox_->environment());
        QVERIFY(answerer.unexpected.isEmpty());
    }
    TForm1& form() { return *windows_->form1; }
    SourceEditor& editor() { return *ui(*windows_->form1).SynMemo1; }

private slots:
    void initTestCase() { configureApplication(*qApp); }
    // QtTest calls this after each test function and each data row, whether it passed or failed.
    // The windows go before the sandbox, as in start().
    void cleanup()
    {
        windows_.reset();
        sandbox_.reset();
        // An empty palette drops the theme that themedWindows() set for the whole application.
        QApplication::setPalette(QPalette());
    }

    // Eight cases under each theme. Where the background is a fixed colour and the text is left to
    // the default, both themes expect the same black or white, because the choice depends on the
    // background alone.
    void textColourAgainstItsBackground_data()
    {
        QTest::addColumn<QPalette>("theme");
        QTest::addColumn<ColourValue>("text");
        QTest::addColumn<ColourValue>("background");
        QTest::addColumn<QColor>("expected");
        const QColor black(Qt::black), white(Qt::white), red(Qt::red);
        // std::pair deduces const char* for both names, although the literals differ in length, so
        // the two pairs have one type and fit into one initializer list.
        for (const auto& [name, theme] : {std::pair{"light", lightTheme()}, std::pair{"dark", darkTheme()}}) {
            const QByteArray row(name);
            QTest::newRow(row + ": default on cream") << theme << clDefault << Cream << black;
            QTest::newRow(row + ": default on navy") << theme << clDefault << Navy << white;
            QTest::newRow(row + ": default on black") << theme << clDefault << ColourValue(0) << white;
            QTest::newRow(row + ": default on white") << theme << clDefault << ColourValue(0xFFFFFF) << black;
            // A text colour that was chosen is kept as it is, whatever lies behind it; only
            // clDefault is worked out.
            QTest::newRow(row + ": red on cream") << theme << Red << Cream << red;
            QTest::newRow(row + ": red on default") << theme << Red << clDefault << red;
            // Both left to the theme: the theme's own pair.
            QTest::newRow(row + ": default on default") << theme << clDefault << clDefault << theme.color(QPalette::Text);
            QTest::newRow(row + ": default on a system colour")
                << theme << clDefault << SystemWindow << theme.color(QPalette::Text);
        }
    }
    void textColourAgainstItsBackground()
    {
        QFETCH(QPalette, theme);
        QFETCH(ColourValue, text);
        QFETCH(ColourValue, background);
        QFETCH(QColor, expected);
        QCOMPARE(textColourOn(text, background, theme), expected);
    }

    // The editor and the colour window's preview under a theme, with the scheme's text
    // colour left to the default.
    void themedWindows_data()
    {
        QTest::addColumn<QPalette>("theme");
        QTest::addColumn<ColourValue>("background");
        QTest::addColumn<QColor>("expected");
        // The case that matters most: the dark theme's own 0xEE text would hardly show on cream,
        // so black is expected in spite of the theme.
        QTest::newRow("dark theme, cream background") << darkTheme() << Cream << QColor(Qt::black);
        QTest::newRow("light theme, cream background") << lightTheme() << Cream << QColor(Qt::black);
        QTest::newRow("light theme, navy background") << lightTheme() << Navy << QColor(Qt::white);
        // With both colours left to the default, the theme's own text colour comes back: 0xEE, not
        // the white that contrast alone would pick.
        QTest::newRow("dark theme, default background") << darkTheme() << clDefault << QColor(0xEE, 0xEE, 0xEE);
    }
    void themedWindows()
    {
        QFETCH(QPalette, theme);
        QFETCH(ColourValue, background);
        QFETCH(QColor, expected);
        // Set before start(), so that the windows are built under this theme.
        QApplication::setPalette(theme);
        start(colourFile(background, clDefault));
        // Asks Scintilla itself for the colour of a style, so the check covers what is drawn and
        // not just what the scheme holds.
        const auto fore = [&](int style) {
            return static_cast<long>(editor().SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style));
        };
        QCOMPARE(fore(QsciScintillaBase::STYLE_DEFAULT), toScintillaColour(expected));
        QCOMPARE(fore(int(TokenKind::Identifier)), toScintillaColour(expected));
        QCOMPARE(fore(int(TokenKind::Number)), toScintillaColour(expected)); // numbers left to the default too
        QCOMPARE(fore(int(TokenKind::String)), toScintillaColour(QColor(0, 0x80, 0)));

        form().show();
        ModalAnswerer answerer;
        QColor plain, numbers, keywords;
        // Runs while the colour window is open. The label colours are copied into locals because
        // the window is closed at the end, and the comparisons wait until the menu command has
        // returned.
        answerer.then([&](QWidget* w) {
            TForm4& colours = *windows_->form4;
            plain = colours.Label5->palette().color(QPalette::WindowText);
            numbers = colours.Label3->palette().color(QPalette::WindowText);
            keywords = colours.Label1->palette().color(QPalette::WindowText);
            w->close();
        });
        ui(form()).menuColor->trigger();
        QVERIFY(answerer.waitUntilAnswered());
        QCOMPARE(plain, expected);
        QCOMPARE(numbers, expected);
        // The keywords line of the file, 16711680, must come through untouched by theme or
        // background.
        QCOMPARE(keywords, QColor(0, 0, 0xFF));
    }

    // 1280x800: the main window's design place (370,194, 809x622) runs off the bottom;
    // it moves up, keeps its size, and the secondary windows, placed on its centre,
    // are kept on the screen too.
    void windowsFitASmallScreen()
    {
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        // The numbers below hold for this screen only. The available area must be the full
        // 1280x800, so a panel that takes some of it fails here first.
        QCOMPARE(free.size(), QSize(1280, 800));
        start();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        QCOMPARE(form().size(), QSize(809, 622));
        // Sideways the design place fits, as 370 + 809 = 1179 is below 1280, so x must not change.
        // Downwards 194 + 622 = 816 is more than 800, so y has to become smaller than 194, which
        // is checked below.
        QCOMPARE(form().x(), 370);
        // The frame counts too: a title bar pushed off the screen would fail this even if the
        // client area fitted.
        QVERIFY2(free.contains(form().frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                      .arg(form().frameGeometry().x())
                                                                      .arg(form().frameGeometry().y())
                                                                      .arg(form().frameGeometry().width())
                                                                      .arg(form().frameGeometry().height())));
        QVERIFY(form().y() < 194);

        for (QAction* command : {ui(form()).menuColor, ui(form()).menuOptions, ui(form()).menuAbout}) {
            ModalAnswerer answerer;
            QRect shown;
            QSize size;
            // Place and size are read while the window is still open, then it is closed so that
            // the command can return.
            answerer.then([&](QWidget* w) {
                shown = w->frameGeometry();
                size = w->size();
                w->close();
            });
            command->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QVERIFY2(free.contains(shown), qPrintable(QStringLiteral("%1: %2,%3 %4x%5")
                                                          .arg(command->objectName())
                                                          .arg(shown.x())
                                                          .arg(shown.y())
                                                          .arg(shown.width())
                                                          .arg(shown.height())));
            // Shows that a real window was measured, not one without any extent.
            QVERIFY(!size.isEmpty());
        }
    }

    // At the desktop's font sizes (and, run again with QT_SCALE_FACTOR, at its scale
    // factors) every label and button of the secondary windows shows its whole text, and
    // each window stays on the screen; at the design font they keep their design sizes.
    void windowsShowTheirWholeText_data()
    {
        // Only the 9 point row demands the exact design sizes; at larger fonts a window may grow
        // but not shrink.
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("designSizes");
        QTest::newRow("9 points, the design font") << 9 << true;
        QTest::newRow("10 points") << 10 << false;
        QTest::newRow("11 points") << 11 << false;
        QTest::newRow("12 points") << 12 << false;
    }
    void windowsShowTheirWholeText()
    {
        QFETCH(int, points);
        QFETCH(bool, designSizes);
        const QFont font(QStringLiteral("Sans Serif"), points);
        // Set before start(), so that the windows are laid out with this font from the beginning.
        QApplication::setFont(font);
        start();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        struct Window {
            QAction* command;
            QSize design;
        };
        for (const Window& window : {Window{ui(form()).menuOptions, {371, 305}}, Window{ui(form()).menuAbout, {263, 210}},
                                     Window{ui(form()).menuColor, {660, 327}}}) {
            ModalAnswerer answerer;
            QStringList cut;
            QRect shown;
            QSize size;
            answerer.then([&](QWidget* w) {
                shown = w->frameGeometry();
                size = w->size();
                for (const QWidget* control : w->findChildren<QWidget*>()) {
                    // Passes over controls that belong to another top-level window and those
                    // hidden within this one, whose text nobody sees.
                    if (control->window() != w || !control->isVisibleTo(w))
                        continue;
                    const QFontMetrics metrics = control->fontMetrics();
                    if (const auto* label = qobject_cast<const QLabel*>(control); label && !label->text().isEmpty()) {
                        const QRect room = label->contentsRect();
                        // The text is laid out in the label's real width, with its own alignment
                        // and wrapping, but in a height of 10000, so the result tells how much
                        // height it wants and not how much it has.
                        const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 10000),
                                                                  int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                                                                  label->text());
                        // Lines a line spacing apart; the last needs only its own height.
                        const int lines = std::max(1, qRound(double(needed.height()) / metrics.lineSpacing()));
                        // For example, with a line spacing of 18 and a font height of 16, two
                        // lines measure 36 but need only 18 + 16 = 34. A label 34 high therefore
                        // passes.
                        if (needed.width() > room.width() || (lines - 1) * metrics.lineSpacing() + metrics.height() > room.height())
                            cut << label->objectName() + QStringLiteral("(%1x%2 in %3x%4)")
                                                             .arg(needed.width())
                                                             .arg(needed.height())
                                                             .arg(room.width())
                                                             .arg(room.height());
                    } else if (const auto* button = qobject_cast<const QPushButton*>(control)) {
                        // The button must be at least 8 pixels wider than its text, which leaves
                        // some room for its edges.
                        if (metrics.horizontalAdvance(button->text()) + 8 > button->width() || metrics.height() > button->height())
                            cut << button->objectName();
                    }
                }
                w->close();
            });
            window.command->trigger();
            QVERIFY(answerer.waitUntilAnswered());
            QVERIFY2(cut.isEmpty(), qPrintable(window.command->objectName() + ": " + cut.join(' ')));
            QVERIFY2(free.contains(shown), qPrintable(window.command->objectName()));
            if (designSizes)
                QCOMPARE(size, window.design);
            else
                QVERIFY(size.width() >= window.design.width() && size.height() >= window.design.height());
        }
        // cleanup() resets the palette but not the font, so the font is put back here.
        QApplication::setFont(QFont());
    }

    // Tool bar pictures and the about banner come at 1x and 2x: on a 2x screen each is
    // drawn from its 2x picture, not stretched.
    void picturesAtBothScales()
    {
        for (const char* path : {":/icons/run.png", ":/icons/save.png", ":/banner.png"}) {
            const QIcon icon = pictureAtBothScales(QLatin1String(path));
            // The first size the icon offers is taken as its 1x size. With no picture loaded,
            // value(0) gives an empty size, and the next check fails.
            const QSize logical = icon.availableSizes().value(0);
            QVERIFY(!logical.isEmpty());
            const QPixmap once = icon.pixmap(logical, 1.0);
            const QPixmap twice = icon.pixmap(logical, 2.0);
            QCOMPARE(once.size(), logical);
            // At a ratio of 2.0 the pixmap has twice the pixels each way, so a 16x16 picture must
            // come as 32x32 pixels that still cover 16x16 on the screen.
            QCOMPARE(twice.size(), logical * 2);
            QCOMPARE(twice.devicePixelRatio(), 2.0);
            // Drawn at 2x, not the 1x picture scaled up.
            QVERIFY(twice.toImage() != once.toImage().scaled(logical * 2));
        }
        start();
        const QList<QToolButton*> buttons = ui(form()).Panel1->findChildren<QToolButton*>();
        // A fixed count, so that a button missing from the search below cannot go unnoticed. It
        // changes with the tool bar.
        QCOMPARE(buttons.size(), 8);
        for (QToolButton* button : buttons)
            QVERIFY2(button->icon().pixmap(QSize(16, 16), 2.0).size() == QSize(32, 32), qPrintable(button->objectName()));
        for (QAction* item : {ui(form()).menuNew, ui(form()).menuColor, ui(form()).popCut, ui(form()).menuAbout})
            QVERIFY2(item->icon().pixmap(QSize(16, 16), 2.0).size() == QSize(32, 32),
                     qPrintable(item->objectName() + QStringLiteral(" %1x%2").arg(item->icon().pixmap(QSize(16, 16), 2.0).width()).arg(item->icon().pixmap(QSize(16, 16), 2.0).height())));
        QCOMPARE(QApplication::windowIcon().pixmap(QSize(64, 64), 2.0).size(), QSize(128, 128));
    }
};

QTEST_MAIN(TestDesktop)
#include "test_desktop.moc"
