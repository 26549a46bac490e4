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

TextStamp::TextStamp(QPoint at, const QString& text, const DrawStyle& style) : m_at(at), m_text(text) {
    m_style = style;
}

void TextStamp::press(QPoint at, const DrawStyle& style) {
    m_at = at;
    m_style = style;
}

QRect TextStamp::box() const {
    const QFontMetrics fm(stampFont(m_style));
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return QRect(m_at, QSize(width, fm.height() + int(lines.size() - 1) * fm.lineSpacing()));
}

void TextStamp::paint(QPainter& painter) const {
    if (m_text.isEmpty())
        return;
    painter.save();
    const QFont font = stampFont(m_style);
    const QFontMetrics fm(font);
    const QRect whole = box();
    painter.setFont(font);
    painter.fillRect(whole, m_style.textBackground);
    painter.setPen(m_style.textColor);
    // Line by line, each as a one-line label is drawn, so one line keeps its old pixels.
    const QStringList lines = m_text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QRect line(whole.left(), whole.top() + i * fm.lineSpacing(), whole.width(), fm.height());
        painter.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, lines[i]);
    }
    painter.restore();
}
