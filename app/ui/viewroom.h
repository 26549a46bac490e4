// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QWidget>
#include <algorithm>

// The room the window's layout gives the picture's view, frame included. A larger picture
// scrolls inside it; the view never grows over the panels beside and below it.
inline constexpr QSize viewRoom(806, 486);

// Sizes the view (its scroller, frame included) to a picture of this size: the one place that
// does.
inline void fitViewTo(QWidget* scroller, QSize picture) {
    constexpr int frame = 4;
    scroller->setFixedSize(std::min(picture.width() + frame, viewRoom.width()),
                           std::min(picture.height() + frame, viewRoom.height()));
}
