// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_runs/error_links.h"

#include "colouring/line_numbers.h"
#include "document/editor_buffer.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "toolkit/displayable_text.h"
#include "toolkit/gui/spoken_notice.h"
#include "tools/error_places.h"

namespace {

// A place as said: "Error at line 6: index out of range"; in a numbered program, with
// the line of the file that carries the number ("Error at line 90 (line 9 of the file)").
QString placeWords(long line, long number, bool warning, const std::string& message)
{
    QString said = QStringLiteral("%1 at line %2").arg(warning ? QStringLiteral("Warning") : QStringLiteral("Error")).arg(number ? number : line);
    if (number && line)
        said += QStringLiteral(" (line %1 of the file)").arg(line);
    else if (number)
        said += QStringLiteral(", which no line of the program is numbered");
    if (!message.empty())
        said += QStringLiteral(": ") + QString::fromStdString(displayableText(message));
    return said;
}

} // namespace

ErrorLinks::ErrorLinks(OutputPane* pane, EditorBuffer* document, SpokenNotice* notice, QObject* parent)
    : QObject(parent), pane_(pane), open_(document), notice_(notice)
{
    // The pane hands back the integer that scanLines gave to markLink, which is an index into
    // `links_`.
    connect(pane_, &OutputPane::linkActivated, this, &ErrorLinks::follow);
    // The links were in the text that went.
    connect(pane_, &OutputPane::cleared, this, [this] {
        // Both go together: with the old `runStart_` left over an emptied list, places found later
        // in the same run would lie before it and runSummary would miss them.
        links_.clear();
        runStart_ = 0;
    });
}

void ErrorLinks::startRun(const std::string& document, bool numbered)
{
    document_ = document;
    numbered_ = numbered;
    // The number table belongs to one run's text; dropping it makes the next numbered place read
    // the program afresh.
    numbers_.reset();
    runLinks_ = 0;
    // Earlier links stay, as the pane's link indexes refer to them. With 3 links kept, this run's
    // first is `links_[3]`.
    runStart_ = links_.size();
    // Otherwise the first line of this run's output could be taken as the message of an earlier
    // run's last place.
    lastWantsMessage_ = false;
    open_->editor()->clearErrorMarks();
}

QString ErrorLinks::runSummary() const
{
    if (runStart_ >= links_.size())
        return {};
    const Link& first = links_[runStart_];
    QString said = placeWords(first.line, first.number, first.warning, first.message);
    // The check above keeps this unsigned subtraction from wrapping. With 5 links and `runStart_`
    // 2, the first is `links_[2]` and 2 more follow.
    const std::size_t more = links_.size() - runStart_ - 1;
    if (more > 0)
        said += QStringLiteral(" (and %1 more)").arg(more);
    return said;
}

bool ErrorLinks::runsDocumentIsOpen() const
{
    return document_ == open_->currentFile();
}

void ErrorLinks::scanLines(long start, long end)
{
    const std::string_view text = pane_->bytesAt(start, end - start);
    for (std::size_t at = 0; at < text.size();) {
        std::size_t lineEnd = text.find('\n', at);
        // A last line without a newline runs to the end of the text; `at` then lands one past the
        // size, which ends the loop.
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(at, lineEnd - at);
        const long lineStart = start + static_cast<long>(at);
        at = lineEnd + 1;
        // Past the limit, lines are no longer tried as places but still reach the message step
        // below, so the last link made can get its message.
        if (runLinks_ < MostPerRun) {
            if (const std::optional<ErrorPlace> place = errorPlaceIn(line, document_)) {
                ++runLinks_;
                Link link{document_, place->line, place->warning, place->message};
                // A BASIC line number: the line that carries it, while the run's document
                // is the one open.
                if (numbered_) {
                    link.number = place->line;
                    link.line = runsDocumentIsOpen() ? numberedLine(place->line).value_or(0) : 0;
                }
                links_.push_back(link);
                // The underline leaves out the carriage return of a CR LF ending: a line of 20
                // bytes ending in CR is marked for 19.
                const long shown = static_cast<long>(line.size()) - (line.ends_with('\r') ? 1 : 0);
                pane_->markLink(lineStart, shown, static_cast<int>(links_.size()) - 1);
                if (runsDocumentIsOpen() && link.line > 0)
                    open_->editor()->markError(link.line, place->message);
                // The `continue` skips the reset at the loop's end, so this flag lasts for exactly
                // the next line.
                lastWantsMessage_ = place->message.empty();
                continue;
            }
        }
        // yabasic says the message on the line under the place.
        if (lastWantsMessage_)
            if (const std::optional<std::string> message = errorMessageIn(line)) {
                links_.back().message = *message;
                // The line was first marked with an empty message; marking it again supplies the
                // text that goToNext reads back.
                if (runsDocumentIsOpen() && links_.back().line > 0)
                    open_->editor()->markError(links_.back().line, *message);
            }
        lastWantsMessage_ = false;
    }
}

std::optional<long> ErrorLinks::numberedLine(long number)
{
    if (!numbers_)
        numbers_ = std::make_shared<LineNumbers>(open_->editor()->textView());
    return numbers_->lineOf(number);
}

void ErrorLinks::arrive(const Link& place)
{
    // Tested first, since 0 would pass the range check below and reach goToLine.
    if (place.line == 0) {
        notice_->say(QStringLiteral("No line of the program is numbered %1.").arg(place.number));
        return;
    }
    const long lines = open_->lines();
    if (place.line > lines) {
        notice_->say(QStringLiteral("Line %1 is past the end of the document, which has %2 lines.").arg(place.line).arg(lines));
        return;
    }
    open_->goToLine(place.line);
    open_->editor()->setFocus(Qt::OtherFocusReason);
    notice_->say(placeWords(place.line, place.number, place.warning, place.message));
}

void ErrorLinks::follow(int link)
{
    if (link < 0 || link >= static_cast<int>(links_.size()))
        return;
    const Link& place = links_[link];
    // Compared with the link's own document, not `document_`, because links of earlier runs,
    // perhaps of other files, can still be followed.
    if (place.document != open_->currentFile()) {
        notice_->say(QStringLiteral("That place is in %1, which is not the document open now.")
                         .arg(QString::fromStdString(displayableText(place.document))));
        return;
    }
    arrive(place);
}

void ErrorLinks::goToNext(bool forward)
{
    SourceEditor* editor = open_->editor();
    const long line = editor->nextErrorLine(editor->caretLine(), forward);
    if (line == 0) {
        notice_->say(QStringLiteral("No error is marked in the document."));
        return;
    }
    // Said with the number the line carries, in a numbered run.
    long number = 0;
    if (numbered_) {
        const long start = editor->lineStartPosition(line - 1);
        // Built from this one line as it reads now, so a link's number is said only if the line
        // still carries it after edits.
        const LineNumbers carried(editor->textRange(start, editor->lineEndPosition(line - 1)));
        for (const Link& link : links_)
            if (link.line == line && link.number && carried.lineOf(link.number))
                number = link.number;
    }
    arrive(Link{open_->currentFile(), line, false, editor->errorMessage(line), number});
}
