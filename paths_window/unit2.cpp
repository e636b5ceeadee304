// SPDX-License-Identifier: GPL-3.0-or-later
#include "paths_window/unit2.h"

#include "main_window/unit1.h"
#include "toolkit/gui/command_guard.h"
#include "toolkit/gui/file_dialogs.h"
#include "toolkit/gui/message_boxes.h"
#include "toolkit/gui/place_secondary_window.h"
#include "toolkit/native_string.h"
#include "toolkit/working_directory.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// Builds the Options dialog and moves tool paths between its fields and the main window's state,
// which holds the paths in effect. Controls are made first, since the handlers use them unchecked;
// a resize then fills the fields of the tools marked as found. A "..." button goes through
// choosePath, which writes the choice to the state at once. Typed text stays in its field until
// Done, where the main window's rule for Run and Make decides whether it is taken over, and
// untakenPathsNotice compares fields with state to report what was left out.
TForm2::TForm2(TForm1* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      main_(mainWindow)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Options"));
    // The dialog is still hidden, so Qt holds the resize event back until just before showing it;
    // by then createControls has made the fields that FormResize writes to.
    resize(369, 283);
    createControls();
    runCommand(this, [this] { FormCreate(); });
}

void TForm2::createControls()
{
    const auto label = [this](const char* name, const char* caption, QRect geometry) {
        auto* control = new QLabel(QString::fromLatin1(caption), this);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        return control;
    };
    // The label has to exist before its field: its caption becomes the field's accessible name,
    // and the buddy link ties the two together.
    const auto edit = [this](const char* name, QRect geometry, QLabel* buddy) {
        auto* control = new QLineEdit(this);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        control->setAccessibleName(buddy->text());
        buddy->setBuddy(control);
        return control;
    };
    const auto button = [this](const char* name, const char* caption, QRect geometry, void (TForm2::*handler)()) {
        auto* control = new QPushButton(QString::fromLatin1(caption), this);
        control->setObjectName(QString::fromLatin1(name));
        control->setGeometry(geometry);
        // Return presses the button that has the focus, and Done from the fields.
        control->setAutoDefault(true);
        connect(control, &QPushButton::clicked, this, guarded(this, [this, handler] { (this->*handler)(); }));
        return control;
    };

    Label1 = label("Label1", "Please select the VornicBASIC interpreter", {16, 10, 253, 17});
    Edit1 = edit("Edit1", {16, 35, 288, 37}, Label1);
    btnPath = button("btnPath", "...", {318, 35, 28, 28}, &TForm2::btnPathClick);
    // The caption is just "...", so a screen reader needs this name to tell the three buttons
    // apart.
    btnPath->setAccessibleName(QStringLiteral("Choose the interpreter"));
    Label2 = label("Label2", "Please select the binder program", {16, 78, 201, 17});
    Edit2 = edit("Edit2", {16, 104, 288, 37}, Label2);
    btnMakeexe = button("btnMakeexe", "...", {316, 104, 29, 28}, &TForm2::btnMakeexeClick);
    btnMakeexe->setAccessibleName(QStringLiteral("Choose the binder"));
    Label3 = label("Label3", "Please select the vexabinder (Windows only)", {16, 152, 274, 17});
    Edit3 = edit("Edit3", {16, 184, 288, 37}, Label3);
    btnBinder = button("btnBinder", "...", {317, 184, 29, 28}, &TForm2::btnBinderClick);
    btnBinder->setAccessibleName(QStringLiteral("Choose the vexabinder"));
    btnBack = button("btnBack", "Done", {282, 232, 63, 29}, &TForm2::btnBackClick);
    btnBack->setDefault(true);

    // The third row is off in the design; FormCreate turns it on.
    for (QWidget* control : {static_cast<QWidget*>(Label3), static_cast<QWidget*>(Edit3), static_cast<QWidget*>(btnBinder)})
        control->setEnabled(false);

    // Each call puts its second control right after its first, so the calls must follow the chain
    // from its start. Done comes after the first row, ahead of the two binder rows.
    setTabOrder(Edit1, btnPath);
    setTabOrder(btnPath, btnBack);
    setTabOrder(btnBack, Edit2);
    setTabOrder(Edit2, btnMakeexe);
    setTabOrder(btnMakeexe, Edit3);
    setTabOrder(Edit3, btnBinder);
}

QFileDialog* TForm2::makePathDialog()
{
    return makeOpenDialog(this, "pathDialog", QStringLiteral("Select compiler"), {QStringLiteral("all files (*)")});
}

// One dialog serves both binder buttons, so it has no title naming either of them.
QFileDialog* TForm2::makeExeDialog()
{
    return makeOpenDialog(this, "ExeDialog", QString(), {});
}

void TForm2::FormCreate()
{
    for (QWidget* control : {static_cast<QWidget*>(Label2), static_cast<QWidget*>(Edit2), static_cast<QWidget*>(btnMakeexe),
                             static_cast<QWidget*>(Label3), static_cast<QWidget*>(Edit3), static_cast<QWidget*>(btnBinder)})
        control->setEnabled(true);
}

// Runs on each resize, not just the first: the field of a tool marked as found is rewritten with
// the path in effect, replacing text typed there. setToolPath leaves the found flags alone, so a
// tool that was merely chosen keeps the text choosePath gave its field.
void TForm2::FormResize()
{
    PlaceSecondaryWindow(this, 371, 305);
    const EditorState& state = main_->state();
    if (state.InterpreterFound)
        Edit1->setText(pathToQt(state.InterpreterPath));
    if (state.BinderFound)
        Edit2->setText(pathToQt(state.BinderPath));
    if (state.VexaBinderFound)
        Edit3->setText(pathToQt(state.VexaBinderPath));
}

void TForm2::choosePath(QFileDialog* dialog, TForm1::Tool tool, const std::string& known, QLineEdit* field)
{
    // Cancelling keeps the known path, which still goes through the steps below; the field then
    // shows the path in effect again and loses anything typed.
    std::string path = known;
    if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
        path = pathFromQt(dialog->selectedFiles().constFirst());
        main_->setToolPath(tool, path); // a choice counts at once
    }
    // The state was written before this step, so a new choice stays in effect even when its
    // directory cannot be entered.
    enterChosenToolDirectory(path); // a failure ends the handler; the field is not rewritten
    field->setText(pathToQt(path));
}

void TForm2::btnPathClick()
{
    choosePath(pathDialog, TForm1::Tool::Interpreter, main_->state().InterpreterPath, Edit1);
}

void TForm2::btnMakeexeClick()
{
    choosePath(ExeDialog, TForm1::Tool::Binder, main_->state().BinderPath, Edit2);
}

void TForm2::btnBinderClick()
{
    choosePath(ExeDialog, TForm1::Tool::VexaBinder, main_->state().VexaBinderPath, Edit3);
}

// The rule looks at the paths in the state, not at the fields. With a named document but no
// interpreter set, typing "/opt/basic" leaves the path empty: Run's rule fails, Make's fails with
// it, and the notice reports the field.
void TForm2::btnBackClick()
{
    // The main window's rule, each command with the paths as they are before its own
    // field is taken over: Make sees the interpreter's field already taken.
    if (main_->enableToolCommandByRule(TForm1::ToolCommandKind::Run))
        main_->setToolPath(TForm1::Tool::Interpreter, pathFromQt(Edit1->text()));
    // The order matters: with both paths set and a named document, an emptied interpreter field is
    // taken first, which makes this rule fail and leaves the binder's path as it was.
    if (main_->enableToolCommandByRule(TForm1::ToolCommandKind::Make))
        main_->setToolPath(TForm1::Tool::Binder, pathFromQt(Edit2->text()));
    // A path typed into a field that the rule did not take is said before the window
    // closes: the user must not believe that it counts.
    const std::string untaken = untakenPathsNotice();
    if (!untaken.empty())
        showInformation(this, untaken);
    close();
}

std::string TForm2::untakenPathsNotice() const
{
    // Called after the rule: a field whose text differs from its tool's path was not taken.
    const EditorState& state = main_->state();
    std::string notice;
    const auto untaken = [&](const QLineEdit* field, const std::string& path, const std::string& tool, bool known,
                             const std::string& needed) {
        // An empty field is not reported, even when its tool still has a path.
        if (field->text().isEmpty() || pathFromQt(field->text()) == path)
            return;
        if (!notice.empty())
            notice += "\n";
        notice += "The " + tool + " path typed here was not taken: a typed path counts only ";
        // When the paths the rule needs are set and it still refused, the document's name is the
        // one condition left, so the advice is to save; otherwise it names the tools to choose
        // first.
        notice += known ? "while the document has a name. Save the document first, or choose the " + tool +
                              " with the \"...\" button beside its field."
                        : "once " + needed + " chosen with the \"...\" button.";
    };
    untaken(Edit1, state.InterpreterPath, "interpreter", !state.InterpreterPath.empty(), "the interpreter has been");
    // The binder's rule includes the interpreter's, so both paths must be set before a missing
    // document name can be the reason.
    untaken(Edit2, state.BinderPath, "binder", !state.BinderPath.empty() && !state.InterpreterPath.empty(),
            "the interpreter and the binder have been");
    // The second binder's field is never taken over.
    if (!Edit3->text().isEmpty() && pathFromQt(Edit3->text()) != state.VexaBinderPath) {
        if (!notice.empty())
            notice += "\n";
        notice += "The second binder path typed here was not taken: only a second binder chosen with the \"...\" "
                  "button beside its field counts.";
    }
    return notice;
}

void TForm2::resizeEvent(QResizeEvent*)
{
    runCommand(this, [this] { FormResize(); });
}

void TForm2::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Edit1->setFocus(); // the window opens with the first field focused
}
