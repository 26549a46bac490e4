// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

#include <QPen>
#include <QPolygon>

// A stroke that follows the pointer from press to release.
class FreehandTool : public DrawTool {
public:
    std::unique_ptr<DrawTool> clone() const override { return std::make_unique<FreehandTool>(*this); }
    void press(QPoint at, const DrawStyle& style) override;
    void move(QPoint to) override;
    void release(QPoint at) override { move(at); }
    void cancel() override { m_points.clear(); }
    bool isActive() const override { return !m_points.isEmpty(); }
    void paint(QPainter& painter) const override;
    QRect bounds() const override;
    void translate(QPoint offset) override { m_points.translate(offset); }

protected:
    virtual QPen strokePen() const { return linePen(m_style); }

private:
    QPolygon m_points;
};

// A wide translucent stroke in the line colour, as a marker pen over printed text: what is
// under it stays readable. One stroke is one path, so where it crosses itself it is no darker.
class HighlighterTool : public FreehandTool {
public:
    std::unique_ptr<DrawTool> clone() const override { return std::make_unique<HighlighterTool>(*this); }
    static int strokeWidth(int lineWidth) { return std::max(12, 4 * lineWidth); }
    static constexpr int alpha = 96;

protected:
    QPen strokePen() const override;
};
