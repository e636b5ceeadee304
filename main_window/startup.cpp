// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's start-up handler and the rules it shares with the document commands.
#include "main_window/unit1.h"

#include "colouring/colour_file.h"
#include "editor/output_pane.h"
#include "editor/source_editor.h"
#include "main_window/colour_files.h"
#include "main_window/resource_strings.h"
#include "toolkit/application_names.h"
#include "toolkit/failure.h"
#include "toolkit/file_bytes.h"
#include "toolkit/folders.h"
#include "toolkit/message_boxes.h"
#include "tools/tool_files.h"

#include <QAction>
#include <QToolButton>

// Prepares the main window for use: takes the editor's colours as the starting scheme, makes the
// program's directory current, reads keywords, finds the tools, opens a document and applies a
// colour file. The steps share State, and their order matters: tool commands are enabled from the
// paths and document name that earlier steps leave there, and colours go from the editor into
// State.ColorScheme and back only after a colour file was read.
void TForm1::FormCreate()
{
    // The design colours, before any colour file can replace them.
    State.ColorScheme.BackgroundColor = SynMemo1->backgroundColorValue();
    State.ColorScheme.KeywordColor = SynMemo1->tokenColorValue(TokenKind::Keyword);
    State.ColorScheme.CommentColor = SynMemo1->tokenColorValue(TokenKind::Comment);
    State.ColorScheme.NumberColor = SynMemo1->tokenColorValue(TokenKind::Number);
    State.ColorScheme.StringColor = SynMemo1->tokenColorValue(TokenKind::String);
    State.ColorScheme.TextColor = SynMemo1->textColorValue();

    State.VexaBinderFound = false;
    State.InterpreterFound = false;
    State.BinderPath.clear();
    State.InterpreterPath.clear();
    State.CurrentFile.clear();

    UpdateStatusLine();

    State.WorkingDir = directoryPart(environment_.programPath);
    State.HomeDir = homeDirectory();
    // The keyword and colour files are named without a directory, so this has to come before
    // either is looked for.
    setCurrentDirectory(State.WorkingDir);

    Memo1->clearText();

    // A keyword file that exists but cannot be read throws here and ends start-up.
    if (isExistingFile("keywords.txt"))
        Keywords = KeywordList::fromFileBytes(readFileBytes("keywords.txt"));
    else
        showInformation(this, "Keywords.txt not found!");

    DiscoverTools();

    State.ConfigDir = configDirectory(ApplicationTitle);
    ReadLastDocumentFile();

    // Work recovered from an editor that ended without saving it is not replaced by
    // the documents named for start-up.
    if (!offerRecoveredWork()) {
        if (!State.CurrentFile.empty())
            loadStartupDocument();

        // Only the first argument counts; being loaded last, it takes the place of a document
        // loaded just above.
        if (!environment_.arguments.empty()) {
            State.CurrentFile = environment_.arguments.front();
            loadStartupDocument();
        }
    }

    // Needs the tool paths and the document name, so it follows both discovery and loading.
    EnableToolCommands();

    loadStartupColours();
}

void TForm1::loadStartupColours()
{
    // The current directory is still the program's own here.
    if (!isExistingFile(std::string(ColorFileName)))
        return;
    // Fills State.ColorScheme in place; the editor is recoloured only when the read succeeds.
    if (ReadColorFile(std::string(ColorFileName), State.ColorScheme))
        ApplyColorScheme();
    else
        showInformation(this, sloadcolorerror);
}

void TForm1::ApplyColorScheme()
{
    const ::ColorScheme& scheme = State.ColorScheme;
    SynMemo1->setBackgroundColorValue(scheme.BackgroundColor);
    SynMemo1->setTokenColorValue(TokenKind::Keyword, scheme.KeywordColor);
    SynMemo1->setTokenColorValue(TokenKind::Comment, scheme.CommentColor);
    SynMemo1->setTokenColorValue(TokenKind::Number, scheme.NumberColor);
    SynMemo1->setTokenColorValue(TokenKind::String, scheme.StringColor);
    SynMemo1->setTextColorValue(scheme.TextColor);
}

void TForm1::loadStartupDocument()
{
    // A Failure stops here, so an unreadable document does not end start-up as an unreadable
    // keyword file does.
    try {
        const SourceEditor::LoadedFile loaded = SynMemo1->loadFile(State.CurrentFile);
        onDisk_ = DiskState{State.CurrentFile, loaded.identity, loaded.checksum};
    } catch (const Failure&) {
        // The message needs the name, so it is built before the name is cleared.
        showInformation(this, "Error reading file: " + State.CurrentFile);
        State.CurrentFile.clear();
        onDisk_.reset();
    }
}

void TForm1::DiscoverTools()
{
    // The path and found members are references into State, so filling in a table row updates the
    // window's state directly.
    struct Tool {
        std::string_view fileName;
        std::string& path;
        bool& found;
    };
    const Tool tools[] = {
        {InterpreterFileName, State.InterpreterPath, State.InterpreterFound},
        {VexaBinderFileName, State.VexaBinderPath, State.VexaBinderFound},
        {BinderFileName, State.BinderPath, State.BinderFound},
    };
    for (const Tool& tool : tools) {
        const std::string name = findToolFile(State.WorkingDir, tool.fileName);
        // A tool that is not found keeps its path and flag as they were.
        if (name.empty())
            continue;
        // No separator is added, so WorkingDir has to end with one.
        tool.path = State.WorkingDir + name;
        tool.found = true;
    }
}

void TForm1::EnableToolCommands()
{
    if (!State.InterpreterPath.empty() && !State.CurrentFile.empty())
        setToolCommandEnabled(ToolCommandKind::Run, true);
    // Make needs the interpreter as well as the binder: with only a binder found, neither command
    // is enabled.
    if (!State.BinderPath.empty() && !State.CurrentFile.empty() && !State.InterpreterPath.empty())
        setToolCommandEnabled(ToolCommandKind::Make, true);
}

void TForm1::setToolCommandEnabled(ToolCommandKind command, bool enabled)
{
    const bool run = command == ToolCommandKind::Run;
    (run ? speedRunApp : speedCompile)->setEnabled(enabled);
    (run ? menuRunApp : menuCompile)->setEnabled(enabled);
}
