// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/croptool.h"

#include <QPainter>

void CropTool::paintShape(QPainter& painter, QPoint start, QPoint end) const {
    // Black and white dashes show on any screen, whatever the line colour.
    const QRect box = QRect(start, end).normalized();
    const QRect outline(box.topLeft(), box.size() - QSize(1, 1));
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(outline);
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(outline);
}
