// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

#include <algorithm>

class Picture;

// A filled disc in the line colour with its number in the text colour, centred on the
// pointer; it follows the pointer until the button is released. A new one takes the number
// after the markers the picture holds; the picture renumbers them when one goes.
class NumberedMarkerTool : public DrawTool {
public:
    explicit NumberedMarkerTool(const Picture& picture) : m_picture(&picture) {}
    std::unique_ptr<DrawTool> clone() const override { return std::make_unique<NumberedMarkerTool>(*this); }

    void press(QPoint at, const DrawStyle& style) override;
    void move(QPoint to) override { m_at = to; }
    void release(QPoint at) override { m_at = at; }
    void cancel() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void paint(QPainter& painter) const override;
    QRect bounds() const override;
    bool placesMarker() const override { return true; }
    void translate(QPoint offset) override { m_at += offset; }

    int number() const { return m_number; }
    void setNumber(int number) { m_number = number; }
    static int diameter(int fontSize) { return std::max(8, qRound(2.5 * fontSize)); }

private:
    QRect disc() const;

    const Picture* m_picture;
    QPoint m_at;
    int m_number = 1;
    bool m_active = false;
};
