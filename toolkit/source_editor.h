// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/colour_scheme.h"

#include <Qsci/qsciscintilla.h>

#include <string>
#include <string_view>

// The source editor control: QScintilla holding the document as raw bytes (UTF-8 in
// practice, but any bytes load and save unchanged).
class SourceEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit SourceEditor(QWidget* parent = nullptr);

    // The caret's line and column, both counted from 1; the column counts tabs
    // expanded and the blank columns of a caret placed past the end of its line.
    long caretLine() const;
    long caretColumn() const;

    // Replaces the text with these bytes: caret at the start, empty undo history,
    // not modified.
    void loadBytes(std::string_view bytes);

    // The text exactly as held.
    std::string textBytes() const;

    // The background and text colours as colour values.
    ColorValue backgroundColorValue() const { return background_; }
    ColorValue textColorValue() const { return text_; }

signals:
    // Every key press, before the editor acts on the key.
    void keyDown(QKeyEvent* event);
    // Every mouse button press, after the editor has handled it.
    void mouseDown(QMouseEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    long caretPosition() const;

    ColorValue background_ = clCream;
    ColorValue text_ = clDefault;
};
