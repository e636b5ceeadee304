// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor: set-up, colours and font, the document, the caret.
#include "editor/source_editor.h"

#include "editor/accessible_views.h"
#include "editor/block_folding.h"
#include "editor/colour_values.h"
#include "toolkit/failure.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstddef>
#include <memory>

namespace {

// Margins, left to right: marks 0, numbers 1, pad 2, change bars 3, pad 4, white
// strip 5, grey line 6, fold column 7.
constexpr int MarginNumbers = 1;
constexpr int MarginPadBefore = 2;
constexpr int MarginPadAfter = 4;
constexpr int MarginSeparator = 5;
constexpr int MarginSeparatorLine = 6;

constexpr std::size_t LoadBlockSize = 1 << 20;
constexpr std::size_t TypingRoom = 256 << 10;

// The font the editor starts with: Courier New, 15 pixels high, not anti-aliased.
QFont designFont(const QWidget* widget)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(15.0 * 72.0 / widget->logicalDpiY());
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// A bookmark in the gutter: its digit on a small blue tag.
QImage bookmarkImage(int bookmark)
{
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(0x1b, 0x3a, 0x70));
    painter.setBrush(QColor(0x2f, 0x5f, 0xb3));
    painter.drawRoundedRect(QRectF(0.5, 0.5, 13, 13), 3, 3);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(11);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QString::number(bookmark));
    return image;
}

} // namespace

SourceEditor::SourceEditor(QWidget* parent) : QsciScintilla(parent)
{
    folding_ = new BlockFolding(this);
    connect(folding_, &BlockFolding::told, this, &SourceEditor::said);
    makeAccessible(this, true);
    tokenColours_ = {clNone, clNone, clNone, clBlue, clMedGray, clRed, clGreen, clPurple};
    bookmarkColumns_.fill(0);
    font_ = designFont(this);
    configure();
    configureGutter();
    configureErrorMarks();
    applyStyles();
    lastClick_.invalidate();
}

void SourceEditor::configureDocument()
{
    // What belongs to Scintilla's document rather than to the view.
    SendScintilla(SCI_SETCODEPAGE, SC_CP_UTF8);
    SendScintilla(SCI_SETTABWIDTH, TabWidth);
    SendScintilla(SCI_SETUSETABS, 0);
}

void SourceEditor::configure()
{
    configureDocument();
    // Every key press reaches keyDown on its own; nothing is dropped onto the editor.
    setAttribute(Qt::WA_KeyCompression, false);
    setAcceptDrops(false);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    // The key map is ours alone (see key_map.h).
    SendScintilla(SCI_CLEARALLCMDKEYS);
    setAutoIndent(false);
    setBraceMatching(NoBraceMatch);
    SendScintilla(SCI_SETMULTIPLESELECTION, 0);
    SendScintilla(SCI_SETMOUSESELECTIONRECTANGULARSWITCH, 0);

    SendScintilla(SCI_SETVIRTUALSPACEOPTIONS, SCVS_USERACCESSIBLE | SCVS_RECTANGULARSELECTION);
    SendScintilla(SCI_SETEDGEMODE, EDGE_LINE);
    SendScintilla(SCI_SETEDGECOLUMN, 80);
    SendScintilla(SCI_SETEDGECOLOUR, clSilver);
    // Scroll bars only when the text needs them.
    SendScintilla(SCI_SETSCROLLWIDTH, 1);
    SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1);
    SendScintilla(SCI_SETCARETSTYLE, CARETSTYLE_LINE);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_LF);
    SendScintilla(SCI_SETPASTECONVERTENDINGS, 1);
    SendScintilla(SCI_SETSELBACK, 1, toScintillaColour(palette().color(QPalette::Active, QPalette::Highlight)));
    SendScintilla(SCI_SETSELFORE, 1, toScintillaColour(palette().color(QPalette::Active, QPalette::HighlightedText)));

    // Only the notifications before a change: QScintilla copies the text of every
    // insertion and deletion after it is made, and its accessible counts characters from
    // the start of the text for each (accessible_views.h has our own). And the undo and
    // redo of many edits made at once, which are ours to make (applyReplaceAll).
    SendScintilla(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE | SC_MOD_CONTAINER);

    connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length, int, int, int, int, int token, int) {
                onModified(position, type, length, token);
            });
    connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) { onUpdateUi(updated); });
    // Zoomed text needs wider line numbers (or narrower).
    connect(this, &QsciScintillaBase::SCN_ZOOM, this, [this] { updateLineNumberWidth(true); });
    // QScintilla counts the caret's column from the start of its line at every update,
    // for a signal nothing here uses; on a line of many megabytes that is a long walk.
    disconnect(this, SIGNAL(SCN_UPDATEUI(int)), this, SLOT(handleUpdateUI(int)));
}

void SourceEditor::configureGutter()
{
    SendScintilla(SCI_SETMARGINS, 8);
    struct Margin {
        int type;
        int width;
        int mask;
    };
    const Margin margins[8] = {
        {SC_MARGIN_SYMBOL, 24, 0x3FF},
        {SC_MARGIN_NUMBER, 0, 0},
        {SC_MARGIN_COLOUR, 1, 0},
        {SC_MARGIN_SYMBOL, 2, 0}, // the change bars, drawn by paintChangeBars()
        {SC_MARGIN_COLOUR, 1, 0},
        {SC_MARGIN_COLOUR, 1, 0},
        {SC_MARGIN_COLOUR, 1, 0},
        {SC_MARGIN_SYMBOL, 10, static_cast<int>(SC_MASK_FOLDERS)}, // the fold markers
    };
    for (int i = 0; i < 8; ++i) {
        SendScintilla(SCI_SETMARGINTYPEN, i, margins[i].type);
        SendScintilla(SCI_SETMARGINWIDTHN, i, margins[i].width);
        SendScintilla(SCI_SETMARGINMASKN, i, margins[i].mask);
        // Sensitive margins report clicks instead of selecting lines; nothing listens.
        SendScintilla(SCI_SETMARGINSENSITIVEN, i, 1);
        SendScintilla(SCI_SETMARGINCURSORN, i, SC_CURSORARROW);
    }
    for (int bookmark = 0; bookmark < 10; ++bookmark)
        markerDefine(bookmarkImage(bookmark), bookmark);
    // A block that begins on a line shows a box with a minus, folded a plus; the lines
    // of an open block are joined to it by a line.
    const std::pair<int, int> foldMarkers[] = {
        {SC_MARKNUM_FOLDEROPEN, SC_MARK_BOXMINUS},    {SC_MARKNUM_FOLDER, SC_MARK_BOXPLUS},
        {SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE},        {SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNER},
        {SC_MARKNUM_FOLDEREND, SC_MARK_BOXPLUSCONNECTED}, {SC_MARKNUM_FOLDEROPENMID, SC_MARK_BOXMINUSCONNECTED},
        {SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER},
    };
    for (const auto& [number, symbol] : foldMarkers)
        SendScintilla(SCI_MARKERDEFINE, number, symbol);
    // A folded block's line is underlined across the text.
    SendScintilla(SCI_SETFOLDFLAGS, SC_FOLDFLAG_LINEAFTER_CONTRACTED);
    connect(this, &QsciScintillaBase::SCN_NEEDSHOWN, this, [this](int position, int length) {
        folding_->reveal(SendScintilla(SCI_LINEFROMPOSITION, position), SendScintilla(SCI_LINEFROMPOSITION, position + length));
    });
}

void SourceEditor::applyGutterColours()
{
    const QColor face = toQColor(clBtnFace, ColourUse::Background, palette());
    SendScintilla(SCI_SETMARGINBACKN, MarginPadBefore, toScintillaColour(face));
    SendScintilla(SCI_SETMARGINBACKN, MarginPadAfter, toScintillaColour(face));
    SendScintilla(SCI_SETMARGINBACKN, MarginSeparator, clWhite);
    SendScintilla(SCI_SETMARGINBACKN, MarginSeparatorLine, clGray);
    // The numbers and the symbol margins (marks, bars, fold column) draw with the
    // line-number style: button face behind, the text colour in front.
    SendScintilla(SCI_STYLESETBACK, STYLE_LINENUMBER, toScintillaColour(face));
    SendScintilla(SCI_STYLESETFORE, STYLE_LINENUMBER,
                  toScintillaColour(toQColor(text_, ColourUse::Foreground, palette())));
    // The fold part: the gutter's colour behind, its markers in grey.
    SendScintilla(SCI_SETFOLDMARGINCOLOUR, 1, toScintillaColour(face));
    SendScintilla(SCI_SETFOLDMARGINHICOLOUR, 1, toScintillaColour(face));
    for (int marker = int(SC_MARKNUM_FOLDEREND); marker <= int(SC_MARKNUM_FOLDEROPEN); ++marker) {
        SendScintilla(SCI_MARKERSETFORE, marker, toScintillaColour(face));
        SendScintilla(SCI_MARKERSETBACK, marker, clGray);
    }
}

void SourceEditor::applyStyles()
{
    const QColor textColour = textColourOn(text_, background_, palette());
    const QColor backColour = toQColor(background_, ColourUse::Background, palette());
    const QByteArray family = font_.family().toUtf8();
    const long size = std::lround(font_.pointSizeF() * 100);

    SendScintilla(SCI_STYLESETFONT, STYLE_DEFAULT, family.constData());
    SendScintilla(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, size);
    SendScintilla(SCI_STYLESETBOLD, STYLE_DEFAULT, font_.bold());
    SendScintilla(SCI_STYLESETITALIC, STYLE_DEFAULT, font_.italic());
    SendScintilla(SCI_STYLESETUNDERLINE, STYLE_DEFAULT, font_.underline());
    SendScintilla(SCI_STYLESETFORE, STYLE_DEFAULT, toScintillaColour(textColour));
    SendScintilla(SCI_STYLESETBACK, STYLE_DEFAULT, toScintillaColour(backColour));
    SendScintilla(SCI_STYLECLEARALL);
    SendScintilla(SCI_SETFONTQUALITY, (font_.styleStrategy() & QFont::NoAntialias) ? SC_EFF_QUALITY_NON_ANTIALIASED
                                                                                    : SC_EFF_QUALITY_DEFAULT);

    for (int kind = 0; kind < TokenKindCount; ++kind) {
        const ColourValue value = tokenColours_[kind];
        const QColor fore = textColourOn(value, background_, palette(), textColour);
        const bool bold = font_.bold() || kind == int(TokenKind::Keyword) || kind == int(TokenKind::Variable);
        const bool italic = font_.italic() || kind == int(TokenKind::Comment);
        for (int style : {kind, kind + BoldTwinOffset}) {
            SendScintilla(SCI_STYLESETFORE, style, toScintillaColour(fore));
            SendScintilla(SCI_STYLESETBOLD, style, bold || style >= BoldTwinOffset);
            SendScintilla(SCI_STYLESETITALIC, style, italic);
        }
    }
    applyErrorMessageStyle();
    applyGutterColours();
    updateLineNumberWidth(true);
}

void SourceEditor::setBackgroundColourValue(ColourValue value)
{
    background_ = value;
    applyStyles();
}

void SourceEditor::setTextColourValue(ColourValue value)
{
    text_ = value;
    applyStyles();
}

void SourceEditor::setTokenColourValue(TokenKind kind, ColourValue value)
{
    tokenColours_[static_cast<int>(kind)] = value;
    applyStyles();
}

void SourceEditor::setEditorFont(const QFont& font)
{
    font_ = font;
    applyStyles();
}

void SourceEditor::updateLineNumberWidth(bool force)
{
    long lines = std::max(SendScintilla(SCI_GETLINECOUNT), kept_.document ? previewLinesExpected_ : 0L);
    int digits = 0;
    for (; lines > 0; lines /= 10)
        ++digits;
    digits = std::max(digits, 2);
    if (digits == lineNumberDigits_ && !force)
        return;
    lineNumberDigits_ = digits;
    const QByteArray nines(digits, '9');
    const long width = SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, nines.constData()) + 3;
    SendScintilla(SCI_SETMARGINWIDTHN, MarginNumbers, width);
}

long SourceEditor::caretLine() const
{
    return SendScintilla(SCI_LINEFROMPOSITION, caretPlace().position) + 1;
}

long SourceEditor::caretColumn() const
{
    return columnOf(caretPlace()) + 1;
}

void SourceEditor::loadText(std::size_t size, const std::function<std::size_t(char*, std::size_t)>& read)
{
    checkNotFrozen();
    std::unique_ptr<char[]> block(new char[LoadBlockSize]);
    // The first block is read before the text is touched, so that a source that cannot
    // be read at all leaves the document as it was.
    std::size_t got = read(block.get(), LoadBlockSize);

    resetDocument();
    beginLoading();
    // Room for the text, and a gap of TypingRoom bytes: without it the first key typed
    // makes Scintilla grow both its text and style buffers (about 0.7 s at 100 MiB).
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(size + TypingRoom));
    try {
        while (got > 0) {
            SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(got), block.get());
            got = read(block.get(), LoadBlockSize);
        }
    } catch (...) {
        resetDocument();
        throw;
    }
    finishLoading();
}

// A document of its own, filled from any one thread (Scintilla's ILoader.h).
class ILoader {
public:
    virtual int Release() = 0;
    virtual int AddData(const char* data, std::ptrdiff_t length) = 0;
    virtual void* ConvertToDocument() = 0;
};

SourceEditor::BackgroundLoad::~BackgroundLoad()
{
    if (loader_)
        loader_->Release();
}

bool SourceEditor::BackgroundLoad::add(std::string_view bytes)
{
    // In steps Scintilla's positions hold.
    constexpr std::size_t Step = 1 << 30;
    for (std::size_t at = 0; at < bytes.size(); at += Step) {
        const std::string_view step = bytes.substr(at, Step);
        if (loader_->AddData(step.data(), static_cast<std::ptrdiff_t>(step.size())) != SC_STATUS_OK)
            return false;
    }
    return true;
}

std::unique_ptr<SourceEditor::BackgroundLoad> SourceEditor::startBackgroundLoad(std::size_t size)
{
    auto load = std::unique_ptr<BackgroundLoad>(new BackgroundLoad);
    // Room for the text, and a gap for typing (see loadText).
    load->loader_ = reinterpret_cast<ILoader*>(SendScintilla(SCI_CREATELOADER, static_cast<unsigned long>(size + TypingRoom)));
    if (!load->loader_)
        return nullptr;
    // Making it, Scintilla gives the view a fresh record of which lines show (as if its
    // text had one line, which then cannot be scrolled): the view takes its document
    // anew, where it was, its folds open.
    const ViewPlace place = viewPlace();
    void* document = reinterpret_cast<void*>(SendScintilla(SCI_GETDOCPOINTER));
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, document);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    folding_->textReplaced();
    showViewPlace(place);
    return load;
}

void SourceEditor::finishBackgroundLoad(std::unique_ptr<BackgroundLoad> load)
{
    checkNotFrozen();
    void* document = load->loader_->ConvertToDocument();
    load->loader_ = nullptr;
    // The text put aside for a preview goes; the lines the preview shows at the top are
    // the loaded text's first lines too, and stay there.
    long topLine = 0;
    if (kept_.document) {
        topLine = SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE));
        SendScintilla(SCI_RELEASEDOCUMENT, 0UL, std::exchange(kept_.document, nullptr));
    }
    beginLoading();
    // The view takes the document and holds the only reference to it; the old one goes.
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    // The marks of errors went with the old document; the new one has none to clear.
    errorMarks_.clear();
    editedErrorMarks_.clear();
    configureDocument();
    emit documentReplaced();
    // The caret's line is laid out next (the caret goes to its start) and kept so: it is
    // coloured first, so that drawing it finds it laid out with its colours, and a line
    // of many megabytes is laid out once rather than again once coloured.
    SendScintilla(SCI_COLOURISE, 0L, SendScintilla(SCI_GETLINEENDPOSITION, 0L));
    forgetDocument();
    finishLoading();
    if (topLine > 0)
        SendScintilla(SCI_SETFIRSTVISIBLELINE, topLine);
}

void SourceEditor::beginPreview(std::string_view bytes, std::uint64_t wholeLength, std::size_t growsTo)
{
    checkNotFrozen();
    reportEdits();
    if (!kept_.document) {
        kept_.view = viewPlace();
        kept_.document = reinterpret_cast<void*>(SendScintilla(SCI_GETDOCPOINTER));
        SendScintilla(SCI_ADDREFDOCUMENT, 0UL, kept_.document);
    }
    // The view holds the only reference to the preview: it goes with the next document.
    void* preview = reinterpret_cast<void*>(SendScintilla(SCI_CREATEDOCUMENT));
    SendScintilla(SCI_SETDOCPOINTER, 0UL, preview);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, preview);
    configureDocument();
    SendScintilla(SCI_SETXOFFSET, 0);
    // The colouring and the screen readers start afresh on it, before its text comes.
    emit documentReplaced();
    loading_ = true;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(std::max(bytes.size(), growsTo)));
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETREADONLY, 1);
    loading_ = false;
    // As many lines as the start has for its length, in the whole text.
    const double lines = static_cast<double>(SendScintilla(SCI_GETLINECOUNT));
    const double expected = bytes.empty() ? 0 : lines * static_cast<double>(wholeLength) / static_cast<double>(bytes.size());
    previewLinesExpected_ = static_cast<long>(std::min(expected, 1e15));
    updateLineNumberWidth();
    folding_->textReplaced();
}

SourceEditor::ViewPlace SourceEditor::viewPlace() const
{
    return {anchorPlace(), caretPlace(), activeSelectionMode(),
            SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)), SendScintilla(SCI_GETXOFFSET)};
}

void SourceEditor::showViewPlace(const ViewPlace& place)
{
    selectRange(place.mode, place.anchor, place.caret);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, SendScintilla(SCI_VISIBLEFROMDOCLINE, place.firstLine));
    SendScintilla(SCI_SETXOFFSET, place.xOffset);
}

void SourceEditor::extendPreview(std::string_view bytes)
{
    if (!kept_.document || bytes.empty())
        return;
    // Appended where nothing edits, so the caret, the selection and the scroll position
    // stay.
    loading_ = true;
    SendScintilla(SCI_SETREADONLY, 0);
    SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(bytes.size()), bytes.data());
    SendScintilla(SCI_SETREADONLY, 1);
    loading_ = false;
    updateLineNumberWidth();
}

void SourceEditor::endPreview()
{
    if (!kept_.document)
        return;
    void* document = std::exchange(kept_.document, nullptr);
    SendScintilla(SCI_SETDOCPOINTER, 0UL, document);
    SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document);
    emit documentReplaced();
    // The view's folds went with the switch: every line shows, and is read again.
    folding_->textReplaced();
    showViewPlace(kept_.view);
    updateLineNumberWidth();
    viewport()->update();
}

void SourceEditor::loadBytes(std::string_view bytes)
{
    loadParts({bytes});
}

void SourceEditor::loadParts(const std::vector<std::string_view>& parts)
{
    checkNotFrozen();
    resetDocument();
    beginLoading();
    std::size_t total = 0;
    for (const std::string_view part : parts)
        total += part.size();
    SendScintilla(SCI_ALLOCATE, static_cast<unsigned long>(total + TypingRoom));
    for (const std::string_view part : parts)
        SendScintilla(SCI_APPENDTEXT, static_cast<unsigned long>(part.size()), part.data());
    finishLoading();
}

void SourceEditor::beginLoading()
{
    loading_ = true;
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
}

void SourceEditor::finishLoading()
{
    // The caret stays at the start, where the empty document had it: nothing here needs
    // a line laid out, which for a line of many megabytes takes seconds.
    adoptLineEnds();
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    manyEdits_.clear();
    manyEditsDue_.reset();
    SendScintilla(SCI_SETSAVEPOINT);
    loading_ = false;
    updateLineNumberWidth();
    folding_->textReplaced();
}

void SourceEditor::adoptLineEnds()
{
    // New lines take the kind of the document's first line end; LF when it has none.
    const long end = SendScintilla(SCI_GETLINEENDPOSITION, 0);
    long mode = SC_EOL_LF;
    if (end < SendScintilla(SCI_GETLENGTH) && SendScintilla(SCI_GETCHARAT, end) == '\r')
        mode = SendScintilla(SCI_GETCHARAT, end + 1) == '\n' ? SC_EOL_CRLF : SC_EOL_CR;
    SendScintilla(SCI_SETEOLMODE, mode);
}

void SourceEditor::clearText()
{
    resetDocument();
}

void SourceEditor::resetDocument()
{
    checkNotFrozen();
    beginLoading();
    SendScintilla(SCI_CLEARALL);
    SendScintilla(SCI_SETEOLMODE, SC_EOL_LF);
    for (int bookmark = 0; bookmark < 10; ++bookmark)
        SendScintilla(SCI_MARKERDELETEALL, bookmark);
    forgetDocument();
    finishLoading();
}

void SourceEditor::forgetDocument()
{
    pendingChanges_.clear();
    lineMarks_.reset();
    boldPositions_ = {-1, -1};
    longestLineCache_ = -1;
    columnPoints_ = {};
    clearErrorMarks();
    backPlaces_.clear();
    forwardPlaces_.clear();
    setStreamMode();
    SendScintilla(SCI_GOTOPOS, 0);
    SendScintilla(SCI_CHOOSECARETX);
    lastCaretLine_ = 0;
}

std::string SourceEditor::textBytes() const
{
    return std::string(textView());
}

std::string_view SourceEditor::textView() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto* data = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    return {data, static_cast<std::size_t>(length)};
}

std::unique_ptr<SourceEditor::FrozenText> SourceEditor::freezeText()
{
    reportEdits();
    auto frozen = std::unique_ptr<FrozenText>(new FrozenText);
    frozen->editor_ = this;
    // The character pointer moves the gap to the end (once; later requests find it
    // there) and leaves room in it, so that asking again moves and reallocates nothing.
    const long length = SendScintilla(SCI_GETLENGTH);
    const auto* data = reinterpret_cast<const char*>(SendScintilla(SCI_GETCHARACTERPOINTER));
    frozen->bytes_ = std::string_view(data, static_cast<std::size_t>(length));
    frozen->document_ = reinterpret_cast<void*>(SendScintilla(SCI_GETDOCPOINTER));
    SendScintilla(SCI_ADDREFDOCUMENT, 0UL, frozen->document_);
    if (frozen_++ == 0)
        SendScintilla(SCI_SETREADONLY, 1);
    return frozen;
}

SourceEditor::FrozenText::~FrozenText()
{
    if (--editor_->frozen_ == 0)
        editor_->SendScintilla(SCI_SETREADONLY, 0);
    editor_->SendScintilla(SCI_RELEASEDOCUMENT, 0UL, document_);
}

void SourceEditor::checkNotFrozen() const
{
    if (frozen_ > 0)
        throw Failure("The text is being saved and cannot be replaced now");
}

void SourceEditor::trimForSaving()
{
    reportEdits();
    const std::vector<long> edited = lineMarks_.linesWith(LineMarks::Edited);
    // Only trimming the caret's own line can take the caret along; it stays where it
    // was then, past the end of its line.
    const Place caret = caretPlace();
    const long line = SendScintilla(SCI_LINEFROMPOSITION, caret.position);
    const bool keepCaret = std::binary_search(edited.begin(), edited.end(), line) &&
                           activeSelectionMode() == SelectionMode::Normal && !hasSelection();
    const long caretColumn = keepCaret ? columnOf(caret) : 0;
    for (long l : edited)
        trimLine(l);
    if (keepCaret) {
        const Place place = placeAtColumn(line, caretColumn);
        const Place now = caretPlace();
        if (place.position == now.position && place.virtualSpace == now.virtualSpace)
            return; // the caret was before the blanks: nothing to redraw
        SendScintilla(SCI_SETSELECTION, place.position, place.position);
        SendScintilla(SCI_SETSELECTIONNANCHORVIRTUALSPACE, 0, place.virtualSpace);
        SendScintilla(SCI_SETSELECTIONNCARETVIRTUALSPACE, 0, place.virtualSpace);
    }
}

void SourceEditor::markSaved()
{
    reportEdits();
    SendScintilla(SCI_SETSAVEPOINT);
    lineMarks_.markSaved();
    viewport()->update(changeBarsRect());
}

SourceEditor::LineChange SourceEditor::lineChange(long line) const
{
    markPendingChanges();
    const std::uint8_t flags = lineMarks_.flags(line);
    if (flags & LineMarks::Modified)
        return LineChange::Modified;
    if (flags & LineMarks::Saved)
        return LineChange::Saved;
    return LineChange::None;
}

long SourceEditor::bookmarkLine(int bookmark) const
{
    return SendScintilla(SCI_MARKERNEXT, 0, 1 << bookmark);
}
