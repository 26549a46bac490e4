// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QWidget>

// The view (its scroller, frame included) fills the room the window's layout gives it: a
// smaller picture sits in its middle, a larger one scrolls. However small the window is made,
// the smallest instrument screen (320 x 240) stays whole.
inline constexpr QSize minimumViewRoom(324, 244);

// Sizes the view to a picture of this size: the one place that does.
inline void fitViewTo(QWidget* scroller, QSize picture) {
    constexpr int frame = 4;
    scroller->setMinimumSize((picture + QSize(frame, frame)).boundedTo(minimumViewRoom));
}
