// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/output_pane.h"

#include "editor/accessible_views.h"
#include "editor/scintilla_bytes.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

// Diagnostics, input and links are marked by indicators, which need no style bytes.
constexpr int DiagnosticIndicator = 8;
constexpr int InputIndicator = 9;
constexpr int LinkIndicator = 10;

} // namespace

OutputPane::OutputPane(QWidget* parent) : QsciScintilla(parent)
{
    // A document that keeps no style byte beside each character: the pane is never
    // coloured, and for hundreds of megabytes of output that halves its memory. The
    // view holds the only reference and frees it with itself. Set first, because the
    // code page, undo and read-only below belong to the document.
    void* document = reinterpret_cast<void*>(SendScintilla(SCI_CREATEDOCUMENT, 0UL, long(SC_DOCUMENTOPTION_STYLES_NONE)));
    // Creating the document gave one reference and this call adds the view's own. The first is
    // released only afterwards; released earlier, the document would be gone before the view took
    // it.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    makeAccessible(this, false);
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    // Scintilla refuses changes by program too while this is set, so each method that changes the
    // text lifts it just around the change and sets it again.
    SendScintilla(SCI_SETREADONLY, 1);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setFont(QFont());
    setWrapMode(WrapNone);
    // Tracking only ever widens the scroll range, so it starts from 1 and grows to the widest line
    // drawn. Scintilla's much larger default would let short output scroll sideways into nothing.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    setCaretLineVisible(false);
    setAcceptDrops(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // No change notifications at all: QScintilla copies the text of every change, and
    // its accessible counts characters from the start of the text for each; the pane
    // announces what it adds itself (accessible_views.h).
    SendScintilla(SCI_SETMODEVENTMASK, 0);
    SendScintilla(SCI_INDICSETSTYLE, DiagnosticIndicator, INDIC_TEXTFORE);
    SendScintilla(SCI_INDICSETSTYLE, InputIndicator, INDIC_TEXTFORE);
    SendScintilla(SCI_INDICSETSTYLE, LinkIndicator, INDIC_PLAIN);
    applyDiagnosticColour();
}

QColor OutputPane::diagnosticColour() const
{
    // A red that reads on the pane's background: dark on a light one, light on a dark one.
    const long back = SendScintilla(SCI_STYLEGETBACK, STYLE_DEFAULT);
    // Scintilla keeps red in the lowest byte and blue in the third.
    const QColor background(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF));
    return background.lightnessF() < 0.5 ? QColor(0xFF, 0x8A, 0x80) : QColor(0xB0, 0x00, 0x20);
}

void OutputPane::applyDiagnosticColour()
{
    // The input colour below is chosen by this colour's lightness instead of reading the
    // background again: the light red has about 0.75 and the dark one about 0.35, so both colours
    // always suit the same background.
    const QColor colour = diagnosticColour();
    // Packed with red lowest: the dark red B0, 00, 20 becomes 0x2000B0.
    SendScintilla(SCI_INDICSETFORE, DiagnosticIndicator, colour.red() | (colour.green() << 8) | (colour.blue() << 16));
    SendScintilla(SCI_INDICSETFORE, LinkIndicator, colour.red() | (colour.green() << 8) | (colour.blue() << 16));
    // What the user typed: a blue that reads on the background.
    const QColor input = colour.lightnessF() > 0.5 ? QColor(0x80, 0xB0, 0xFF) : QColor(0x10, 0x40, 0xC0);
    SendScintilla(SCI_INDICSETFORE, InputIndicator, input.red() | (input.green() << 8) | (input.blue() << 16));
}

void OutputPane::wheelEvent(QWheelEvent* event)
{
    // Ctrl and the wheel scroll, as in the editor: the text's size is the window's zoom.
    QWheelEvent plain(event->position(), event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                      event->modifiers() & ~Qt::ControlModifier, event->phase(), event->inverted(), event->source(),
                      event->pointingDevice());
    QsciScintillaBase::wheelEvent(&plain);
    // The base class saw only the copy, so its verdict is carried back to the real event, which
    // decides whether a parent widget gets the wheel.
    event->setAccepted(plain.isAccepted());
}

void OutputPane::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyDiagnosticColour();
}

void OutputPane::appendDiagnostic(std::string_view bytes)
{
    // Taken before the append, so that the mark covers exactly the new bytes.
    const long start = SendScintilla(SCI_GETLENGTH);
    appendBytes(bytes);
    SendScintilla(SCI_SETINDICATORCURRENT, DiagnosticIndicator);
    SendScintilla(SCI_SETINDICATORVALUE, 1);
    SendScintilla(SCI_INDICATORFILLRANGE, start, static_cast<long>(bytes.size()));
}

bool OutputPane::isDiagnosticAt(long position) const
{
    return SendScintilla(SCI_INDICATORVALUEAT, DiagnosticIndicator, position) != 0;
}

void OutputPane::appendBytes(std::string_view bytes)
{
    // The pending tail must be the last thing in the text. Once something is added behind it, it
    // counts as ordinary text and the next appendTranscript leaves it alone.
    pendingLength_ = 0;
    if (bytes.empty())
        return;
    const long start = SendScintilla(SCI_GETLENGTH);
    // Room for all of it at once, so the text is not moved while it grows.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(start + static_cast<long>(bytes.size()) + 1));
    SendScintilla(SCI_SETREADONLY, 0);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETREADONLY, 1);
    announceInserted(this, start, bytes);
    // Unlike followEnd, this shows the beginning of what was added. Moving the caret scrolls only
    // as far as needed to show it, so the first visible line is set after it.
    SendScintilla(SCI_GOTOPOS, start);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_LINEFROMPOSITION, start));
}

bool OutputPane::isInputAt(long position) const
{
    return SendScintilla(SCI_INDICATORVALUEAT, InputIndicator, position) != 0;
}

void OutputPane::insertAt(long position, std::string_view bytes)
{
    if (bytes.empty())
        return;
    SendScintilla(SCI_SETREADONLY, 0);
    // An empty target makes the replacement a pure insertion, and the length passed with it lets
    // zero bytes through. pendingLength_ counts from the end of the text, so an insertion above
    // the pending tail leaves it right.
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(position), position);
    SendScintilla(SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETREADONLY, 1);
    announceInserted(this, position, bytes);
}

void OutputPane::removeAt(long position, long length)
{
    if (length <= 0)
        return;
    // Copied before the deletion, because bytesAt gives a view that owns nothing. The copy is made
    // only for assistive technology and up to 1 MiB (1048576 bytes); beyond that the removal is
    // announced with its length and an empty text.
    const std::string removed = assistiveTechnologyActive() && length <= (1 << 20) ? std::string(bytesAt(position, length))
                                                                                    : std::string();
    SendScintilla(SCI_SETREADONLY, 0);
    SendScintilla(SCI_DELETERANGE, static_cast<unsigned long>(position), length);
    SendScintilla(SCI_SETREADONLY, 1);
    announceRemoved(this, position, length, removed);
}

bool OutputPane::showsEnd() const
{
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    return SendScintilla(SCI_GETFIRSTVISIBLELINE) + SendScintilla(SCI_LINESONSCREEN) >= lines - 1;
}

void OutputPane::followEnd()
{
    const long end = SendScintilla(SCI_GETLENGTH);
    SendScintilla(SCI_GOTOPOS, end);
    const long lines = SendScintilla(SCI_GETLINECOUNT);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, std::max(0L, lines - SendScintilla(SCI_LINESONSCREEN)));
}

// Settled text stays for good, while pending text is a provisional tail that the next call
// replaces. If "ab" was pending and "abc\n" with pending "> " comes, 2 bytes are removed, 6 are
// appended and pendingLength_ becomes 2.
void OutputPane::appendTranscript(std::string_view settled, std::string_view pending)
{
    // When nothing is settled and the tail would be the same again, the text is left untouched,
    // which also spares a screen reader a removal and an insertion that change nothing.
    if (settled.empty() && pending.size() == static_cast<std::size_t>(pendingLength_) &&
        bytesAt(length() - pendingLength_, pendingLength_) == pending)
        return;
    // Asked before the text changes: new lines would push the end out of view and the answer would
    // be false for a user who was following. A user who has scrolled up is not pulled down.
    const bool following = showsEnd();
    const long end = length();
    if (pendingLength_ > 0)
        removeAt(end - pendingLength_, pendingLength_);
    // Read again after the removal, since the old end no longer holds.
    const long start = length();
    std::string bytes;
    bytes.reserve(settled.size() + pending.size());
    bytes.append(settled);
    bytes.append(pending);
    if (!bytes.empty()) {
        SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(start + static_cast<long>(bytes.size()) + 1));
        SendScintilla(SCI_SETREADONLY, 0);
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
        SendScintilla(SCI_SETREADONLY, 1);
        announceInserted(this, start, bytes);
    }
    pendingLength_ = static_cast<long>(pending.size());
    if (following)
        followEnd();
}

void OutputPane::appendInput(std::string_view bytes)
{
    // Input goes behind the pending tail, which thereby becomes permanent. If 2 bytes stayed
    // counted as pending and 3 were typed, the next appendTranscript would remove the last 2 typed
    // ones.
    pendingLength_ = 0;
    const long start = length();
    const bool following = showsEnd();
    insertAt(start, bytes);
    SendScintilla(SCI_SETINDICATORCURRENT, InputIndicator);
    SendScintilla(SCI_SETINDICATORVALUE, 1);
    SendScintilla(SCI_INDICATORFILLRANGE, start, static_cast<long>(bytes.size()));
    if (following)
        followEnd();
}

void OutputPane::replaceWithNote(long position, long replaced, long removed, std::string_view note)
{
    // The two lengths are adjoining stretches that go in one removal: at position 0 with 20 and
    // 100, bytes 0 to 119 go and the note stands in their place. pendingLength_ is not adjusted,
    // so the range has to end before the pending tail.
    removeAt(position, replaced + removed);
    insertAt(position, note);
    SendScintilla(SCI_SETINDICATORCURRENT, DiagnosticIndicator);
    SendScintilla(SCI_SETINDICATORVALUE, 1);
    SendScintilla(SCI_INDICATORFILLRANGE, position, static_cast<long>(note.size()));
}

std::string_view OutputPane::bytesAt(long position, long count) const
{
    // The view owns no bytes; use it or copy it before the text changes.
    return scintillaBytes(this, position, position + count);
}

long OutputPane::nextLineStart(long position) const
{
    const long line = SendScintilla(SCI_LINEFROMPOSITION, position);
    // The last line has no successor and gives the end of the text, so a loop that steps with this
    // must stop there, as it advances no further.
    return line + 1 < SendScintilla(SCI_GETLINECOUNT) ? SendScintilla(SCI_POSITIONFROMLINE, line + 1) : length();
}

void OutputPane::markLink(long position, long count, int link)
{
    SendScintilla(SCI_SETINDICATORCURRENT, LinkIndicator);
    // Scintilla reports 0 where an indicator is not set, so link 0 is stored as 1 and linkAt takes
    // the one off again, giving -1 for no link. Value and fill both apply to the current
    // indicator, which is why it is selected first.
    SendScintilla(SCI_SETINDICATORVALUE, link + 1);
    SendScintilla(SCI_INDICATORFILLRANGE, position, count);
}

int OutputPane::linkAt(long position) const
{
    return static_cast<int>(SendScintilla(SCI_INDICATORVALUEAT, LinkIndicator, position)) - 1;
}

void OutputPane::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // The link anywhere on the caret's line.
        const long line = SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_GETCURRENTPOS));
        const long start = SendScintilla(SCI_POSITIONFROMLINE, line);
        const long end = SendScintilla(SCI_GETLINEENDPOSITION, line);
        // Goes from run to run instead of byte by byte: on a line starting at 100 with a link at
        // 110, it looks at 100 and then at 110. The at + 1 keeps the loop moving when the reported
        // end is not beyond `at`. The first link on the line wins.
        for (long at = start; at < end; at = std::max(at + 1, SendScintilla(SCI_INDICATOREND, LinkIndicator, at))) {
            if (const int link = linkAt(at); link >= 0) {
                emit linkActivated(link);
                event->accept();
                return;
            }
        }
    }
    QsciScintilla::keyPressEvent(event);
}

void OutputPane::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // This form gives -1 when the point is not close to a character, so a double click in the
    // blank space beyond a line opens nothing and gets the ordinary treatment.
    const long position = SendScintilla(SCI_POSITIONFROMPOINTCLOSE, at.x(), at.y());
    if (position >= 0)
        if (const int link = linkAt(position); link >= 0) {
            emit linkActivated(link);
            event->accept();
            return;
        }
    QsciScintilla::mouseDoubleClickEvent(event);
}

void OutputPane::clearText()
{
    // Length and text are both taken before clearing, because the announcement afterwards needs
    // them.
    const long length = SendScintilla(SCI_GETLENGTH);
    const std::string old = assistiveTechnologyActive() && length <= (1 << 20) ? textBytes() : std::string();
    SendScintilla(SCI_SETREADONLY, 0);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_SETREADONLY, 1);
    // Otherwise the next appendTranscript would try to remove a tail that no longer exists.
    pendingLength_ = 0;
    if (length > 0)
        announceRemoved(this, 0, length, old);
    // Sent even when the text was empty already, whereas the removal is announced only if there
    // was something to remove.
    emit cleared();
}

std::string OutputPane::textBytes() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length == 0)
        return {};
    // The pointer is good only until the text next changes, so the bytes are copied at once. The
    // length is passed along because the output may hold zero bytes.
    const char* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return std::string(text, static_cast<std::size_t>(length));
}

QString OutputPane::plainText() const
{
    const std::string bytes = textBytes();
    // Bytes that are not valid UTF-8 become replacement characters, and a character may take
    // several bytes, so an index into this string is not a position in the pane.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
