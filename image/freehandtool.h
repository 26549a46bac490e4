// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

#include <QPolygon>

// A stroke that follows the pointer from press to release.
class FreehandTool : public DrawTool {
public:
    void press(QPoint at, const DrawStyle& style) override;
    void move(QPoint to) override;
    void release(QPoint at) override { move(at); }
    void cancel() override { m_points.clear(); }
    bool isActive() const override { return !m_points.isEmpty(); }
    void paint(QPainter& painter) const override;
    QRect bounds() const override;

private:
    DrawStyle m_style;
    QPolygon m_points;
};
