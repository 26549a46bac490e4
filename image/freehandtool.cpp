// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/freehandtool.h"

#include <QPainter>

// Collects the pointer's path as points and paints them with the pen from strokePen(), which the
// highlighter overrides with a wide translucent one. An empty list means no stroke is under way.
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
    painter.setPen(strokePen());
    if (m_points.size() == 1)
        painter.drawPoint(m_points.first());
    else
        painter.drawPolyline(m_points);
    painter.restore();
}

QRect FreehandTool::bounds() const {
    // The width comes from the pen, as the highlighter's exceeds the style's: line width 1 gives
    // 12, so the pad is 8.
    const int pad = strokePen().width() / 2 + 2;
    return m_points.boundingRect().adjusted(-pad, -pad, pad, pad);
}

QPen HighlighterTool::strokePen() const {
    QColor colour = m_style.lineColor;
    colour.setAlpha(alpha);
    return QPen(colour, strokeWidth(m_style.lineWidth), Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
}
