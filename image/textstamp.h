// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawstyle.h"

#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// A label placed with one click: the text in the style's text colour on a box of its
// background colour, top-left corner at the click.
class TextStamp {
public:
    TextStamp(QPoint at, const QString& text, const DrawStyle& style);

    void paint(QPainter& painter) const;
    QRect bounds() const { return m_box; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text;
    DrawStyle m_style;
    QRect m_box;
};
