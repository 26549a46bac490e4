// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

// The outline of the box with the press and release points at opposite corners.
class RectangleTool : public ClonableTool<RectangleTool, TwoPointTool> {
protected:
    void paintShape(QPainter& painter, QPoint start, QPoint end) const override;
    bool cornerHandles() const override { return true; }
};
