// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/terminal_text.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class ConsoleInput;
class ConsoleProcess;
class ErrorLinks;
class OutputPane;
class QSocketNotifier;
class QTimer;
class QWidget;
class SpokenNotice;
struct ToolCommand;

// A program run as in a terminal, in conversation with the user: what it writes comes
// into the output pane as it comes (as a terminal shows it, see TerminalText), what the
// user types in the input line under the pane goes to it, marked as input in the
// transcript; the status line says whether it runs or waits for input, a screen reader
// hears it start, its output now and then, its waiting and its end; error places in its
// output lead to their lines. At the end one line says how it ended and how long it ran.
// Everything happens on the window's thread, a bounded piece at a time, so that a program
// that floods its output leaves the window answering; the pane keeps the last
// KeptOutput bytes of a run and says how much went before.
class ConsoleRun : public QObject {
    Q_OBJECT

public:
    struct Parts {
        OutputPane* pane;
        QWidget* inputRow; // shown while the program runs
        ConsoleInput* input;
        SpokenNotice* state; // beside the status line: running, or waiting for input
        SpokenNotice* notice;
        ErrorLinks* errors;
    };
    // What the interpreter is known to do, when it is known.
    struct Interpreter {
        QString name; // its program's name, as it is said
        // The prompt it waits at of its own once the program has ended (its input is
        // ended there, as Ctrl+D would); empty: none.
        std::string ownPrompt;
        // Its errors name BASIC line numbers (see ErrorLinks).
        bool numbered = false;
    };

    // Starts the program; `name` names it in what is said (the script's file name),
    // `document` is the script, whose places in the output lead to their lines. Throws
    // Failure when it cannot start.
    ConsoleRun(const ToolCommand& command, const QString& name, const std::string& document, Parts parts,
               Interpreter interpreter, QObject* parent = nullptr);
    // A program still running is stopped.
    ~ConsoleRun() override;

    bool isRunning() const { return running_; }
    const QString& name() const { return name_; }
    // Ends the program now (and what it started); the run ends before this returns.
    void stop();

    // A run's output kept in the pane; the oldest goes beyond this.
    static constexpr long KeptOutput = 64L << 20;

signals:
    // The run ended; the user was typing in its input line then.
    void finished(bool inputHadFocus);

private:
    // Takes what the program wrote, a bounded piece at a time.
    void readOutput();
    void show(const std::string& settled);
    // Whole lines of output, up to `lastEnd` of `settled`, which begins at `at` in the
    // pane: looked at for error places and kept for the screen reader.
    void takeLines(const std::string& settled, long at, std::size_t lastEnd);
    void keepTail();
    void showInput(const std::string& shown);
    // Whether a line typed can go to the program whole (else it is said why not).
    bool takesLine(const QString& line);
    void typeLine(const QString& line);
    void endInput(const QString& rest);
    void interrupt();
    void programEnded();
    void finish();
    void lookForWaiting();
    void setWaiting(bool waiting);
    void speakOutput();

    Parts parts_;
    QString name_;
    Interpreter interpreter_;
    bool endedAtPrompt_ = false; // its input was ended at the interpreter's own prompt
    std::unique_ptr<ConsoleProcess> process_;
    QSocketNotifier* output_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    QSocketNotifier* end_ = nullptr;
    QTimer* more_ = nullptr;   // what was taken and not shown yet, at the next turn
    QTimer* checks_ = nullptr; // waiting for input; the end, where it cannot be watched
    QTimer* speech_ = nullptr;
    TerminalText terminal_;
    std::string unfed_; // taken from the program, not fed to the terminal yet
    QElapsedTimer clock_;
    bool running_ = true;
    bool outputEnded_ = false;
    bool graceStarted_ = false;
    bool waiting_ = false;
    long transcriptStart_ = 0; // where the run's output begins in the pane
    long noteLength_ = 0;      // of the note of what was not kept, at the start
    long scannedTo_ = 0;       // pane position up to which lines were looked at for errors
    double droppedBytes_ = 0;
    // Output lines not yet spoken: the last few, and how many.
    QStringList unspoken_;
    int unspokenCount_ = 0;
};
