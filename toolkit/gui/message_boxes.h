// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

class QWidget;

// A message text as Qt's labels show it: CR LF and a lone CR become line breaks.
// The boxes below also shorten, in the middle, a word too wide for the screen.
QString displayText(std::string_view text);

// The plain information box: the program's title as caption, the text, one OK button.
void showInformation(QWidget* parent, std::string_view text);

enum class QuestionAnswer { Yes, No, Cancel };

// A warning question with buttons of the program's own captions for Yes and No and a
// plain Cancel; closing the box counts as Cancel.
QuestionAnswer askQuestion(QWidget* parent, std::string_view caption, std::string_view text,
                           std::string_view yesCaption, std::string_view noCaption);

// A warning box with Yes and No; closing the box counts as No.
bool askYesNo(QWidget* parent, std::string_view text);

// A question box with Yes (the default button) and No, under the program's title;
// closing the box counts as No.
bool askToRecover(QWidget* parent, std::string_view text);

enum class ErrorBoxAnswer { Ok, Abort };

// The error box for a failure that a command did not handle: OK or Abort.
ErrorBoxAnswer showErrorBox(QWidget* parent, std::string_view message);
