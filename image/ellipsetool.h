// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

// The ellipse is centred on the press point and the pointer sits outside it, at twice the
// distance of the box corner: dragging sizes the shape from its middle. Halves round to even.
QRect dragEllipseBox(QPoint centre, QPoint pointer);

// Drawn from its centre; once a corner is dragged, the ellipse spans the box between corners.
class EllipseTool : public ClonableTool<EllipseTool, TwoPointTool> {
public:
    void press(QPoint at, const DrawStyle& style) override;

protected:
    void paintShape(QPainter& painter, QPoint start, QPoint end) const override;
    QRect shapeBox(QPoint start, QPoint end) const override;
    bool cornerHandles() const override { return true; }
    void spanCorners(QPoint fixed, QPoint moved) override;

private:
    bool m_fromCentre = true;
};
