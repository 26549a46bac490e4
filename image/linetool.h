// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

// A straight line, reshaped by dragging either of its two ends.
class LineTool : public ClonableTool<LineTool, TwoPointTool> {
protected:
    void paintShape(QPainter& painter, QPoint start, QPoint end) const override;
};
