// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/place_secondary_window.h"

#include "toolkit/window_placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>

// Sizes a secondary window, puts its corner on its parent's centre and then brings it back into
// the free part of its screen. The arithmetic is left to secondaryWindowOrigin() and
// fitIntoArea(); the code here reads the geometry from Qt and applies the result. Without a parent
// only the size is set.
void PlaceSecondaryWindow(QWidget* window, int width, int height)
{
    window->setFixedHeight(height);
    window->setFixedWidth(width);
    const QWidget* main = window->parentWidget();
    if (!main)
        return;
    const WindowOrigin origin = secondaryWindowOrigin(main->x(), main->y(), main->width(), main->height());
    window->move(static_cast<int>(origin.left), static_cast<int>(origin.top));
    keepOnScreen(window);
}

void keepOnScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect free = screen->availableGeometry();
    // A window's position is its frame's; before it is first shown its frame is not
    // known, so the title bar is reckoned from the style.
    const int titleBar = window->isVisible() ? window->frameGeometry().height() - window->height()
                                             : window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const WindowRect outer{window->x(), window->y(), window->width(), window->height() + titleBar};
    const WindowRect fitted = fitIntoArea(outer, {free.x(), free.y(), free.width(), free.height()});
    if (fitted == outer)
        return;
    // The title bar was counted in the outer height and comes off again: 720 high with a bar of 30
    // is 750 outside; in a free height of 700 it becomes 670.
    const QSize size(static_cast<int>(fitted.width), static_cast<int>(fitted.height) - titleBar);
    if (size != window->size()) {
        // Equal limits mean a fixed size, which resize() could not go past, so the limits
        // themselves are moved.
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(size);
        else
            window->resize(size);
    }
    window->move(static_cast<int>(fitted.left), static_cast<int>(fitted.top));
}
