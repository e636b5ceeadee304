// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/gui/place_secondary_window.h"

#include "toolkit/gui/room_for_text.h"
#include "toolkit/window_placement.h"

#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <cmath>

void PlaceSecondaryWindow(QWidget* window, int width, int height)
{
    // The design size at the design font; larger, evenly, where a text needs more room.
    scaleControls(window, 1.0);
    const double factor = textRoomFactor(window);
    scaleControls(window, factor);
    window->setFixedHeight(static_cast<int>(std::lround(height * factor)));
    window->setFixedWidth(static_cast<int>(std::lround(width * factor)));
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
    // A window's position is its frame's. Once shown its frame is known; before, the
    // platform may already know its margins, and where it does not, the title bar is
    // reckoned from the style.
    QMargins frame;
    if (window->isVisible())
        frame = QMargins(window->geometry().x() - window->frameGeometry().x(),
                         window->geometry().y() - window->frameGeometry().y(),
                         window->frameGeometry().right() - window->geometry().right(),
                         window->frameGeometry().bottom() - window->geometry().bottom());
    else if (const QWindow* handle = window->windowHandle())
        frame = handle->frameMargins();
    if (frame.top() == 0 && !window->isVisible())
        frame.setTop(window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    const WindowRect outer{window->x(), window->y(), window->width() + frame.left() + frame.right(),
                           window->height() + frame.top() + frame.bottom()};
    const WindowRect fitted = fitIntoArea(outer, {free.x(), free.y(), free.width(), free.height()});
    if (fitted == outer)
        return;
    const QSize size(static_cast<int>(fitted.width) - frame.left() - frame.right(),
                     static_cast<int>(fitted.height) - frame.top() - frame.bottom());
    if (size != window->size()) {
        if (window->minimumSize() == window->maximumSize())
            window->setFixedSize(size);
        else
            window->resize(size);
    }
    window->move(static_cast<int>(fitted.left), static_cast<int>(fitted.top));
}
