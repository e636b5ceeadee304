// SPDX-License-Identifier: GPL-3.0-or-later
// The source editor's keyboard and mouse: the key map goes first, then typing; the
// mouse map of press, drag, multiple clicks, pop-up menu and wheel.
#include "editor/source_editor.h"

#include "editor/block_folding.h"
#include "editor/word_completion.h"

#include "editor/key_events.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>

namespace {

bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta:
    case Qt::Key_AltGr: case Qt::Key_Super_L: case Qt::Key_Super_R: case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: case Qt::Key_CapsLock: case Qt::Key_NumLock: case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

bool typesText(const QKeyEvent* event)
{
    // The first character, which may lie outside the 16-bit range (an emoji).
    const QList<uint> characters = QStringView(event->text()).left(2).toUcs4();
    return !characters.isEmpty() && QChar::isPrint(characters.front());
}

} // namespace

bool SourceEditor::event(QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Keys of the map and plain typing go to the editor before any window shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        // Escape closes an open completion list before anything else hears of it.
        if (completion_ && completion_->isOpen() && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            event->accept();
            return true;
        }
        // A chord the map does not hold is not typed: it is left to the window's shortcuts.
        if (lookUpKeyEvent(key) || (typesText(key) && !isCommandChord(keyStrokeOf(key).modifiers))) {
            event->accept();
            return true;
        }
        // QsciScintilla::event would consult QScintilla's own key table; skip it.
        return QsciScintillaBase::event(event);
    }
    return QsciScintilla::event(event);
}

void SourceEditor::keyPressEvent(QKeyEvent* event)
{
    emit keyDown(event);
    folding_->inputSeen();
    if (isModifierKey(event->key()))
        return;
    if (completion_ && completion_->isOpen() && completion_->takeKey(event)) {
        afterInput();
        event->accept();
        return;
    }
    if (const auto action = lookUpKeyEvent(event)) {
        followCaret();
        runAction(*action);
        afterInput();
        if (completion_ && action->command == EditorCommand::DeleteLastChar)
            completion_->deletedBack();
        event->accept();
        return;
    }
    if (isCommandChord(keyStrokeOf(event).modifiers) || !typesText(event)) {
        event->ignore();
        return;
    }
    if (activeSelectionMode() == SelectionMode::Column)
        clearColumnBlockForTyping();
    if (!typeAtCaret(event->text()))
        QsciScintillaBase::keyPressEvent(event);
    afterInput();
    if (completion_)
        completion_->textTyped(event->text());
}

void SourceEditor::focusOutEvent(QFocusEvent* event)
{
    if (completion_)
        completion_->close();
    QsciScintilla::focusOutEvent(event);
}

bool SourceEditor::typeAtCaret(const QString& text)
{
    // Nearly every key: one caret, nothing selected, insert mode, not past the end of
    // its line. Anything else goes through Scintilla's typing.
    if (SendScintilla(SCI_GETOVERTYPE) || SendScintilla(SCI_GETREADONLY) || SendScintilla(SCI_GETSELECTIONS) != 1 ||
        activeSelectionMode() != SelectionMode::Normal || hasSelection() || caretPlace().virtualSpace != 0)
        return false;
    const QByteArray bytes = text.toUtf8();
    const long start = caretPlace().position;
    // Scintilla merges consecutive typing into one undo step, as for its own typing.
    SendScintilla(SCI_ADDTEXT, static_cast<unsigned long>(bytes.size()), bytes.constData());
    emit typed(start, start + bytes.size());
    followCaretLater();
    return true;
}

void SourceEditor::followCaretLater()
{
    if (caretToFollow_)
        return;
    caretToFollow_ = true;
    QTimer::singleShot(0, this, [this] { followCaret(); });
}

void SourceEditor::followCaret()
{
    if (!caretToFollow_)
        return;
    caretToFollow_ = false;
    SendScintilla(SCI_SCROLLCARET);
    SendScintilla(SCI_CHOOSECARETX);
}

void SourceEditor::forwardMouse(QMouseEvent* event, const std::function<void(QMouseEvent*)>& handler)
{
    // QScintilla takes Ctrl (X11) or Alt for a rectangular drag. Only a column default
    // mode selects a block with the mouse.
    Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ControlModifier | Qt::AltModifier);
    if (defaultMode_ == SelectionMode::Column) {
        const long rectangular = SendScintilla(SCI_GETRECTANGULARSELECTIONMODIFIER);
        modifiers |= rectangular == SCMOD_ALT ? Qt::AltModifier
                     : rectangular == SCMOD_SUPER ? Qt::MetaModifier
                                                  : Qt::ControlModifier;
    }
    QMouseEvent copy(event->type(), event->position(), event->scenePosition(), event->globalPosition(), event->button(),
                     event->buttons(), modifiers, event->pointingDevice());
    copy.setTimestamp(event->timestamp());
    handler(&copy);
    event->setAccepted(copy.isAccepted());
}

int SourceEditor::countClick(const QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool continues = lastClick_.isValid() && lastClick_.elapsed() <= QApplication::doubleClickInterval() &&
                           (at - lastClickPosition_).manhattanLength() <= QApplication::startDragDistance();
    clickCount_ = continues && clickCount_ < 4 ? clickCount_ + 1 : 1;
    lastClick_.start();
    lastClickPosition_ = at;
    return clickCount_;
}

void SourceEditor::selectParagraph(long line)
{
    const auto blank = [this](long l) {
        const std::string_view bytes = lineBytes(l);
        return bytes.find_first_not_of(" \t") == std::string_view::npos;
    };
    long first = line;
    long last = line;
    if (!blank(line)) {
        while (first > 0 && !blank(first - 1))
            --first;
        const long lines = SendScintilla(SCI_GETLINECOUNT);
        while (last + 1 < lines && !blank(last + 1))
            ++last;
    }
    selectRange(SelectionMode::Normal, {SendScintilla(SCI_POSITIONFROMLINE, first), 0},
                {SendScintilla(SCI_GETLINEENDPOSITION, last), 0});
}

bool SourceEditor::inGutter(const QMouseEvent* event) const
{
    long width = 0;
    for (int margin = 0; margin < SendScintilla(SCI_GETMARGINS); ++margin)
        width += SendScintilla(SCI_GETMARGINWIDTHN, margin);
    return event->position().x() < width;
}

void SourceEditor::mousePressEvent(QMouseEvent* event)
{
    followCaret();
    folding_->inputSeen();
    if (completion_)
        completion_->close();
    // A left click in the gutter does nothing: the caret and the selection stay, also
    // while the button is held and when it is let go.
    gutterPress_ = event->button() == Qt::LeftButton && inGutter(event);
    if (gutterPress_) {
        // A click on a fold marker folds or unfolds its block.
        long foldPart = 0;
        for (int margin = 0; margin < MarginFold; ++margin)
            foldPart += SendScintilla(SCI_GETMARGINWIDTHN, margin);
        if (event->position().x() >= foldPart) {
            const long position = SendScintilla(SCI_POSITIONFROMPOINT, 0UL, static_cast<long>(event->position().y()));
            folding_->toggleAt(SendScintilla(SCI_LINEFROMPOSITION, position));
        }
        event->accept();
        emit mouseDown(event);
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (event->modifiers() & Qt::AltModifier) {
            // No block selection with Alt and the mouse: the press does nothing.
            emit mouseDown(event);
            return;
        }
        if (countClick(event) == 4) {
            const QPoint at = event->position().toPoint();
            const long position = SendScintilla(SCI_POSITIONFROMPOINT, at.x(), at.y());
            selectParagraph(SendScintilla(SCI_LINEFROMPOSITION, position));
            emit mouseDown(event);
            return;
        }
        // A press inside the selection starts a new selection; selected text is never
        // dragged elsewhere.
        if (!(event->modifiers() & Qt::ShiftModifier) && hasSelection()) {
            const Place caret = caretPlace();
            selectRange(SelectionMode::Normal, caret, caret);
        }
    }
    forwardMouse(event, [this](QMouseEvent* e) { QsciScintillaBase::mousePressEvent(e); });
    if (event->button() == Qt::LeftButton)
        clampVirtualSpace();
    afterInput();
    emit mouseDown(event);
}

void SourceEditor::mouseDoubleClickEvent(QMouseEvent* event)
{
    gutterPress_ = event->button() == Qt::LeftButton && inGutter(event);
    if (gutterPress_) {
        event->accept();
        emit mouseDown(event);
        return;
    }
    if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::AltModifier)) {
        if (countClick(event) == 4) {
            const QPoint at = event->position().toPoint();
            selectParagraph(SendScintilla(SCI_LINEFROMPOSITION, SendScintilla(SCI_POSITIONFROMPOINT, at.x(), at.y())));
        } else {
            forwardMouse(event, [this](QMouseEvent* e) { QsciScintillaBase::mouseDoubleClickEvent(e); });
        }
    }
    afterInput();
    emit mouseDown(event);
}

void SourceEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (gutterPress_ && (event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    forwardMouse(event, [this](QMouseEvent* e) { QsciScintillaBase::mouseMoveEvent(e); });
}

void SourceEditor::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        emit popupRequested(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && gutterPress_) {
        gutterPress_ = false;
        event->accept();
        return;
    }
    forwardMouse(event, [this](QMouseEvent* e) { QsciScintillaBase::mouseReleaseEvent(e); });
    if (event->button() == Qt::LeftButton && defaultMode_ == SelectionMode::Lines && hasSelection())
        selectRange(SelectionMode::Lines, anchorPlace(), caretPlace());
}

void SourceEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The mouse opens the menu on release (mouseReleaseEvent); this is the Menu key.
    if (event->reason() != QContextMenuEvent::Mouse)
        emit popupRequested(event->globalPos());
    event->accept();
}

void SourceEditor::wheelEvent(QWheelEvent* event)
{
    // The wheel scrolls with any modifier: no zoom, no paging. Qt turns Alt+wheel into
    // a horizontal turn; it is turned back.
    QPoint angle = event->angleDelta();
    QPoint pixels = event->pixelDelta();
    if (event->modifiers() & Qt::AltModifier) {
        angle = angle.transposed();
        pixels = pixels.transposed();
    }
    QWheelEvent plain(event->position(), event->globalPosition(), pixels, angle, event->buttons(), Qt::NoModifier,
                      event->phase(), event->inverted(), event->source(), event->pointingDevice());
    QsciScintillaBase::wheelEvent(&plain);
    event->setAccepted(plain.isAccepted());
}
