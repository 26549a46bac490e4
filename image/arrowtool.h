// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

#include <algorithm>

// A line from the press point with a filled head at the release point.
class ArrowTool : public ClonableTool<ArrowTool, TwoPointTool> {
public:
    // The head's length along the line; it grows with the pen so a thick arrow still has a head.
    static int headLength(int lineWidth) { return 10 + 4 * std::max(1, lineWidth); }

protected:
    void paintShape(QPainter& painter, QPoint start, QPoint end) const override;
    QRect shapeBox(QPoint start, QPoint end) const override;
};
