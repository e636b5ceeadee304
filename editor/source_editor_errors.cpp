// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor's marks of errors that tools reported.
#include "editor/source_editor.h"

#include <QImage>
#include <QPainter>
#include <QTimer>

#include <algorithm>

namespace {

// Tool errors are shown as a gutter marker plus a boxed message under the line, and errorMarks_
// ties each marker's handle to its message. Scintilla moves markers along with their lines, so a
// line is worked out from the handle when needed and not stored. Marking, asking and stepping
// count lines from 1, Scintilla from 0. An edit to a marked line drops its error in two steps: the
// handle is noted during the notification, then the mark goes once control is back in the event
// loop.
constexpr int MarksMargin = 0;

// An error in the gutter: a white mark on a red disc.
QImage errorImage()
{
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x7a, 0x00, 0x10));
    painter.setBrush(QColor(0xd0, 0x20, 0x30));
    // Half a pixel in from the edges, so the one-pixel outline covers 0 to 14 and is not cut off.
    painter.drawEllipse(QRectF(0.5, 0.5, 13, 13));
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(7, 3.5), QPointF(7, 8));
    painter.drawPoint(QPointF(7, 10.5));
    return image;
}

} // namespace

void SourceEditor::configureErrorMarks()
{
    markerDefine(errorImage(), ErrorMarker);
    // The margin's other mask bits are kept, so markers it already shows stay visible.
    SendScintilla(SCI_SETMARGINMASKN, MarksMargin, SendScintilla(SCI_GETMARGINMASKN, MarksMargin) | (1 << ErrorMarker));
    errorMessageStyles_ = static_cast<int>(SendScintilla(SCI_ALLOCATEEXTENDEDSTYLES, 1));
    // Annotation styles count from this offset, so style 0 in markError means the allocated style.
    // applyErrorMessageStyle needs that number too and must run after this.
    SendScintilla(SCI_ANNOTATIONSETSTYLEOFFSET, errorMessageStyles_);
    SendScintilla(SCI_ANNOTATIONSETVISIBLE, ANNOTATION_BOXED);
}

void SourceEditor::applyErrorMessageStyle()
{
    // Dark red on pale red, whatever the text's colours.
    SendScintilla(SCI_STYLESETFORE, errorMessageStyles_, 0x10108B);
    // Scintilla reads colours as 0x00BBGGRR: here the red byte is 0xFF.
    SendScintilla(SCI_STYLESETBACK, errorMessageStyles_, 0xF0F0FF);
    SendScintilla(SCI_STYLESETBOLD, errorMessageStyles_, 0L);
    SendScintilla(SCI_STYLESETITALIC, errorMessageStyles_, 1L);
}

// First and last document line in view, from 0, both included. Screen rows are converted because
// folding or wrapping makes them differ from lines: first row 10 with 5 rows asks for the lines at
// rows 10 and 14.
std::pair<long, long> SourceEditor::documentLinesOnScreen() const
{
    const long firstRow = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long rows = std::max(1L, SendScintilla(SCI_LINESONSCREEN));
    const long first = SendScintilla(SCI_DOCLINEFROMVISIBLE, firstRow);
    const long last = std::min(SendScintilla(SCI_DOCLINEFROMVISIBLE, firstRow + rows - 1), SendScintilla(SCI_GETLINECOUNT) - 1);
    return {first, std::max(first, last)};
}

void SourceEditor::markError(long line, const std::string& message)
{
    const long index = line - 1;
    if (index < 0 || index >= SendScintilla(SCI_GETLINECOUNT))
        return;
    if (!hasErrorMark(line)) {
        const int handle = static_cast<int>(SendScintilla(SCI_MARKERADD, index, ErrorMarker));
        errorMarks_.emplace_back(handle, message);
    } else {
        // No second marker on a marked line: the message only fills in a mark that had none, so
        // the first message stands.
        for (auto& [handle, said] : errorMarks_)
            if (SendScintilla(SCI_MARKERLINEFROMHANDLE, handle) == index && said.empty())
                said = message;
    }
    const std::string shown = errorMessage(line);
    SendScintilla(SCI_ANNOTATIONSETTEXT, index, shown.empty() ? nullptr : shown.c_str());
    SendScintilla(SCI_ANNOTATIONSETSTYLE, index, 0L);
}

void SourceEditor::clearErrorMarks()
{
    // Every message under a line belongs to a mark kept here. Without marks there is
    // nothing to clear, and Scintilla would visit every line to find that out (and tell
    // of each one: half a second over 100 MiB of short lines).
    if (!errorMarks_.empty() || !editedErrorMarks_.empty()) {
        SendScintilla(SCI_MARKERDELETEALL, ErrorMarker);
        SendScintilla(SCI_ANNOTATIONCLEARALL);
    }
    errorMarks_.clear();
    editedErrorMarks_.clear();
}

bool SourceEditor::hasErrorMark(long line) const
{
    return line >= 1 && (SendScintilla(SCI_MARKERGET, line - 1) & (1 << ErrorMarker)) != 0;
}

std::string SourceEditor::errorMessage(long line) const
{
    std::string message;
    for (const auto& [handle, said] : errorMarks_)
        if (SendScintilla(SCI_MARKERLINEFROMHANDLE, handle) == line - 1 && !said.empty())
            message += (message.empty() ? "" : "\n") + said;
    return message;
}

long SourceEditor::nextErrorLine(long line, bool forward) const
{
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    const long mask = 1 << ErrorMarker;
    long found = forward ? SendScintilla(SCI_MARKERNEXT, line, mask) : SendScintilla(SCI_MARKERPREVIOUS, line - 2, mask);
    if (found < 0) // round the text
        found = forward ? SendScintilla(SCI_MARKERNEXT, 0L, mask) : SendScintilla(SCI_MARKERPREVIOUS, lines - 1, mask);
    return found < 0 ? 0 : found + 1;
}

// Unlike markError, this takes a line counted from 0, and onModified calls it before the text
// changes.
void SourceEditor::errorLineEdited(long line)
{
    if (!(SendScintilla(SCI_MARKERGET, line) & (1 << ErrorMarker)))
        return;
    for (const auto& [handle, said] : errorMarks_)
        if (SendScintilla(SCI_MARKERLINEFROMHANDLE, handle) == line)
            editedErrorMarks_.push_back(handle);
    // Not while Scintilla tells of the edit: the document is not to be changed then.
    QTimer::singleShot(0, this, [this] {
        for (const int handle : editedErrorMarks_) {
            // Looked up again, since the edit may have moved the line; -1 means the marker is
            // gone.
            const long at = SendScintilla(SCI_MARKERLINEFROMHANDLE, handle);
            if (at >= 0)
                SendScintilla(SCI_ANNOTATIONSETTEXT, at, static_cast<const char*>(nullptr));
            SendScintilla(SCI_MARKERDELETEHANDLE, handle);
            std::erase_if(errorMarks_, [handle](const auto& mark) { return mark.first == handle; });
        }
        // Several edits can queue several timers; the first handles all the noted handles and the
        // rest find the list empty.
        editedErrorMarks_.clear();
    });
}
