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
    // Shows the end (what comes next follows it).
    void showEnd() { followEnd(); }
    // The same for what a tool says about its run (its standard error, how it ended):
    // drawn in a colour of the pane's own, told apart from the output, readable on
    // light and dark themes.
    void appendDiagnostic(std::string_view bytes);
    // Whether the character at a position was added as a diagnostic.
    bool isDiagnosticAt(long position) const;

    // A transcript as it comes: `settled` bytes are added, and `pending` (the line being
    // written, which later output may change) replaces the pending bytes added last. The
    // view follows the end unless the user scrolled away from it.
    void appendTranscript(std::string_view settled, std::string_view pending);
    // What the user typed, added at the end and marked as input (after the pending line,
    // which it settles).
    void appendInput(std::string_view bytes);
    bool isInputAt(long position) const;
    // Removes bytes from the middle (the oldest part of a long transcript) and puts a
    // note, in the diagnostic colour, in the place of `replaced` bytes before them.
    void replaceWithNote(long position, long replaced, long removed, std::string_view note);
    // The text from a position on (a line the caller scans).
    std::string_view bytesAt(long position, long length) const;
    long length() const { return SendScintilla(SCI_GETLENGTH); }
    // The bytes of the transcript's pending line, at the end.
    long pendingLength() const { return pendingLength_; }
    // The start of the line after the one a position is on (the end of the text after the
    // last line).
    long nextLineStart(long position) const;

    // Lines that lead somewhere (an error's place): underlined, and telling `link` when
    // double-clicked or when Enter is pressed on them (lineActivated).
    void markLink(long position, long length, int link);
    // The link at a position, or -1.
    int linkAt(long position) const;
    // The colour diagnostics are drawn in now.
    QColor diagnosticColour() const;
    void clearText();
    std::string textBytes() const;
    QString plainText() const;

signals:
    // A link was double-clicked, or Enter pressed with the caret on it.
    void linkActivated(int link);
    // The text was emptied.
    void cleared();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void applyDiagnosticColour();
    void insertAt(long position, std::string_view bytes);
    void removeAt(long position, long length);
    bool showsEnd() const;
    void followEnd();

    long pendingLength_ = 0; // the transcript's pending line, at the end
};
