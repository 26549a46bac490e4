// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/colorbutton.h"

#include <QColorDialog>
#include <QPainter>

// Lets the user pick a colour from a button that paints it as a swatch. A click opens the dialog,
// and a choice goes through setColor(), which repaints and emits colorChanged only when the colour
// differs.
ColorButton::ColorButton(const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &ColorButton::pickColor);
}

void ColorButton::setColor(const QColor& color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit colorChanged(m_color);
}

void ColorButton::pickColor() {
    const QColor chosen = QColorDialog::getColor(m_color, this);
    // A cancelled dialog returns an invalid colour, which leaves the old one in place. toRgb()
    // matters because QColor's comparison also looks at the colour model.
    if (chosen.isValid())
        setColor(chosen.toRgb());
}

void ColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A one-pixel outline is drawn one pixel past the rectangle's right and bottom edges, so both
    // are pulled in.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(isDown() ? QPalette::Dark : QPalette::Mid));
    p.setBrush(palette().button());
    p.drawRoundedRect(frame, 3, 3);
    // A 16-pixel swatch inside a 2-pixel border.
    const QRect swatch(rect().center().x() - 8, rect().center().y() - 8, 16, 16);
    p.setPen(QPen(palette().color(QPalette::Shadow), 2));
    p.setBrush(m_color);
    p.drawRect(swatch);
}

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QColor desktopBackgroundColor() {
#ifdef Q_OS_WIN
    const DWORD c = GetSysColor(COLOR_BACKGROUND); // 0x00BBGGRR
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
#else
    return QColor(58, 110, 165);
#endif
}
