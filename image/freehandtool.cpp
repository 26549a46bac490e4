// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/freehandtool.h"

#include <QPainter>

void FreehandTool::press(QPoint at, const DrawStyle& style) {
    m_style = style;
    m_points = QPolygon({at});
}

void FreehandTool::move(QPoint to) {
    if (!m_points.isEmpty() && m_points.last() != to)
        m_points.append(to);
}

void FreehandTool::paint(QPainter& painter) const {
    if (m_points.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(linePen(m_style));
    if (m_points.size() == 1)
        painter.drawPoint(m_points.first());
    else
        painter.drawPolyline(m_points);
    painter.restore();
}

QRect FreehandTool::bounds() const {
    const int pad = m_style.lineWidth / 2 + 2;
    return m_points.boundingRect().adjusted(-pad, -pad, pad, pad);
}
