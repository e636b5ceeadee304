// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_runs/console_run.h"

#include "tool_runs/console_input.h"
#include "editor/output_pane.h"
#include "tool_runs/error_links.h"
#include "toolkit/gui/spoken_notice.h"
#include "tools/console_process.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>

namespace {

// What is taken at one turn of the event loop, at most, and what it may show: the window
// answers in between.
constexpr std::size_t ReadBudget = 4 << 20;
constexpr std::size_t ShownBudget = 4 << 20;
constexpr std::size_t ProcessQueue = ConsoleProcess::QueueLimit;
// How often the program is looked at (waiting for input?), and its output spoken.
constexpr int CheckInterval = 150;
constexpr int SpeechInterval = 1200;
// Output lines a screen reader hears at once, at most.
constexpr int SpokenLines = 3;
// How long the output may go on once the program has ended (a process it started holds
// the terminal).
constexpr std::chrono::milliseconds EndGrace{1000};

QString endingWords(const ToolProcess::Ending& ending)
{
    if (ending.stopped)
        return QStringLiteral("stopped");
    if (ending.exited)
        return QStringLiteral("exit code %1").arg(ending.code);
    return QString::fromStdString(ToolProcess::endingText(ending));
}

// Where output before `position` can go: the next line's start, or, in a line longer than a
// terminal shows (an F5 run's output is not wrapped), the next character's start.
long cutPoint(const OutputPane* pane, long position)
{
    const long next = pane->nextLineStart(position);
    if (next - position <= static_cast<long>(TerminalText::LongLine))
        return next;
    for (const char c : pane->bytesAt(position, 4)) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            break;
        ++position;
    }
    return position;
}

} // namespace

ConsoleRun::ConsoleRun(const ToolCommand& command, const QString& name, const std::string& document, Parts parts,
                       Interpreter interpreter, QObject* parent)
    : QObject(parent), parts_(parts), name_(name), interpreter_(std::move(interpreter))
{
    process_ = std::make_unique<ConsoleProcess>(command);
    clock_.start();
    parts_.errors->startRun(document, interpreter_.numbered);
    // What earlier runs left is kept up to the size a run keeps: floods do not add up.
    OutputPane* pane = parts_.pane;
    if (pane->length() > KeptOutput) {
        const long cut = cutPoint(pane, pane->length() - KeptOutput);
        const std::string note = QStringLiteral("[%1 MB of earlier output were not kept]\r\n")
                                     .arg(static_cast<double>(cut) / 1e6, 0, 'f', 1)
                                     .toStdString();
        pane->replaceWithNote(0, 0, cut, note);
    }
    transcriptStart_ = scannedTo_ = pane->length();
    // What comes shows, wherever the pane was scrolled to; what was said of an earlier
    // run is no longer true.
    pane->showEnd();
    parts_.notice->hide();

    output_ = new QSocketNotifier(process_->outputNotice(), QSocketNotifier::Read, this);
    connect(output_, &QSocketNotifier::activated, this, [this] {
        readOutput();
        if (outputEnded_)
            programEnded();
    });
    writable_ = new QSocketNotifier(process_->terminal(), QSocketNotifier::Write, this);
    writable_->setEnabled(false);
    connect(writable_, &QSocketNotifier::activated, this, [this] {
        process_->typeWaiting();
        writable_->setEnabled(process_->hasWaitingInput());
    });
    if (process_->endNotice() >= 0) {
        end_ = new QSocketNotifier(process_->endNotice(), QSocketNotifier::Read, this);
        connect(end_, &QSocketNotifier::activated, this, [this] { programEnded(); });
    }
    more_ = new QTimer(this);
    more_->setSingleShot(true);
    more_->setInterval(0);
    connect(more_, &QTimer::timeout, this, [this] {
        readOutput();
        if (outputEnded_)
            programEnded();
    });
    checks_ = new QTimer(this);
    checks_->setInterval(CheckInterval);
    connect(checks_, &QTimer::timeout, this, [this] {
        if (!end_)
            programEnded();
        lookForWaiting();
    });
    checks_->start();
    speech_ = new QTimer(this);
    speech_->setInterval(SpeechInterval);
    connect(speech_, &QTimer::timeout, this, [this] { speakOutput(); });
    speech_->start();

    connect(parts_.input, &ConsoleInput::lineEntered, this, [this](const QString& line) { typeLine(line); });
    connect(parts_.input, &ConsoleInput::inputEnded, this, [this](const QString& rest) { endInput(rest); });
    connect(parts_.input, &ConsoleInput::interruptRequested, this, [this] { interrupt(); });
    connect(parts_.input, &ConsoleInput::stopRequested, this, [this] { stop(); });
    // New emptied the pane: the run's output starts afresh there.
    connect(parts_.pane, &OutputPane::cleared, this, [this] { transcriptStart_ = scannedTo_ = noteLength_ = 0; });

    parts_.input->setLineCheck([this](const QString& line) { return takesLine(line); });
    parts_.input->clear();
    parts_.inputRow->show();
    parts_.input->setFocus(Qt::OtherFocusReason);
    parts_.state->say(name_ + QStringLiteral(" is running"));
}

ConsoleRun::~ConsoleRun()
{
    stop();
}

void ConsoleRun::readOutput()
{
    if (!running_)
        return;
    // What a turn shows is bounded as what it takes is: a few bytes can settle a line of
    // many blanks (a cursor sent far to the right, then a line end); the rest of what was
    // taken waits for the next turn.
    if (unfed_.empty())
        process_->takeOutput(unfed_, ReadBudget);
    if (!unfed_.empty()) {
        std::string settled;
        unfed_.erase(0, terminal_.feed(unfed_, settled, ShownBudget));
        setWaiting(false);
        show(settled);
        if (!unfed_.empty() && !more_->isActive())
            more_->start();
    }
    if (unfed_.empty() && process_->outputEnded()) {
        outputEnded_ = true;
        output_->setEnabled(false);
    }
}

void ConsoleRun::show(const std::string& settled)
{
    OutputPane* pane = parts_.pane;
    const long at = pane->length() - pane->pendingLength();
    pane->appendTranscript(settled, terminal_.pending());
    const std::size_t lastEnd = settled.rfind('\n');
    if (lastEnd != std::string::npos)
        takeLines(settled, at, lastEnd);
    keepTail();
}

void ConsoleRun::takeLines(const std::string& settled, long at, std::size_t lastEnd)
{
    // Whole lines: looked at for error places, and kept for the screen reader.
    const long scanEnd = at + static_cast<long>(lastEnd) + 1;
    parts_.errors->scanLines(std::min(scannedTo_, scanEnd), scanEnd);
    scannedTo_ = scanEnd;
    unspokenCount_ += static_cast<int>(std::count(settled.begin(), settled.end(), '\n'));
    std::size_t end = lastEnd;
    QStringList last;
    while (last.size() < SpokenLines && end != std::string::npos && end > 0) {
        const std::size_t start = settled.rfind('\n', end - 1);
        const std::size_t from = start == std::string::npos ? 0 : start + 1;
        const QString line = QString::fromUtf8(settled.data() + from, static_cast<qsizetype>(end - from)).trimmed();
        if (!line.isEmpty())
            last.prepend(line);
        end = start;
    }
    unspoken_ = (unspoken_ + last).mid(std::max<qsizetype>(0, unspoken_.size() + last.size() - SpokenLines));
}

void ConsoleRun::keepTail()
{
    OutputPane* pane = parts_.pane;
    const long from = transcriptStart_ + noteLength_;
    const long kept = pane->length() - from;
    if (kept <= KeptOutput + KeptOutput / 4)
        return;
    // Whole lines from the oldest (the transcript wraps its lines, see TerminalText), down
    // to what is kept, never into what was not looked at yet.
    const long cut = std::min(pane->nextLineStart(from + (kept - KeptOutput)), scannedTo_);
    if (cut <= from)
        return;
    droppedBytes_ += static_cast<double>(cut - from);
    const std::string note = QStringLiteral("[%1 MB of output before this were not kept]\r\n")
                                 .arg(droppedBytes_ / 1e6, 0, 'f', 1)
                                 .toStdString();
    pane->replaceWithNote(transcriptStart_, noteLength_, cut - from, note);
    scannedTo_ -= (cut - from) + noteLength_ - static_cast<long>(note.size());
    noteLength_ = static_cast<long>(note.size());
}

void ConsoleRun::showInput(const std::string& shown)
{
    // The line the program was writing (its prompt) is settled; what the user typed
    // follows it, marked as input.
    std::string settled;
    terminal_.settle(settled);
    parts_.pane->appendTranscript(settled, {});
    parts_.pane->appendInput(shown);
    scannedTo_ = parts_.pane->length();
    setWaiting(false);
}

bool ConsoleRun::takesLine(const QString& line)
{
    if (!running_)
        return true;
    // A line longer than the terminal keeps would reach the program cut short: it is not
    // sent, and stays in the input line.
    const std::optional<std::size_t> longest = process_->longestLine();
    const auto bytes = static_cast<std::size_t>(line.toUtf8().size());
    if (!longest || bytes <= *longest)
        return true;
    parts_.notice->say(QStringLiteral("Not sent: the line has %1 bytes, and the program's terminal takes at most %2 in a line.")
                           .arg(bytes)
                           .arg(*longest));
    return false;
}

void ConsoleRun::typeLine(const QString& line)
{
    if (!running_)
        return;
    const std::string bytes = line.toStdString();
    showInput(bytes + "\r\n");
    process_->type(bytes + "\n");
    writable_->setEnabled(process_->hasWaitingInput());
}

void ConsoleRun::endInput(const QString& rest)
{
    if (!running_)
        return;
    if (!rest.isEmpty())
        typeLine(rest);
    showInput("^D\r\n");
    process_->endInput();
    writable_->setEnabled(process_->hasWaitingInput());
}

void ConsoleRun::interrupt()
{
    if (!running_)
        return;
    showInput("^C\r\n");
    process_->interrupt();
}

void ConsoleRun::stop()
{
    if (!running_)
        return;
    process_->stop();
    process_->waitForEnd();
    process_->waitForOutputEnd(EndGrace);
    finish();
}

void ConsoleRun::programEnded()
{
    if (!running_ || !process_->hasEnded())
        return;
    // Its end is known: the notice of it would only come again and again.
    if (end_)
        end_->setEnabled(false);
    if (outputEnded_) {
        finish();
        return;
    }
    // What it wrote before it ended may still be on its way; a process it left behind
    // that holds the terminal is not waited for long.
    if (!graceStarted_) {
        graceStarted_ = true;
        QTimer::singleShot(EndGrace, this, [this] { finish(); });
    }
}

void ConsoleRun::finish()
{
    if (!running_)
        return;
    // The last of the output (what a process the program left behind goes on writing
    // is not waited for).
    std::string bytes = std::move(unfed_);
    while (process_->takeOutput(bytes, ReadBudget) > 0 && bytes.size() < ProcessQueue) {
    }
    std::string settled;
    const std::size_t fed = terminal_.feed(bytes, settled, KeptOutput);
    terminal_.settle(settled);
    if (fed < bytes.size())
        settled += QStringLiteral("\r\n[the last %1 bytes of output were not shown: they would have made more than %2 MB]")
                       .arg(bytes.size() - fed)
                       .arg(KeptOutput / 1000000)
                       .toStdString();
    if (!settled.empty() && !settled.ends_with('\n'))
        settled += "\r\n";
    show(settled);
    running_ = false;
    process_->letGo();
    parts_.input->setLineCheck({});
    more_->stop();
    output_->setEnabled(false);
    writable_->setEnabled(false);
    if (end_)
        end_->setEnabled(false);
    checks_->stop();
    speech_->stop();

    const ToolProcess::Ending ending = process_->ending();
    QString how = endingWords(ending) +
                  QStringLiteral(" after %1 s").arg(static_cast<double>(clock_.elapsed()) / 1000.0, 0, 'f', 1);
    if (endedAtPrompt_)
        how += QStringLiteral(" (the program ended and %1 waited at its own prompt: its input was ended there)")
                   .arg(interpreter_.name);
    // A success in the output's colour; a failure or a stop told apart.
    if (!ending.stopped && ending.exited && ending.code == 0)
        parts_.pane->appendBytes((how + QStringLiteral("\r\n")).toStdString());
    else
        parts_.pane->appendDiagnostic((how + QStringLiteral("\r\n")).toStdString());
    const bool inputHadFocus = parts_.input->hasFocus();
    parts_.inputRow->hide();
    parts_.state->hide();
    QString said = name_ + QStringLiteral(" ended: ") + how + QStringLiteral(".");
    if (const QString errors = parts_.errors->runSummary(); !errors.isEmpty())
        said += QStringLiteral(" ") + errors + QStringLiteral(".");
    if (!unspoken_.isEmpty())
        said += QStringLiteral(" Last output: ") + unspoken_.join(QStringLiteral(" / "));
    parts_.notice->say(said);
    emit finished(inputHadFocus);
}

void ConsoleRun::lookForWaiting()
{
    if (running_)
        setWaiting(process_->waitsForInput());
}

void ConsoleRun::setWaiting(bool waiting)
{
    if (waiting == waiting_)
        return;
    waiting_ = waiting;
    if (!waiting) {
        parts_.state->setText(name_ + QStringLiteral(" is running"));
        return;
    }
    // The program has ended, and the interpreter waits at its own prompt for commands:
    // the run ends there, as Ctrl+D would end it.
    if (!interpreter_.ownPrompt.empty() && terminal_.pending() == interpreter_.ownPrompt && !endedAtPrompt_) {
        endedAtPrompt_ = true;
        process_->endInput();
        writable_->setEnabled(process_->hasWaitingInput());
        return;
    }
    // What it asks, then that it waits.
    QStringList said = unspoken_;
    const QString prompt = QString::fromStdString(terminal_.pending()).trimmed();
    if (!prompt.isEmpty())
        said.append(prompt);
    unspoken_.clear();
    unspokenCount_ = 0;
    if (!said.isEmpty())
        parts_.notice->say(said.join(QStringLiteral(" / ")));
    parts_.state->say(name_ + QStringLiteral(" is waiting for input"));
}

void ConsoleRun::speakOutput()
{
    // A flood is heard as a few lines now and then, and how many went by.
    if (unspoken_.isEmpty() || waiting_)
        return;
    QString said = unspoken_.join(QStringLiteral(" / "));
    if (unspokenCount_ > unspoken_.size())
        said += QStringLiteral(" (%1 lines)").arg(unspokenCount_);
    unspoken_.clear();
    unspokenCount_ = 0;
    parts_.notice->say(said);
}
