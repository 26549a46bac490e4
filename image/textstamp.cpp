// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/textstamp.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

namespace {
QFont stampFont(const DrawStyle& style) {
    // Points at the 96 dpi of a picture, fixed in pixels so that the view on any screen shows
    // the label at the size it is kept.
    QFont font;
    font.setPixelSize(std::max(1, qRound(style.fontSize * 96.0 / 72.0)));
    return font;
}
} // namespace

TextStamp::TextStamp(QPoint at, const QString& text, const DrawStyle& style) : m_text(text), m_style(style) {
    const QFontMetrics fm(stampFont(style));
    m_box = QRect(at, QSize(fm.horizontalAdvance(text), fm.height()));
}

void TextStamp::paint(QPainter& painter) const {
    if (m_text.isEmpty())
        return;
    painter.save();
    painter.setFont(stampFont(m_style));
    painter.fillRect(m_box, m_style.textBackground);
    painter.setPen(m_style.textColor);
    painter.drawText(m_box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_text);
    painter.restore();
}
