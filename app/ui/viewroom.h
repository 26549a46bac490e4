// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QWidget>
#include <algorithm>

// The room the window's layout gives the picture's view, frame included. A larger picture
// scrolls inside it; the view never grows over the panels beside and below it.
inline constexpr QSize viewRoom(806, 486);

// Sizes the view's scroller, frame included, to a view of this size (the picture at its zoom):
// the one place that does.
inline void fitViewTo(QWidget* scroller, QSize view) {
    constexpr int frame = 4;
    scroller->setFixedSize(std::min(view.width() + frame, viewRoom.width()),
                           std::min(view.height() + frame, viewRoom.height()));
}
