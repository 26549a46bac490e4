// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/drawtool.h"

#include <QPainter>

// Keeps a two-point mark from its press through later edits. The press stores the style and sets
// both points to one spot, and translate() and setHandle() change them afterwards. Subclasses draw
// through paintShape() and may redefine shapeBox(), which feeds both bounds() and the corner
// handles, so those two follow the same box. The pen is at least 1 wide, even for a style width of
// 0.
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
    // Half the pen falls outside the box, plus 2 pixels to spare: width 5 gives 5 / 2 + 2 = 4.
    const int pad = m_style.lineWidth / 2 + 2;
    return shapeBox(m_start, m_end).adjusted(-pad, -pad, pad, pad);
}

void TwoPointTool::translate(QPoint offset) {
    m_start += offset;
    m_end += offset;
}

QList<QPoint> TwoPointTool::handles() const {
    if (!cornerHandles())
        return {m_start, m_end};
    const QRect box = shapeBox(m_start, m_end);
    return {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
}

void TwoPointTool::setHandle(int index, QPoint to) {
    if (!cornerHandles()) {
        (index == 0 ? m_start : m_end) = to;
        return;
    }
    // Corners run clockwise from the top left, so two steps on is the opposite one: dragging 3
    // (bottom left) fixes 1 (top right).
    const QList<QPoint> corners = handles();
    if (index >= 0 && index < corners.size())
        spanCorners(corners[(index + 2) % 4], to);
}

void TwoPointTool::spanCorners(QPoint fixed, QPoint moved) {
    // Top left to bottom right: QRect::normalized() narrows a box given the other way round
    // by a pixel at each side, and both corners are to stay on the box.
    m_start = QPoint(std::min(fixed.x(), moved.x()), std::min(fixed.y(), moved.y()));
    m_end = QPoint(std::max(fixed.x(), moved.x()), std::max(fixed.y(), moved.y()));
}
