// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/colour_scheme.h"
#include "colouring/token_kind.h"
#include "editor/key_map.h"
#include "editor/text/line_marks.h"
#include "editor/text/text_replace.h"

#include <Qsci/qsciscintilla.h>

#include <QElapsedTimer>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>


// Scintilla's loader interface (its ILoader.h, which QScintilla does not install),
// declared under Scintilla's own name so that it is the same type as the library's.
class ILoader;
class BlockFolding;
class WordCompletion;

// The source editor control. QScintilla holds the document as raw bytes (UTF-8 in
// practice; any bytes load and save unchanged). This class owns the whole key map and
// mouse map, the five-part gutter with bookmarks and change bars, the editing rules
// (auto-indent, smart tabs, trimming of trailing blanks, bold bracket highlight) and
// the colours and font of the text.
class SourceEditor : public QsciScintilla {
    Q_OBJECT

public:
    enum class SelectionMode { Normal, Column, Lines };
    enum class LineChange { None, Modified, Saved };

    // Columns between tab stops.
    static constexpr int TabWidth = 8;

    explicit SourceEditor(QWidget* parent = nullptr);

    // The caret's line and column, both counted from 1; the column counts tabs
    // expanded and the blank columns of a caret placed past the end of its line.
    long caretLine() const;
    long caretColumn() const;

    // Replaces the text with bytes read in blocks until `read` gives none (`size` is
    // what to expect): caret at the start, empty undo history, not modified, no change
    // bars. What `read` throws goes on to the caller: when its first call throws, the
    // text is as it was; when a later one does, the text is empty.
    void loadText(std::size_t size, const std::function<std::size_t(char* buffer, std::size_t capacity)>& read);
    void loadBytes(std::string_view bytes);

    // A text read in the background, into a document of its own that the editor shows
    // only once it is whole: until then the editor shows what it showed, and a load
    // given up leaves it so. add() may be called from another thread (one at a time);
    // false when memory ran out.
    class BackgroundLoad {
    public:
        ~BackgroundLoad();
        BackgroundLoad(const BackgroundLoad&) = delete;
        BackgroundLoad& operator=(const BackgroundLoad&) = delete;
        bool add(std::string_view bytes);

    private:
        friend class SourceEditor;
        BackgroundLoad() = default;
        ILoader* loader_ = nullptr;
    };
    // Starts one for `size` bytes; nothing when there is no memory for it.
    std::unique_ptr<BackgroundLoad> startBackgroundLoad(std::size_t size);
    // The loaded text replaces the text, as loadText's would (the lines shown at the top
    // stay at the top when its first part was shown meanwhile).
    void finishBackgroundLoad(std::unique_ptr<BackgroundLoad> load);
    // While a text loads in the background: its first part, shown at once in a document
    // of its own that nothing edits (read-only, no undo, no change bars, no trimming),
    // coloured and read by screen readers as any text is. The text it stands in for is
    // put aside with its caret, selection and scroll position: finishBackgroundLoad
    // forgets it, endPreview brings it back as it was (but for its folds, which open).
    // The line numbers take the room the whole text of `wholeLength` bytes will likely
    // need, so that the text does not move sideways as more of it shows; room for
    // `growsTo` bytes is taken at once.
    void beginPreview(std::string_view bytes, std::uint64_t wholeLength, std::size_t growsTo);
    // More of the text as it arrives, after what the preview shows; the view stays where
    // it is. Nothing happens when no preview shows. Its folds are not read: the preview
    // is only read, and goes with the load.
    void extendPreview(std::string_view bytes);
    void endPreview();
    bool isPreviewing() const { return kept_.document != nullptr; }
    // Removes all text, bars and undo history; the text is not modified.
    void clearText();
    // The text exactly as held.
    std::string textBytes() const;
    // The same without a copy; the view holds until the text next changes.
    std::string_view textView() const;
    // Makes the text what a save writes: edited lines lose their trailing blanks (the
    // caret keeps its column).
    void trimForSaving();

    // The text held still for another thread to read. While one lives, the text is one
    // block of memory that nothing moves or changes: Scintilla's gap is at its end, so
    // that no request for the text (range or character pointers, from any code) moves a
    // byte; its document is read-only, which stops every edit, undo and redo, also
    // those of Scintilla's own; and it is not trimmed, loaded, cleared or replaced (that
    // throws Failure). Made and destroyed on the editor's thread, before the editor goes.
    class FrozenText {
    public:
        ~FrozenText();
        FrozenText(const FrozenText&) = delete;
        FrozenText& operator=(const FrozenText&) = delete;
        std::string_view bytes() const { return bytes_; }

    private:
        friend class SourceEditor;
        FrozenText() = default;
        SourceEditor* editor_ = nullptr;
        void* document_ = nullptr; // a reference held, so that it cannot go meanwhile
        std::string_view bytes_;
    };
    std::unique_ptr<FrozenText> freezeText();
    bool isFrozen() const { return frozen_ > 0; }
    // After the text was written: not modified, and changed lines show as saved.
    void markSaved();
    // Replaces the text with bytes in parts, as loadText does.
    void loadParts(const std::vector<std::string_view>& parts);
    // Every edit made so far is reported (a report waits for the next edit, a drawing
    // or this).
    void reportEdits();
    // Whether removals report their bytes (up to 1 MiB), for whoever announces them.
    void keepRemovedText(bool keep) { keepsRemovedText_ = keep; }

    // Colours, as colour values (see colour_values.h), and the font.
    ColourValue backgroundColourValue() const { return background_; }
    void setBackgroundColourValue(ColourValue value);
    ColourValue textColourValue() const { return text_; }
    void setTextColourValue(ColourValue value);
    ColourValue tokenColourValue(TokenKind kind) const { return tokenColours_[static_cast<int>(kind)]; }
    void setTokenColourValue(TokenKind kind, ColourValue value);
    QFont editorFont() const { return font_; }
    void setEditorFont(const QFont& font);

    // Runs one command of the key map.
    void runAction(const EditorAction& action);

    // Clipboard, undo and redo, as the key map and the Edit menu use them.
    void copyToClipboard();
    void cutToClipboard();
    void pasteFromClipboard();
    void undoEdit();
    void redoEdit();

    // The selected text as the search takes it: lines joined by CR LF, and blanks for
    // the columns of a selection that ends past the end of its line.
    std::string selectedTextForSearch() const;
    // Columns as Scintilla counts them (SCI_GETCOLUMN, SCI_FINDCOLUMN: from 0, tabs
    // expanded), at a cost that does not grow with the length of the line.
    long columnAt(long position) const;
    // The position where a column is reached on a line, and the column reached there.
    std::pair<long, long> positionAtColumn(long line, long column) const;

    // The caret's position in the text (bytes).
    long caretPosition() const { return caretPlace().position; }
    // Where a line (from 0) starts, where it ends (before its line end), and the line a
    // position is on.
    long lineStartPosition(long line) const;
    long lineEndPosition(long line) const;
    long lineOfPosition(long position) const;
    // Selects [start, end) with the caret at the end, in view.
    void selectMatch(long start, long end);

    SelectionMode activeSelectionMode() const;
    SelectionMode defaultSelectionMode() const { return defaultMode_; }

    // What the gutter shows.
    LineChange lineChange(long line) const;
    long bookmarkLine(int bookmark) const; // -1 when not set
    int lineNumberDigits() const { return lineNumberDigits_; }

    // Called by the colouring after it has styled [start, end), so that a bold bracket
    // inside keeps its highlight.
    void restoreBracketHighlight(long start, long end);

    // The first and last lines of the text on screen (lines under which a message shows
    // take more than one row).
    std::pair<long, long> documentLinesOnScreen() const;
    // The caret to a line and a column (both from 1; a column past the line's end is
    // reached through blanks), the line in the middle of the view; the selection mode
    // stays. The jump is remembered, unless it only shows a line for a moment.
    void goToLine(long line, long column = 1, bool remember = true);

    // Jumps (to a line, a procedure, an error, the matching bracket, a bookmark) keep
    // where they came from: back to it, and forward again. False when there is nowhere.
    void rememberPlace();
    bool goBack();
    bool goForward();

    // Replaces every match of `replacer` in [start, end) as one edit, undone at once:
    // how many. The lines it changes show as modified (trimming stays for typed lines).
    std::size_t replaceAll(long start, long end, const TextReplacer& replacer);
    // The same with the matches found already, in the text as it still is from `start`.
    // Memory grows with the matches, not with the text: the edit is one step of the undo
    // history that holds only a number, its matches are kept here with both their sides,
    // and it is made (and unmade by undo, and made again by redo) a stretch of about a
    // megabyte at a time, with no undo history of its own.
    // The matches are taken over, not copied.
    std::size_t applyReplaceAll(long start, TextReplacer::All all);
    // Whether the edits now reported are those of such an edit, which editsMade told of
    // whole before they were made.
    bool reportingManyEdits() const { return makingManyEdits_ > 0; }
    // The bytes [start, end) of the text.
    std::string_view textRange(long start, long end) const { return rangeBytes(start, end); }
    // The selection as a range of the text, when it is one (not a column block).
    std::optional<std::pair<long, long>> selectedRange() const;
    // Replaces [start, end) with bytes (one edit), the caret after them.
    void replaceRange(long start, long end, std::string_view bytes);

    // Errors a tool reported: a sign in the gutter and the message under the line, until
    // they are cleared (the next run) or the line is edited. Lines from 1.
    void markError(long line, const std::string& message);
    void clearErrorMarks();
    bool hasErrorMark(long line) const;

    // The blocks of the program that fold (the gutter's fold part, Alt+Shift+1 to 9 and
    // 0, Alt+Shift+Insert, Alt+Shift+Delete). A jump, a search hit and an edit unfold
    // what they land in.
    BlockFolding* folding() const { return folding_; }
    // Completion of the word before the caret (Ctrl+Space, and by itself as one types),
    // when the editor has one.
    void setWordCompletion(WordCompletion* completion) { completion_ = completion; }
    WordCompletion* wordCompletion() const { return completion_; }
    std::string errorMessage(long line) const;
    // The next line with an error mark after `line` (before it, backwards), round the
    // text; 0 when there is none.
    long nextErrorLine(long line, bool forward) const;

signals:
    // Every key press, before the editor acts on the key.
    void keyDown(QKeyEvent* event);
    // Every mouse button press, after the editor has handled it.
    void mouseDown(QMouseEvent* event);
    // The pop-up menu should open at this global position.
    void popupRequested(const QPoint& globalPosition);
    // The text area is about to be drawn.
    void aboutToPaint();
    // The caret is somewhere else: after a key, a click, a command or any other change.
    void caretMoved();
    // Typed text went in at [start, end); the caret's line has not been laid out since.
    void typed(long start, long end);
    // The text is about to be edited (loading and clearing it are no edits).
    void aboutToChange();
    // The text is in a document of Scintilla's other than before (a background load):
    // what belongs to the document (its lexer, its character index) is to be set anew.
    void documentReplaced();
    // The edits, in the order they are made, each once it is in place: bytes that went
    // in at a position, and `length` bytes that went from there (their bytes in
    // `removed` when kept, see keepRemovedText). Views are valid during the call.
    void textInserted(long position, std::string_view bytes);
    void textRemoved(long position, long length, std::string_view removed);
    // Many edits about to be made at once at `offset` (Replace All, Indent Blocks, and the
    // undo and redo of one), told whole before they go in; they are then reported as
    // textInserted and textRemoved a stretch at a time, while reportingManyEdits().
    void editsMade(long offset, const TextEdits& edits);
    // What a command of the editor did, or what the line the caret reached holds that
    // does not show (a folded block), for the status line and screen readers.
    void said(const QString& what);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    struct Place {
        long position = 0;
        long virtualSpace = 0;
    };

    // Throws Failure while the text is frozen: it is about to be replaced.
    void checkNotFrozen() const;

    // Set-up.
    // Empties the document and everything kept about it; the caret goes to the start.
    void resetDocument();
    // Forgets what is kept about the document's text; the caret goes to the start.
    void forgetDocument();
    // What belongs to Scintilla's document: code page, tabs.
    void configureDocument();
    // Text goes in without undo history or change bars until finishLoading().
    void beginLoading();
    void finishLoading();
    void adoptLineEnds();
    void configure();
    void configureGutter();
    void applyStyles();
    void applyGutterColours();
    void updateLineNumberWidth(bool force = false);

    // Selection and caret.
    Place anchorPlace() const;
    Place caretPlace() const;
    long columnOf(const Place& place) const;
    Place placeAtColumn(long line, long column) const;
    void startColumnPoints(long line) const;
    // The text changed at a position: columns kept for places after it are dropped.
    void forgetColumnsFrom(long position) const;
    // The bytes [start, end) of the text.
    std::string_view rangeBytes(long start, long end) const;
    void collapseToCaret();
    void selectRange(SelectionMode mode, const Place& anchor, const Place& caret);
    void setStreamMode();
    void moveCaret(EditorCommand command);
    void clampVirtualSpace();
    bool hasSelection() const;

    // Commands.
    void lineBreak();
    void insertLine();
    void smartTab();
    void blockIndent(bool indent);
    void matchBracket();
    void setBookmark(int bookmark);
    void gotoBookmark(int bookmark);
    void switchToColumnMode();
    void setDefaultSelectionMode(SelectionMode mode);
    void clearColumnBlockForTyping();
    // From the start of the first selected line to the start of the line after the last.
    std::pair<long, long> selectedLinesRange() const;

    // Typing. Plain typing goes in without Scintilla's own typing, which lays out the
    // caret's line before the new text is coloured; the caret is scrolled into view
    // once the keys already waiting have gone in too.
    bool typeAtCaret(const QString& text);
    void followCaretLater();
    void followCaret();

    // Change tracking, trimming, bracket highlight.
    void onModified(int position, int modificationType, int length, int token);
    // The change bars and trimming marks of the changes not yet reported; a query of
    // the marks needs them before the report.
    void markPendingChanges() const;
    void paintChangeBars();
    // The two-pixel strip of the gutter where the change bars go.
    QRect changeBarsRect() const;
    void onUpdateUi(int updated);
    // After a key or mouse command, and whenever the view updates: the line the caret
    // left is trimmed, and the bracket highlight follows the caret.
    void afterInput();
    // The caret blinks, except on a line of more than a megabyte.
    void updateCaretBlink(long line);
    void trimLine(long line);
    void updateBracketHighlight();
    // The partner of a bracket or quote at a position (looked for up to 1 MiB away).
    std::optional<long> bracketPartner(long at) const;
    void setBold(long position, bool bold);
    // Error marks: a marker of their own (0 to 9 are the bookmarks).
    static constexpr int ErrorMarker = 20;
    void configureErrorMarks();
    void applyErrorMessageStyle();
    // An edit reached a line: its error mark goes once the edit is done.
    void errorLineEdited(long line);
    std::string_view lineBytes(long line) const;

    // Mouse.
    // Whether a mouse event is over the gutter (the margins left of the text).
    bool inGutter(const QMouseEvent* event) const;
    // Passes a mouse event on to QScintilla without Ctrl and Alt.
    void forwardMouse(QMouseEvent* event, const std::function<void(QMouseEvent*)>& handler);
    void selectParagraph(long line);
    int countClick(const QMouseEvent* event);

    BlockFolding* folding_ = nullptr;
    WordCompletion* completion_ = nullptr;
    static constexpr int MarginFold = 7; // the gutter's fold part, its last margin
    // Shows the caret's line, when a folded block hid it.
    void revealCaretLine();

    ColourValue background_ = clCream;
    ColourValue text_ = clDefault;
    std::array<ColourValue, TokenKindCount> tokenColours_{};
    QFont font_;

    SelectionMode defaultMode_ = SelectionMode::Normal;
    std::array<long, 10> bookmarkColumns_{};

    bool loading_ = false;
    // Where the view stands in its text: the selection and the scroll position.
    struct ViewPlace {
        Place anchor;
        Place caret;
        SelectionMode mode = SelectionMode::Normal;
        long firstLine = 0; // the document line at the top of the view
        long xOffset = 0;
    };
    ViewPlace viewPlace() const;
    void showViewPlace(const ViewPlace& place);
    // The text put aside while a preview shows.
    struct KeptDocument {
        void* document = nullptr; // a reference held
        ViewPlace view;
    };
    KeptDocument kept_;
    int frozen_ = 0; // FrozenText alive
    // Change bars and lines due for trimming; Scintilla's markers hold only bookmarks.
    mutable LineMarks lineMarks_;
    struct PendingChange {
        bool isInsert;
        long position;
        long length;
        bool atLineStart;
        bool byUndo;
        std::string removed; // a removal's bytes, when kept
        bool marked = false; // an insertion's lines are marked
        bool partOfMany = false; // of many edits at once, which mark their lines themselves
    };
    // A change is in place only after Scintilla's notification about it; it is
    // reported, and an insertion's lines marked, at the next notification or when the
    // marks are next needed.
    mutable std::vector<PendingChange> pendingChanges_;
    bool keepsRemovedText_ = false;
    long lastCaretLine_ = 0;
    Place reportedCaret_; // where caretMoved last said the caret was
    std::array<long, 2> boldPositions_{-1, -1};
    int lineNumberDigits_ = 0;
    long previewLinesExpected_ = 0; // while a preview shows: the whole text's, estimated
    int errorMessageStyles_ = 0; // the first style of the error messages under lines
    // The error marks by their marker handles (which follow their lines), and what they say.
    std::vector<std::pair<int, std::string>> errorMarks_;
    std::vector<int> editedErrorMarks_; // to be removed once the edit is done
    // Where jumps came from (back) and went back from (forward), kept up with edits.
    std::vector<long> backPlaces_;
    std::vector<long> forwardPlaces_;
    void movePlaces(long position, long inserted, long removed);
    // To the last place of `from`, the caret's going onto `to`.
    bool walkPlaces(std::vector<long>& from, std::vector<long>& to);
    void showPlace(long position);
    long longestLineCache_ = -1;

    // Many edits made at once, by the number that stands for each in Scintilla's undo
    // history (a step of its own, which holds nothing else), undone or not.
    struct ManyEdits {
        long offset;
        TextEdits edits;
        bool undone = false;
    };
    std::map<long, ManyEdits> manyEdits_;
    long nextManyEditsToken_ = 1;
    // Asked for by the undo or redo under way; made once Scintilla is done with it (it
    // takes no edit while it undoes).
    struct ManyEditsDue {
        long token;
        bool undo;
    };
    std::optional<ManyEditsDue> manyEditsDue_;
    int makingManyEdits_ = 0;
    bool manyEditsByUndo_ = false;
    // Makes the edits at `offset`, a stretch at a time and without undo history; the lines
    // they reach keep their marks but those with an edit, which show as modified.
    void makeManyEdits(long offset, const TextEdits& edits, bool byUndo);
    void makeDueManyEdits();
    // A new edit: those undone can no longer be redone.
    void forgetUndoneManyEdits();

    // Columns of points along the last long line asked about.
    struct ColumnPoint {
        long position;
        long column;
    };
    struct ColumnPoints {
        long line = -1;
        std::vector<ColumnPoint> points;
    };
    mutable ColumnPoints columnPoints_;

    bool caretToFollow_ = false;
    long caretPeriod_ = -1; // the desktop's blink period, read when first needed

    int clickCount_ = 0;
    bool gutterPress_ = false; // the left button went down in the gutter
    QElapsedTimer lastClick_;
    QPoint lastClickPosition_;
};
