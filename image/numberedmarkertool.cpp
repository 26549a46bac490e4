// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/numberedmarkertool.h"

#include "image/picture.h"

#include <QFont>
#include <QPainter>

void NumberedMarkerTool::press(QPoint at, const DrawStyle& style) {
    m_style = style;
    m_at = at;
    m_number = m_picture->markerCount() + 1;
    m_active = true;
}

QRect NumberedMarkerTool::disc() const {
    const int d = diameter(m_style.fontSize);
    return QRect(m_at.x() - d / 2, m_at.y() - d / 2, d, d);
}

void NumberedMarkerTool::paint(QPainter& painter) const {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.lineColor);
    painter.drawEllipse(disc());
    // Same pixel size as a label; plain pixels keep the two colours exact, on screen and in the file.
    QFont font;
    font.setPixelSize(std::max(1, qRound(m_style.fontSize * 96.0 / 72.0)));
    font.setBold(true);
    font.setStyleStrategy(QFont::NoAntialias);
    painter.setFont(font);
    painter.setPen(m_style.textColor);
    painter.drawText(disc(), Qt::AlignCenter | Qt::TextSingleLine, QString::number(m_number));
    painter.restore();
}

QRect NumberedMarkerTool::bounds() const {
    // Three-digit numbers may be wider than the disc.
    const QRect d = disc();
    return d.adjusted(-d.width() / 2, -2, d.width() / 2, 2);
}
