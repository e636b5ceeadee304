// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/place_secondary_window.h"

#include "toolkit/window_placement.h"

#include <QWidget>

void PlaceSecondaryWindow(QWidget* window, int width, int height)
{
    window->setFixedHeight(height);
    window->setFixedWidth(width);
    const QWidget* main = window->parentWidget();
    if (!main)
        return;
    const WindowOrigin origin = secondaryWindowOrigin(main->x(), main->y(), main->width(), main->height());
    window->move(static_cast<int>(origin.left), static_cast<int>(origin.top));
}
