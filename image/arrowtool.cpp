// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/arrowtool.h"

#include <QPainter>
#include <QPolygonF>
#include <cmath>

// Paints an arrow as a shaft plus a filled triangle at the release point, and computes a bounding
// box from the same head length, so both follow the pen width.
void ArrowTool::paintShape(QPainter& painter, QPoint start, QPoint end) const {
    const QPointF tip(end);
    const QPointF along = tip - QPointF(start);
    const double length = std::hypot(along.x(), along.y());
    // Integer points this close coincide, so there is no direction and dividing by the length
    // would fail.
    if (length < 1) {
        painter.drawPoint(start);
        return;
    }
    const double head = headLength(style().lineWidth);
    const QPointF unit = along / length;
    // Perpendicular half-width of the base: pen width 1 gives a head of 14 and 4.9 to each side.
    const QPointF across = QPointF(-unit.y(), unit.x()) * (head * 0.35);
    const QPointF base = tip - unit * head;
    // The shaft stops inside the head, so its round cap never pokes out past the point.
    painter.drawLine(QPointF(start), tip - unit * (head / 2));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(style().lineColor);
    painter.drawPolygon(QPolygonF({tip, base + across, base - across}));
    painter.restore();
}

QRect ArrowTool::shapeBox(QPoint start, QPoint end) const {
    // Pen width 1 gives 9, more than the base's 4.9 sideways spread, which a horizontal or
    // vertical arrow's own rectangle would miss.
    const int reach = headLength(style().lineWidth) / 2 + 2;
    return QRect(start, end).normalized().united(QRect(end, end).adjusted(-reach, -reach, reach, reach));
}
