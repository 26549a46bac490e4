// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawstyle.h"

#include <QPoint>
#include <QRect>

class QPainter;

// A drawing tool: the view feeds it the mouse, previews paint() while isActive(), and on
// release the picture commits the same paint(), so what was shown is what is kept.
class DrawTool {
public:
    virtual ~DrawTool() = default;

    virtual void press(QPoint at, const DrawStyle& style) = 0;
    virtual void move(QPoint to) = 0;
    virtual void release(QPoint at) = 0;
    virtual void cancel() = 0;
    // A mark is under way: the view shows it on top of the picture.
    virtual bool isActive() const = 0;
    // Paints the mark as it stands, in the style it was started with. Never antialiased, so a
    // mark keeps exact colours.
    virtual void paint(QPainter& painter) const = 0;
    // Every pixel paint() may touch.
    virtual QRect bounds() const = 0;
    // A numbered marker: the picture counts them so that the next one knows its number.
    virtual bool placesMarker() const { return false; }
};

// Line, ellipse, arrow, box: a shape between the press point and the pointer.
class TwoPointTool : public DrawTool {
public:
    void press(QPoint at, const DrawStyle& style) override;
    void move(QPoint to) override { m_end = to; }
    void release(QPoint at) override { m_end = at; }
    void cancel() override { m_active = false; }
    bool isActive() const override { return m_active; }
    void paint(QPainter& painter) const override;
    QRect bounds() const override;

protected:
    virtual void paintShape(QPainter& painter, QPoint start, QPoint end) const = 0;
    // The box the shape lies in, before the pen's width is added.
    virtual QRect shapeBox(QPoint start, QPoint end) const { return QRect(start, end).normalized(); }
    const DrawStyle& style() const { return m_style; }

private:
    DrawStyle m_style;
    QPoint m_start;
    QPoint m_end;
    bool m_active = false;
};

// A pen of the style's line colour and width with round ends, as every tool draws its lines.
class QPen;
QPen linePen(const DrawStyle& style);
