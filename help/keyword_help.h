// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "colouring/keyword_reference.h"

#include <QDialog>
#include <QString>

#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QPushButton;
class QTextBrowser;
class SpokenNotice;

// F1: a keyword explained, in a window of its own beside the main window, which it never
// blocks (shown, never run modally; the main window takes the keys back when it closes). The interpreter's own installed manual shows the word's section where it has
// one (yabasic's HTML manual); otherwise the editor's short reference of the words of
// keywords.txt gives its syntax and a sentence; a word that neither documents is told.
// Links within the manual lead to the sections they name; Back and Forward go along what
// was shown, and Find looks for a text in it. A screen reader reads the text by lines,
// words and characters, as it reads any text view.
class KeywordHelp : public QDialog {
    Q_OBJECT

public:
    explicit KeywordHelp(QWidget* parent = nullptr);

    // The manual of the interpreter in use: its name, its HTML and the anchor of each
    // keyword's section (none: empty).
    void setManual(const QString& interpreter, std::string html, std::map<std::string, std::string> sections);
    // The editor's own reference.
    void setReference(KeywordReference reference) { reference_ = std::move(reference); }

    // Shows the help of a word (in any case; empty: how to ask for one) and brings the
    // window up.
    void showWord(const std::string& word);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Page {
        QString title;
        QString html;
    };
    // The page of a word, or of a manual's section.
    Page pageOfWord(const std::string& word) const;
    Page pageOfSection(const std::string& anchor) const;
    void go(Page page);
    void showAt(std::size_t index);
    void followLink(const QUrl& link);
    void find(bool backwards);

    QTextBrowser* text_;
    QPushButton* back_;
    QPushButton* forward_;
    QLineEdit* find_;
    SpokenNotice* found_;
    QString interpreter_;
    std::string manual_;
    std::map<std::string, std::string> sections_;
    KeywordReference reference_;
    std::vector<Page> pages_; // what was shown, in order
    std::size_t at_ = 0;      // the page shown
};
