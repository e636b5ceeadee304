// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class LineNumbers;

class EditorBuffer;
class OutputPane;
class SpokenNotice;

// What runs said of errors, between the output pane and the open document. A line of
// output that names a place in the document (tools/error_places.h) is underlined in the
// pane and leads there, by a double click or Enter, while that document is the one open;
// the document's line gets an error mark and the message, which F4 and Shift+F4 go along.
// A jump is said for screen readers too.
class ErrorLinks : public QObject {
    Q_OBJECT

public:
    ErrorLinks(OutputPane* pane, EditorBuffer* document, SpokenNotice* notice, QObject* parent = nullptr);

    // A run of the document at `document` begins: the marks of the last run go (the
    // lines of its output still lead to their places). With `numbered`, the line numbers
    // its output names are BASIC line numbers: the place is the line that carries one.
    void startRun(const std::string& document, bool numbered = false);
    // Looks for places in the whole lines the pane holds in [start, end).
    void scanLines(long start, long end);
    // The first place the run under way (or the last) named, as said: "Error at line 6:
    // index out of range" and how many more; empty when it named none.
    QString runSummary() const;
    // To the place of an underlined line of output.
    void follow(int link);
    // To the next (or previous) marked line of the document from the caret's.
    void goToNext(bool forward);

    // Places one run may mark; a flood of errors stops there.
    static constexpr int MostPerRun = 1000;

private:
    struct Link {
        std::string document;
        long line; // of the file; 0: no line carries the number named
        bool warning;
        std::string message;
        long number = 0; // the BASIC line number named, in a numbered run
    };
    void arrive(const Link& place);
    // The line of the file that carries a BASIC line number, looked up in the open
    // document as it was when the run first named one.
    std::optional<long> numberedLine(long number);

    // Whether the run's document is the one open.
    bool runsDocumentIsOpen() const;

    OutputPane* pane_;
    EditorBuffer* open_;
    SpokenNotice* notice_;
    std::string document_; // of the run
    std::vector<Link> links_;
    int runLinks_ = 0;
    std::size_t runStart_ = 0; // the run's first link in links_
    bool lastWantsMessage_ = false; // the last line was a place without a message
    bool numbered_ = false;         // the run names BASIC line numbers
    std::shared_ptr<LineNumbers> numbers_;
};
