// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/room_for_text.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Measures how far a window laid out by hand must grow for its texts, and scales its controls by
// such a factor. Each control carries its design rectangle in the dynamic property named here,
// stored by the first scaling. Later scalings start from that rectangle, not from the current
// size, so scaling by 1.5 twice gives 1.5 and not 2.25. Measuring changes nothing in the window,
// and takes a control's current geometry where no design is stored yet.
const char* const DesignGeometry = "designGeometry";

// Room around a button's text that its frame takes, and around a field's line.
constexpr int ButtonPadding = 12;
constexpr int FieldPadding = 6;
// Ends the search for a text that would not fit at any reasonable size.
constexpr double LargestFactor = 4.0;
constexpr double Step = 0.02;

// The controls of a window: its descendants that are no windows of their own.
QList<QWidget*> controlsOf(const QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isWindow())
            continue;
        bool inside = true;
        // A control inside a child dialog is also found as a descendant; any window between it and
        // this one rules it out.
        for (const QWidget* up = child->parentWidget(); up && up != window; up = up->parentWidget())
            inside = inside && !up->isWindow();
        if (inside)
            controls.append(child);
    }
    return controls;
}

QRect designOf(const QWidget* control)
{
    const QVariant design = control->property(DesignGeometry);
    return design.isValid() ? design.toRect() : control->geometry();
}

// Whether a control's text shows whole in its design size grown by `factor`.
bool fits(const QWidget* control, double factor)
{
    const QRect design = designOf(control);
    // Rounded down, while scaleControls rounds to the nearest: a width of 85 at 1.02 is tested as
    // 86 and set as 87, so the test never assumes more room than is given.
    const int width = static_cast<int>(std::floor(design.width() * factor));
    const int height = static_cast<int>(std::floor(design.height() * factor));
    const QFontMetrics metrics = control->fontMetrics();
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        if (label->text().isEmpty())
            return true;
        const int margins = 2 * (label->margin() + label->frameWidth()) + std::max(0, label->indent());
        // The huge height leaves the wrapped text unbounded, so that all its lines are counted.
        const QRect needed = metrics.boundingRect(QRect(0, 0, std::max(1, width - margins), 1 << 20),
                                                  int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0),
                                                  label->text());
        // Lines a line spacing apart; the last needs only its own height.
        const int lines = std::max(1, (needed.height() + metrics.lineSpacing() / 2) / metrics.lineSpacing());
        const int textHeight = (lines - 1) * metrics.lineSpacing() + metrics.height();
        return needed.width() <= width - margins && textHeight <= height - margins;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        if (button->text().isEmpty())
            return true;
        const int iconWidth = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return metrics.horizontalAdvance(button->text()) + iconWidth + ButtonPadding <= width &&
               metrics.height() + FieldPadding <= height;
    }
    // Only the height counts, since a field scrolls a text that is too long for it.
    if (qobject_cast<const QLineEdit*>(control))
        return metrics.height() + FieldPadding <= height;
    return true;
}

} // namespace

double textRoomFactor(const QWidget* window)
{
    double factor = 1.0;
    // The factor carries over from control to control and only rises, so the neediest control
    // decides it for the whole window.
    for (const QWidget* control : controlsOf(window))
        while (factor < LargestFactor && !fits(control, factor))
            factor += Step;
    return factor;
}

void scaleControls(QWidget* window, double factor)
{
    for (QWidget* control : controlsOf(window)) {
        // Stored once only; storing it again after a scaling would make the grown size the design.
        if (!control->property(DesignGeometry).isValid())
            control->setProperty(DesignGeometry, control->geometry());
        const QRect design = designOf(control);
        const QRect scaled(static_cast<int>(std::lround(design.x() * factor)), static_cast<int>(std::lround(design.y() * factor)),
                           static_cast<int>(std::lround(design.width() * factor)),
                           static_cast<int>(std::lround(design.height() * factor)));
        if (control->geometry() != scaled)
            control->setGeometry(scaled);
    }
}
