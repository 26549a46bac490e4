// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/linetool.h"

#include <QPainter>

// Joins the two points with the pen paint() has set.
void LineTool::paintShape(QPainter& painter, QPoint start, QPoint end) const {
    painter.drawLine(start, end);
}
