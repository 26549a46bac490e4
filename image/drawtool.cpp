// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/drawtool.h"

#include <QPainter>

QPen linePen(const DrawStyle& style) {
    return QPen(style.lineColor, std::max(1, style.lineWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void TwoPointTool::press(QPoint at, const DrawStyle& style) {
    m_style = style;
    m_start = m_end = at;
    m_active = true;
}

void TwoPointTool::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(linePen(m_style));
    painter.setBrush(Qt::NoBrush);
    paintShape(painter, m_start, m_end);
    painter.restore();
}

QRect TwoPointTool::bounds() const {
    const int pad = m_style.lineWidth / 2 + 2;
    return shapeBox(m_start, m_end).adjusted(-pad, -pad, pad, pad);
}
