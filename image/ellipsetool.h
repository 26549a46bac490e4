// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

// The ellipse is centred on the press point and the pointer sits outside it, at twice the
// distance of the box corner: dragging sizes the shape from its middle. Halves round to even.
QRect dragEllipseBox(QPoint centre, QPoint pointer);

class EllipseTool : public TwoPointTool {
protected:
    void paintShape(QPainter& painter, QPoint start, QPoint end) const override;
    QRect shapeBox(QPoint start, QPoint end) const override { return dragEllipseBox(start, end); }
};
