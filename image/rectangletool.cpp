// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/rectangletool.h"

#include <QPainter>

void RectangleTool::paintShape(QPainter& painter, QPoint start, QPoint end) const {
    QPen pen = painter.pen();
    pen.setJoinStyle(Qt::MiterJoin); // a box has square corners
    painter.setPen(pen);
    const QRect box = QRect(start, end).normalized();
    // A stroked QRect covers one pixel more than its size: the outline runs through both corners.
    painter.drawRect(QRect(box.topLeft(), box.size() - QSize(1, 1)));
}
