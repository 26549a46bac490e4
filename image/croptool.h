// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

// The rectangle the picture is cut to, with the press and release points at opposite corners.
// It is shown while dragged and never kept as a mark.
class CropTool : public ClonableTool<CropTool, TwoPointTool> {
public:
    bool makesMark() const override { return false; }
    // The pixels kept: the box with both corners inside it.
    QRect area() const { return QRect(start(), end()).normalized(); }

protected:
    void paintShape(QPainter& painter, QPoint start, QPoint end) const override;
};
