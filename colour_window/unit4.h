// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/colour_scheme.h"
#include "toolkit/on_first_use.h"

#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>

class QFrame;
class QLabel;
class QPushButton;
class TForm1;

// The colour options window, where the user picks, previews, saves and loads the
// six colours. It works on the main window's scheme itself: every confirmed choice
// and every load changes the scheme at once, and only Done applies it to the editor.
class TForm4 : public QDialog {
    Q_OBJECT

public:
    explicit TForm4(TForm1* mainWindow);

    // The preview.
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;

    QPushButton* btnBackground = nullptr;
    QPushButton* btnDone = nullptr;
    QPushButton* btnKeywords = nullptr;
    QPushButton* btnComments = nullptr;
    QPushButton* btnNumbers = nullptr;
    QPushButton* btnStrings = nullptr;
    QPushButton* btnNormaltext = nullptr;
    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;

    // Made on first use.
    OnFirstUse<QColorDialog> ColorDialog1{[this] { return makeColourDialog(); }};
    OnFirstUse<QFileDialog> OpenDialog1{[this] { return makeColourOpenDialog(); }};
    OnFirstUse<QFileDialog> SaveDialog1{[this] { return makeColourSaveDialog(); }};

    // The colours the preview shows, as colour values.
    ColourValue previewBackground() const { return preview_.BackgroundColor; }
    ColourValue previewColour(const QLabel* label) const;

    // Handlers.
    void btnBackgroundClick();
    void btnKeywordsClick();
    void btnCommentsClick();
    void btnNumbersClick();
    void btnStringsClick();
    void btnNormaltextClick();
    void btnLoadClick();
    void btnSaveClick();
    void btnDoneClick();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createPreview();
    void createButtons();
    QColorDialog* makeColourDialog();
    QFileDialog* makeColourOpenDialog();
    QFileDialog* makeColourSaveDialog();
    void UpdatePreview();
    // Shows the colour chooser; on a confirmed choice sets a preview colour and the
    // scheme's field to it.
    void chooseColour(ColourValue ColorScheme::*field);
    // Paints the preview from the colours it shows.
    void paintPreview();
    // The colour buttons say, beside their caption, the colour they stand for now.
    void describeColourButtons();

    TForm1* main_;
    ColorScheme preview_;
    ColourValue lastChosen_ = clBlack;
};
