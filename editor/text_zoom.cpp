// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/text_zoom.h"

#include <Qsci/qsciscintilla.h>

#include <algorithm>
#include <cstdlib>

// Keeps one zoom level for a group of Scintilla views. Each public step goes through apply(),
// which clamps the level, stores it and sends it to every view, while described() puts the stored
// level into words.
TextZoom::TextZoom(std::vector<QsciScintilla*> views, QObject* parent) : QObject(parent), views_(std::move(views)) {}

bool TextZoom::zoomIn()
{
    return apply(level_ + 1);
}

bool TextZoom::zoomOut()
{
    return apply(level_ - 1);
}

bool TextZoom::reset()
{
    return apply(0);
}

bool TextZoom::apply(int level)
{
    // Clamping comes before the comparison: at 20, zoomIn() asks for 21, gets 20 and returns false
    // without a message to the views.
    level = std::clamp(level, Smallest, Largest);
    if (level == level_)
        return false;
    level_ = level;
    for (QsciScintilla* view : views_)
        view->SendScintilla(QsciScintillaBase::SCI_SETZOOM, level_);
    return true;
}

QString TextZoom::described() const
{
    if (level_ == 0)
        return QStringLiteral("Text at its normal size.");
    const int points = std::abs(level_);
    return QStringLiteral("Text %1 %2 %3%4.")
        .arg(points)
        .arg(points == 1 ? QStringLiteral("point") : QStringLiteral("points"))
        .arg(level_ > 0 ? QStringLiteral("larger") : QStringLiteral("smaller"))
        .arg(level_ == Largest ? QStringLiteral(" (the largest)") : level_ == Smallest ? QStringLiteral(" (the smallest)") : QString());
}
