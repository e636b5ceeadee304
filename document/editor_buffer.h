// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

class BasicHighlighter;
class Document;
class KeywordList;
class QWidget;
class SourceEditor;
class WordCompletion;

// The document open in a window, as one object: what the window shows of it and what
// its commands act on. It holds the editor control that shows the text (with its
// colouring, its marks of errors, changes and bookmarks, and the jumps made in it) and
// the Document that holds its file, its recovery journal and its busy work. A window
// holds one and asks it for what its commands need: where the caret is, the text to
// search, a line to go to and how that place is said. Nothing else assumes that the
// window's editor is the only editor there is: the run's error places, the status line,
// the last-document file, recovery and the close query ask the open document.
class EditorBuffer : public QObject {
    Q_OBJECT

public:
    // The editor goes into `editorParent` (its object name "SynMemo1", as the window
    // and screen readers know it); `keywords` colour it, read at every scan.
    EditorBuffer(QWidget* editorParent, const KeywordList& keywords, QObject* parent = nullptr);
    // Work under way ends first, while the editor it reads from is still there.
    ~EditorBuffer() override;

    SourceEditor* editor() const { return editor_; }
    Document* document() const { return document_; }

    // The file; empty while the document is untitled.
    const std::string& currentFile() const;
    bool isModified() const;
    // Loading or saving (no command may take the text meanwhile).
    bool isBusy() const;

    long caretLine() const;
    long caretColumn() const;
    long lines() const;
    // To a line and column (from 1), in the middle of the view; the jump is remembered.
    void goToLine(long line, long column = 1);
    // A line as said after a jump to it, with the procedure it is in: "Line 1250, SUB
    // Draw"; looked for in the lines before it, a few thousand at most.
    QString placeOfLine(const QString& words, long line) const;

    // The selected text, when it is on one line: what a search offers.
    std::string selectedTextForSearch() const;
    // Selects the first match of `text` from the caret on, in any case (no wrapping
    // round): whether there was one.
    bool findForward(const std::string& text);
    // Selects the last match of `text` that starts before the selection (before the caret
    // when nothing is selected), in any case, with the caret at its end: whether there
    // was one.
    bool findBackward(const std::string& text);

    // Back and forth along the jumps: false when there is nowhere to go.
    bool goBack();
    bool goForward();

    // The line of the file (from 1) that starts with a BASIC line number ("90 PRINT");
    // nothing when no line does.
    std::optional<long> lineNumbered(long number) const;
    // Whether it is a numbered program: most of its first lines that hold something
    // start with a BASIC line number.
    bool isNumberedProgram() const;
    // The word the caret is in or just after (letters, digits and _; empty when none).
    std::string wordAtCaret() const;
    // Colours the text again: the keyword list changed.
    void recolour();
    // Lays the selected lines (or the whole text) out by their blocks, as one edit that
    // one Undo takes back: how many lines changed. The caret stays before the same text.
    std::size_t indentBlocks();

private:
    const KeywordList& keywords_;
    SourceEditor* editor_;
    BasicHighlighter* highlighter_;
    WordCompletion* completion_;
    Document* document_;
};
