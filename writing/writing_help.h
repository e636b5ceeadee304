// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <string>

class EditorBuffer;
class QAction;
class QWidget;
class SpokenNotice;

// The window's side of writing with the editor's help: what folding and completion say
// goes beside the status line for screen readers; Edit > Indent Blocks lays the program
// out by its blocks; Options > Complete Words as You Type switches the list that opens by
// itself, remembered between starts in a file beside the last-document file.
class WritingHelp : public QObject {
    Q_OBJECT

public:
    WritingHelp(QWidget* window, EditorBuffer* document, SpokenNotice* notice, QObject* parent = nullptr);

    // Edit > Indent Blocks.
    void indentBlocks();

    // The Options item that switches completion as one types; it shows the choice read at
    // start and saves each change.
    void setCompleteAsYouTypeAction(QAction* action);
    // Reads the choice from the configuration directory (ending in '/').
    void readOptions(const std::string& configDirectory);

private:
    void setCompleteAsYouType(bool on);

    QWidget* window_;
    EditorBuffer* document_;
    SpokenNotice* notice_;
    QAction* completeAsYouType_ = nullptr;
    std::string configDirectory_;
};

// The file of these options, in the configuration directory, and what it holds: a line
// "complete-as-you-type=yes" or "=no". A file that says neither leaves the default (yes).
inline constexpr const char* WritingOptionsFileName = "writing.conf";
bool completeAsYouTypeIn(const std::string& fileBytes);
std::string writingOptionsBytes(bool completeAsYouType);
