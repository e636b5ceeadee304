// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/source_editor.h"

#include <QDialog>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class SpokenNotice;
class TextReplacer;
struct ReplaceQuery;

// Edit > Replace: what to find and what to put in its place, with match case, whole word
// and regular expression. Replace puts it in place of the match that is selected (and
// selects the next one, round the text); Replace All replaces every match in the
// selection when In selection is ticked, else in the whole text, as one edit that one
// Undo takes back, and says how many.
//
// A search over a large text runs on a thread of its own while the box goes on, the text
// held still meanwhile: the box says how far it got, and Escape or its Stop button stops
// it, with the text as it was. A small text is searched at once.
class ReplaceDialog : public QDialog {
    Q_OBJECT

public:
    ReplaceDialog(SourceEditor* editor, QWidget* parent = nullptr);
    // A search still going is stopped first.
    ~ReplaceDialog() override;

    // What the box keeps from one showing to the next while the program runs: the
    // replacement and the options (what to find is offered anew each time).
    struct Kept {
        QString replacement;
        bool matchCase = false;
        bool wholeWord = false;
        bool expression = false;
    };
    // Shows the box, offering `find` and what was kept, until it is closed.
    void ask(const std::string& find, const Kept& kept);
    // What was looked for last.
    std::string lastFind() const;
    // The replacement and the options as the box was left.
    Kept kept() const;

    // Texts larger than this are searched in the background.
    static constexpr long AtOnce = 4 << 20;

public slots:
    // While a search runs: stops it (the box stays). Else closes the box.
    void reject() override;

private:
    ReplaceQuery query() const;
    void replaceOne();
    void replaceAll();
    // Selects the next match from the caret, round the text; says what it found.
    void selectNext(bool replaced);
    // Runs `work` on the text (on a thread of its own for a large text), then `then`
    // here, told whether the search was stopped.
    void search(std::function<void(std::string_view text)> work, std::function<void(bool stopped)> then);
    void searchEnded();
    void showSearching(bool searching);

    SourceEditor* editor_;
    QLineEdit* find_;
    QLineEdit* replacement_;
    QCheckBox* matchCase_;
    QCheckBox* wholeWord_;
    QCheckBox* expression_;
    QCheckBox* inSelection_;
    SpokenNotice* result_;
    QPushButton* replaceButton_;
    QPushButton* allButton_;
    QPushButton* closeButton_;

    // The search under way in the background.
    std::unique_ptr<TextReplacer> replacer_;
    std::unique_ptr<SourceEditor::FrozenText> frozen_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<std::size_t> done_{0};
    std::size_t total_ = 0;
    std::function<void(bool stopped)> then_;
    QTimer* progress_ = nullptr;
};
