// SPDX-License-Identifier: GPL-3.0-or-later
#include "colour_window/unit4.h"

#include "colouring/colour_file.h"
#include "colouring/colour_names.h"
#include "editor/colour_values.h"
#include "main_window/resource_strings.h"
#include "main_window/unit1.h"
#include "toolkit/file_bytes.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/file_dialogs.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/gui/place_secondary_window.h"
#include "toolkit/native_string.h"

#include <QColorDialog>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace {

// The chooser's custom colours, as colour values (blue in the high byte).
constexpr ColourValue PresetCustomColours[] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
    0x808080, 0xC0C0C0, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF,
    0xFFFF00, 0xFFFFFF, 0xC0DCC0, 0xF0CAA6, 0xF0FBFF, 0xA4A0A0,
};

// Font for the two styled preview rows; the other labels keep the font they inherit. The size is
// in pixels, like the positions the labels are placed at.
QFont designFont(bool bold, bool italic)
{
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(14);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace

// The scheme's colours are not put in the preview here; the first showEvent does that. The three
// dialogs are not made here either, but when a handler first needs one.
TForm4::TForm4(TForm1* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      main_(mainWindow)
{
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Color options"));
    createPreview();
    createButtons();
}

// The labels are children of the panel, so their positions count from its corner: Keywords at 8,
// 44 stands at 32, 72 in the window.
void TForm4::createPreview()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAccessibleName(QStringLiteral("Preview"));
    Panel1->setGeometry(24, 28, 402, 221);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setAutoFillBackground(true);

    struct Row {
        QLabel** member;
        const char* name;
        const char* caption;
        int top;
        bool designFont;
        bool bold;
        bool italic;
    };
    const Row rows[] = {
        {&Label1, "Label1", "Keywords", 44, true, true, false},
        {&Label2, "Label2", "Comments", 76, true, false, true},
        {&Label3, "Label3", "Numbers", 105, false, false, false},
        {&Label4, "Label4", "Strings", 134, false, false, false},
        {&Label5, "Label5", "Normal text", 164, false, false, false},
    };
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.caption), Panel1);
        label->setObjectName(QString::fromLatin1(row.name));
        if (row.designFont)
            label->setFont(designFont(row.bold, row.italic));
        label->move(8, row.top);
        label->adjustSize(); // sized to its text; the panel shows behind it
        *row.member = label;
    }
}

// Makes the buttons from a table whose order is also the tab order, so moving an entry changes how
// the keyboard walks the form: Done comes second though it stands lowest in its column.
void TForm4::createButtons()
{
    struct Button {
        QPushButton** member;
        const char* name;
        const char* caption;
        int left;
        int top;
        int width;
        void (TForm4::*handler)();
    };
    // In tab order.
    const Button buttons[] = {
        {&btnBackground, "btnBackground", "Background color", 472, 28, 160, &TForm4::btnBackgroundClick},
        {&btnDone, "btnDone", "Done", 472, 280, 160, &TForm4::btnDoneClick},
        {&btnKeywords, "btnKeywords", "Keywords color", 472, 65, 160, &TForm4::btnKeywordsClick},
        {&btnComments, "btnComments", "Comments color", 472, 102, 160, &TForm4::btnCommentsClick},
        {&btnNumbers, "btnNumbers", "Numbers color", 472, 139, 160, &TForm4::btnNumbersClick},
        {&btnStrings, "btnStrings", "Strings color", 472, 176, 160, &TForm4::btnStringsClick},
        {&btnNormaltext, "btnNormaltext", "Normal text color", 472, 213, 160, &TForm4::btnNormaltextClick},
        {&btnLoad, "btnLoad", "Load configuration", 24, 280, 149, &TForm4::btnLoadClick},
        {&btnSave, "btnSave", "Save configuration", 288, 280, 138, &TForm4::btnSaveClick},
    };
    QWidget* previous = nullptr;
    for (const Button& design : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(design.caption), this);
        button->setObjectName(QString::fromLatin1(design.name));
        button->setGeometry(design.left, design.top, design.width, 28);
        // No button is the default one: Enter does not press a button without focus.
        button->setAutoDefault(false);
        // The lambda outlives this function while the table does not, so the handler is copied out
        // and captured by value; a captured reference to the table entry would dangle.
        const auto handler = design.handler;
        connect(button, &QPushButton::clicked, this, guarded(this, [this, handler] { (this->*handler)(); }));
        if (previous)
            setTabOrder(previous, button);
        previous = button;
        *design.member = button;
    }
}

QColorDialog* TForm4::makeColourDialog()
{
    auto* dialog = new QColorDialog(this);
    dialog->setObjectName(QStringLiteral("ColorDialog1"));
    dialog->setWindowTitle(QStringLiteral("Choose color"));
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    // The smaller count keeps the loop within both lists: with Qt's 16 custom cells and 20 entries
    // here, entries 0 to 15 are set. Qt shares these cells among all its colour dialogs.
    const int presetCount = std::min<int>(QColorDialog::customCount(), std::size(PresetCustomColours));
    for (int i = 0; i < presetCount; ++i)
        QColorDialog::setCustomColor(i, toQColor(PresetCustomColours[i], ColourUse::Foreground, palette()));
    return dialog;
}

QFileDialog* TForm4::makeColourOpenDialog()
{
    // A typed name that names no file is taken too; reading it then reports the error.
    return makeOpenDialog(this, "OpenDialog1", QStringLiteral("Open file"),
                          {QStringLiteral("config file (*.conf)"), QStringLiteral("any file (*)")});
}

QFileDialog* TForm4::makeColourSaveDialog()
{
    return makeSaveDialog(this, "SaveDialog1", QStringLiteral("Save as ..."), {QStringLiteral("config file (*.conf)")});
}

// Label5, and any pointer that is none of the first four, gets the normal text colour. The value
// is returned raw, so it can be a special one such as clDefault, which has to be converted before
// drawing.
ColourValue TForm4::previewColour(const QLabel* label) const
{
    if (label == Label1)
        return preview_.KeywordColor;
    if (label == Label2)
        return preview_.CommentColor;
    if (label == Label3)
        return preview_.NumberColor;
    if (label == Label4)
        return preview_.StringColor;
    return preview_.TextColor;
}

void TForm4::UpdatePreview()
{
    preview_ = main_->state().ColorScheme;
    paintPreview();
}

// Paints from preview_ without reading the main window's scheme. All five labels are redone even
// when one colour changed, because textColourOn also takes the background, so a new background can
// alter how each text is shown.
void TForm4::paintPreview()
{
    QPalette panel = Panel1->palette();
    panel.setColor(QPalette::Window, toQColor(preview_.BackgroundColor, ColourUse::Background, palette()));
    Panel1->setPalette(panel);
    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) {
        QPalette colours = label->palette();
        colours.setColor(QPalette::WindowText, textColourOn(previewColour(label), preview_.BackgroundColor, palette()));
        label->setPalette(colours);
    }
    describeColourButtons();
}

// Puts each button's colour into its accessible name, for users who cannot see the preview. For
// clDefault the Keywords button is named "Keywords color, default, " followed by the words for the
// colour shown.
void TForm4::describeColourButtons()
{
    if (!btnBackground)
        return; // not made yet
    const std::pair<QPushButton*, ColourValue> buttons[] = {
        {btnBackground, preview_.BackgroundColor}, {btnKeywords, preview_.KeywordColor},
        {btnComments, preview_.CommentColor},      {btnNumbers, preview_.NumberColor},
        {btnStrings, preview_.StringColor},        {btnNormaltext, preview_.TextColor},
    };
    for (const auto& [button, value] : buttons) {
        // The default colour and the desktop's are told as what the editor shows for them.
        const QColor shown = button == btnBackground ? toQColor(value, ColourUse::Background, palette())
                                                     : textColourOn(value, preview_.BackgroundColor, palette());
        QString words = value == clNone ? QStringLiteral("no colour")
                                        : QString::fromStdString(colourInWords(shown.red(), shown.green(), shown.blue()));
        if (value == clDefault)
            words = QStringLiteral("default, ") + words;
        // Built from the caption, not from the previous accessible name, so repeated calls do not
        // pile up colours.
        button->setAccessibleName(button->text() + QStringLiteral(", ") + words);
    }
}

// The common path of the six colour buttons. One member pointer selects the same field in both
// preview_ and the main window's scheme, so the two stay in step.
void TForm4::chooseColour(ColourValue ColorScheme::*field)
{
    // The chooser opens on the colour last confirmed in it, for whichever element.
    ColorDialog1->setCurrentColor(toQColor(lastChosen_, ColourUse::Foreground, palette()));
    // Cancelling returns before anything is stored: the preview, the scheme and lastChosen_ stay
    // as they were.
    if (ColorDialog1->exec() != QDialog::Accepted)
        return;
    const ColourValue chosen = colourValueOf(ColorDialog1->selectedColor());
    lastChosen_ = chosen;
    preview_.*field = chosen;
    paintPreview();
    // Starts from the scheme as the main window holds it now and replaces one field, so the other
    // five are not overwritten from the preview.
    ColorScheme scheme = main_->state().ColorScheme;
    scheme.*field = chosen;
    main_->setColorScheme(scheme);
}

void TForm4::btnBackgroundClick()
{
    chooseColour(&ColorScheme::BackgroundColor);
}

void TForm4::btnKeywordsClick()
{
    chooseColour(&ColorScheme::KeywordColor);
}

void TForm4::btnCommentsClick()
{
    chooseColour(&ColorScheme::CommentColor);
}

void TForm4::btnNumbersClick()
{
    chooseColour(&ColorScheme::NumberColor);
}

void TForm4::btnStringsClick()
{
    chooseColour(&ColorScheme::StringColor);
}

void TForm4::btnNormaltextClick()
{
    chooseColour(&ColorScheme::TextColor);
}

void TForm4::btnLoadClick()
{
    OpenDialog1->setDirectory(pathToQt(main_->state().HomeDir));
    if (OpenDialog1->exec() == QDialog::Accepted && !OpenDialog1->selectedFiles().isEmpty()) {
        const std::string path = pathFromQt(OpenDialog1->selectedFiles().constFirst());
        // Values read before a failure stay in the scheme.
        ColorScheme scheme = main_->state().ColorScheme;
        // Fills the local copy in file order. If the third value is bad, the background and
        // keyword colours come from the file and the other four stay as they were; that mix is
        // stored before the message is shown.
        const bool read = ReadColorFile(path, scheme);
        main_->setColorScheme(scheme);
        if (!read)
            showInformation(this, sloadcolourerror);
    }
    UpdatePreview();
}

// Saves the main window's scheme, which already holds each confirmed choice, whether or not Done
// was pressed.
void TForm4::btnSaveClick()
{
    SaveDialog1->setDirectory(pathToQt(main_->state().HomeDir));
    SaveDialog1->selectFile(pathToQt(std::string(ColourFileName)));
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    const std::string path = pathFromQt(SaveDialog1->selectedFiles().constFirst());
    // A No gives up the whole save; the file dialog is not shown again.
    if (isExistingFile(path) && !askYesNo(this, sreplace))
        return;
    if (!WriteColorFile(path, main_->state().ColorScheme))
        showInformation(this, ssavecolourerror);
}

// accept() closes the form before the colours are applied. None are passed along, since each
// choice and load has already put them in the main window's scheme.
void TForm4::btnDoneClick()
{
    accept();
    main_->ApplyColorScheme();
}

void TForm4::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdatePreview();
}

// The numbers fit the fixed layout: the right-hand buttons end at 472 + 160 = 632 and the bottom
// row at 280 + 28 = 308, inside 660 by 327.
void TForm4::resizeEvent(QResizeEvent*)
{
    PlaceSecondaryWindow(this, 660, 327);
}

// Change events can arrive while the constructor runs (setting the title sends one), so Panel1 is
// tested before painting. The stored values stay the same; only their conversion through the
// palette is repeated.
void TForm4::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The default and system colours follow the palette.
    if (event->type() == QEvent::PaletteChange && Panel1)
        paintPreview();
}
