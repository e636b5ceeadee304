// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qsci/qsciscintilla.h>

#include <string>
#include <string_view>

// The read-only output pane: plain UTF-8 text that the user can select and copy, and
// that only the program adds to. It takes in hundreds of megabytes at once, so it is
// a Scintilla view without colouring, margins or undo.
class OutputPane : public QsciScintilla {
    Q_OBJECT

public:
    explicit OutputPane(QWidget* parent = nullptr);

    // Adds bytes at the end and shows the start of what was added.
    void appendBytes(std::string_view bytes);
    // The same for what a tool says about its run (its standard error, how it ended):
    // drawn in a colour of the pane's own, told apart from the output, readable on
    // light and dark themes.
    void appendDiagnostic(std::string_view bytes);
    // Whether the character at a position was added as a diagnostic.
    bool isDiagnosticAt(long position) const;
    // The colour diagnostics are drawn in now.
    QColor diagnosticColour() const;
    void clearText();
    std::string textBytes() const;
    QString plainText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyDiagnosticColour();
};
