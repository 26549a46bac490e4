#pragma once

#include <QRect>

struct EllipseBox {
    int x1, y1, x2, y2;
    bool operator==(const EllipseBox& o) const {
        return x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
    }
};

// The ellipse is centred on the anchor and the pointer sits outside it, at twice the distance
// of the box corner: dragging sizes the shape from its middle. Halves round to even.
EllipseBox DragEllipseBox(int AX, int AY, int X, int Y);
