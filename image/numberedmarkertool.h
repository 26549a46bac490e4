// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

#include <algorithm>

class Picture;

// A filled disc in the line colour with the next number in the text colour, centred on the
// pointer; it follows the pointer until the button is released. The number comes from the
// markers the picture holds at the press, so an undone marker gives its number back.
class NumberedMarkerTool : public DrawTool {
public:
    explicit NumberedMarkerTool(const Picture& picture) : m_picture(picture) {}

    void press(QPoint at, const DrawStyle& style) override;
    void move(QPoint to) override { m_at = to; }
    void release(QPoint at) override { m_at = at; }
    void cancel() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void paint(QPainter& painter) const override;
    QRect bounds() const override;
    bool placesMarker() const override { return true; }

    int number() const { return m_number; }
    static int diameter(int fontSize) { return std::max(8, qRound(2.5 * fontSize)); }

private:
    QRect disc() const;

    const Picture& m_picture;
    DrawStyle m_style;
    QPoint m_at;
    int m_number = 1;
    bool m_active = false;
};
