// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QWidget>

// The view (its scroller, frame included) fills the room the window's layout gives it: a
// smaller view sits in its middle, a larger one scrolls. However small the window is made, the
// smallest instrument screen (320 x 240) at 1:1 stays whole.
inline constexpr QSize minimumViewRoom(324, 244);
inline constexpr int viewFrame = 4; // both sides of the scroller's 2-pixel frame

// Sizes the view's scroller to a view of this size (the picture at its zoom): the one place that
// does.
inline void fitViewTo(QWidget* scroller, QSize view) {
    scroller->setMinimumSize((view + QSize(viewFrame, viewFrame)).boundedTo(minimumViewRoom));
}

// The room a view fits into, "fit to window": the scroller inside its frame, without scroll
// bars, which a view that fits does not need.
inline QSize viewRoomOf(const QWidget* scroller) {
    return scroller->size() - QSize(viewFrame, viewFrame);
}
