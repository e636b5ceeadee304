// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's handlers: each hands its command to the room that owns it. Each
// command leaves the status line showing where the caret is after it.
#include "main_window/unit1.h"


#include "document/document.h"
#include "document/editor_buffer.h"
#include "editor/source_editor.h"
#include "editor/text_zoom.h"
#include "help/keyword_help.h"
#include "main_window/status_line.h"
#include "main_window/window_command.h"
#include "navigation/navigation.h"
#include "tool_runs/tool_runs.h"
#include "toolkit/gui/spoken_notice.h"
#include "toolkit/native_string.h"
#include "writing/writing_help.h"

#include <QDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>

void TForm1::CutSelection()
{
    open_->editor()->cutToClipboard();
    UpdateStatusLine();
}

void TForm1::CopySelection()
{
    open_->editor()->copyToClipboard();
}

void TForm1::PasteClipboard()
{
    open_->editor()->pasteFromClipboard();
    UpdateStatusLine();
}

void TForm1::UndoLastEdit()
{
    open_->editor()->undoEdit();
    UpdateStatusLine();
}

void TForm1::RedoLastEdit()
{
    open_->editor()->redoEdit();
    UpdateStatusLine();
}

void TForm1::SearchDocument()
{
    navigation_->search();
    UpdateStatusLine();
}

void TForm1::FindNext()
{
    navigation_->findAgain(true);
    UpdateStatusLine();
}

void TForm1::FindPrevious()
{
    navigation_->findAgain(false);
    UpdateStatusLine();
}

void TForm1::ReplaceText()
{
    navigation_->replace();
    UpdateStatusLine();
}

void TForm1::GoToLine()
{
    navigation_->goToLine();
}

void TForm1::ShowProcedures()
{
    navigation_->showProcedures();
}

void TForm1::IndentBlocks()
{
    writing_->indentBlocks();
}

void TForm1::GoBack()
{
    navigation_->goBack();
}

void TForm1::GoForward()
{
    navigation_->goForward();
}

void TForm1::RunScript()
{
    toolRuns_->runScript();
}

void TForm1::MakeExecutable()
{
    toolRuns_->makeExecutable();
}

void TForm1::RunInConsole()
{
    toolRuns_->runInConsole();
}

bool TForm1::toolRunning() const
{
    return toolRuns_->toolRunning();
}

void TForm1::stopRuns()
{
    toolRuns_->stopRuns();
}

void TForm1::keepUnsavedWork()
{
    open_->document()->keepUnsavedWork();
}

void TForm1::setToolCommandEnabled(ToolCommandKind command, bool enabled)
{
    // Running in the console goes with running.
    if (command == ToolCommandKind::Run) {
        runCommand_->setEnabled(enabled);
        consoleCommand_->setEnabled(enabled);
    } else {
        makeCommand_->setEnabled(enabled);
    }
}

void TForm1::UpdateStatusLine()
{
    statusText_->setText(textToQt(statusLineText(open_->caretLine(), open_->caretColumn(), open_->currentFile())));
}

void TForm1::currentFileChanged()
{
    // What was said of the document open before is no longer true.
    notice_->hide();
    UpdateStatusLine();
    EnableToolCommands();
}

void TForm1::runKey(int key)
{
    switch (key) {
    case Qt::Key_F5:
        RunScript();
        break;
    case Qt::Key_F7:
        MakeExecutable();
        break;
    case Qt::Key_F9:
        RunInConsole();
        break;
    default:
        break;
    }
}

void TForm1::SynMemo1KeyDown(QKeyEvent* event)
{
    // Before the key; the editor's caretMoved brings the status line up to date after it.
    UpdateStatusLine();
    notice_->hide(); // the last notice was for then
    // With any modifier; the editor still sees the key afterwards.
    if (event->key() == Qt::Key_F5 || event->key() == Qt::Key_F7)
        runKey(event->key());
}

void TForm1::SynMemo1MouseDown(QMouseEvent*)
{
    UpdateStatusLine();
}

void TForm1::menuEditClick()
{
}

void TForm1::menuQuitClick()
{
    close();
}

void TForm1::menuOptionsClick()
{
    if (form2_)
        form2_->exec();
}

void TForm1::menuColorClick()
{
    if (form4_)
        form4_->exec();
}

void TForm1::menuFontClick()
{
    // The dialog opens on the font last confirmed in it, not on the editor's font.
    FontDialog1->setCurrentFont(lastChosenFont_);
    if (FontDialog1->exec() != QDialog::Accepted)
        return;
    lastChosenFont_ = FontDialog1->selectedFont();
    open_->editor()->setEditorFont(lastChosenFont_);
    // The editor's text keeps the scheme's colour, whatever the dialog offered.
    open_->editor()->setTextColourValue(State.ColorScheme.TextColor);
}

void TForm1::ShowKeywordHelp()
{
    keywordHelp_->showWord(open_->wordAtCaret());
}

void TForm1::ZoomIn()
{
    zoom_->zoomIn();
    notice_->say(zoom_->described());
}

void TForm1::ZoomOut()
{
    zoom_->zoomOut();
    notice_->say(zoom_->described());
}

void TForm1::ResetZoom()
{
    zoom_->reset();
    notice_->say(zoom_->described());
}

void TForm1::menuAboutClick()
{
    if (form3_)
        form3_->exec();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == static_cast<QObject*>(statusText_) && event->type() == QEvent::MouseButtonDblClick) {
        command(&TForm1::GoToLine)();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

QFontDialog* TForm1::makeFontDialog()
{
    auto* dialog = new QFontDialog(this);
    dialog->setObjectName(QStringLiteral("FontDialog1"));
    dialog->setOption(QFontDialog::DontUseNativeDialog);
    return dialog;
}
