// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

// The settings a mark is drawn with, taken when the mark starts.
struct DrawStyle {
    QColor lineColor = QColor(255, 0, 0);
    int lineWidth = 1;
    QColor textColor = QColor(255, 255, 0);
    QColor textBackground = QColor(58, 110, 165);
    int fontSize = 12; // points
};
