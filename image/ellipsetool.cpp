// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/ellipsetool.h"

#include <QPainter>
#include <cmath>

namespace {
int roundHalfEven(double v) {
    return int(std::nearbyint(v)); // the default rounding mode sends halves to even
}
} // namespace

// The box reaches half the pointer's distance to each side: centre 10 and pointer 15 give 7.5 and
// 12.5, which round to 8 and 12.
QRect dragEllipseBox(QPoint centre, QPoint pointer) {
    const double dx = double(pointer.x()) - centre.x(), dy = double(pointer.y()) - centre.y();
    const QPoint a(roundHalfEven(centre.x() - dx * 0.5), roundHalfEven(centre.y() - dy * 0.5));
    const QPoint b(roundHalfEven(centre.x() + dx * 0.5), roundHalfEven(centre.y() + dy * 0.5));
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

void EllipseTool::press(QPoint at, const DrawStyle& style) {
    // A new press grows from the centre again, even if a corner of this object was dragged before.
    m_fromCentre = true;
    TwoPointTool::press(at, style);
}

void EllipseTool::paintShape(QPainter& painter, QPoint start, QPoint end) const {
    painter.drawEllipse(shapeBox(start, end));
}

QRect EllipseTool::shapeBox(QPoint start, QPoint end) const {
    return m_fromCentre ? dragEllipseBox(start, end) : QRect(start, end).normalized();
}

void EllipseTool::spanCorners(QPoint fixed, QPoint moved) {
    // From here the stored points are opposite corners. Left set, the flag would make shapeBox()
    // take the first as the centre and shift the ellipse.
    m_fromCentre = false;
    TwoPointTool::spanCorners(fixed, moved);
}
