// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/output_pane.h"

#include "editor/accessible_views.h"

#include <QEvent>

namespace {

// Diagnostics are marked by an indicator, which needs no style bytes.
constexpr int DiagnosticIndicator = 8;

} // namespace

OutputPane::OutputPane(QWidget* parent) : QsciScintilla(parent)
{
    // A document that keeps no style byte beside each character: the pane is never
    // coloured, and for hundreds of megabytes of output that halves its memory. The
    // view holds the only reference and frees it with itself. Set first, because the
    // code page, undo and read-only below belong to the document.
    void* document = reinterpret_cast<void*>(SendScintilla(SCI_CREATEDOCUMENT, 0UL, long(SC_DOCUMENTOPTION_STYLES_NONE)));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    makeAccessible(this, false);
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_SETREADONLY, 1);
    setMarginWidth(0, 0);
    setMarginWidth(1, 0);
    setMarginWidth(2, 0);
    setFont(QFont());
    setWrapMode(WrapNone);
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
    applyDiagnosticColour();
}

QColor OutputPane::diagnosticColour() const
{
    // A red that reads on the pane's background: dark on a light one, light on a dark one.
    const long back = SendScintilla(SCI_STYLEGETBACK, STYLE_DEFAULT);
    const QColor background(int(back & 0xFF), int((back >> 8) & 0xFF), int((back >> 16) & 0xFF));
    return background.lightnessF() < 0.5 ? QColor(0xFF, 0x8A, 0x80) : QColor(0xB0, 0x00, 0x20);
}

void OutputPane::applyDiagnosticColour()
{
    const QColor colour = diagnosticColour();
    SendScintilla(SCI_INDICSETFORE, DiagnosticIndicator, colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

void OutputPane::changeEvent(QEvent* event)
{
    QsciScintilla::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyDiagnosticColour();
}

void OutputPane::appendDiagnostic(std::string_view bytes)
{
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
    if (bytes.empty())
        return;
    const long start = SendScintilla(SCI_GETLENGTH);
    // Room for all of it at once, so the text is not moved while it grows.
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(start + static_cast<long>(bytes.size()) + 1));
    SendScintilla(SCI_SETREADONLY, 0);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETREADONLY, 1);
    announceInserted(this, start, bytes);
    SendScintilla(SCI_GOTOPOS, start);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_LINEFROMPOSITION, start));
}

void OutputPane::clearText()
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const std::string old = assistiveTechnologyActive() && length <= (1 << 20) ? textBytes() : std::string();
    SendScintilla(SCI_SETREADONLY, 0);
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_SETREADONLY, 1);
    if (length > 0)
        announceRemoved(this, 0, length, old);
}

std::string OutputPane::textBytes() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length == 0)
        return {};
    const char* text = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return std::string(text, static_cast<std::size_t>(length));
}

QString OutputPane::plainText() const
{
    const std::string bytes = textBytes();
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}
