/*
 * Draws the line with the pen the base class has set.
 */
#include "image/linetool.h"

#include <QPainter>

void LineTool::paintShape(QPainter& painter, QPoint start, QPoint end) const {
    painter.drawLine(start, end);
}
