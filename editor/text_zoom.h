// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <vector>

class QsciScintilla;

// The size of the text in the source editor and the output pane, for the session: a
// number of points added to every size of the views' fonts (or taken from them), as
// Scintilla zooms, within the range Scintilla itself keeps to. The views keep their
// fonts; the wheel never zooms them.
class TextZoom : public QObject {
    Q_OBJECT

public:
    static constexpr int Smallest = -10;
    static constexpr int Largest = 20;

    TextZoom(std::vector<QsciScintilla*> views, QObject* parent = nullptr);

    // A point larger or smaller, or back to the fonts' own size: whether it changed.
    bool zoomIn();
    bool zoomOut();
    bool reset();
    int level() const { return level_; }
    // The size as a screen reader is told it: "Text 2 points larger.", "Text at its
    // normal size.", with "(the largest)" or "(the smallest)" at the ends.
    QString described() const;

private:
    bool apply(int level);

    std::vector<QsciScintilla*> views_;
    int level_ = 0;
};
