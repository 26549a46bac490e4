// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawstyle.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <memory>

class QPainter;
class QPen;

// A drawing tool, and once released the mark it made: the view feeds it the mouse and shows
// paint() while isActive(); on release the picture keeps a clone() of it as a mark, which
// paints itself with the same paint(), so what was shown is what is kept.
class DrawTool {
public:
    virtual ~DrawTool() = default;
    virtual std::unique_ptr<DrawTool> clone() const = 0;

    virtual void press(QPoint at, const DrawStyle& style) = 0;
    virtual void move(QPoint to) = 0;
    virtual void release(QPoint at) = 0;
    virtual void cancel() = 0;
    // A mark is under way: the view shows it on top of the picture.
    virtual bool isActive() const = 0;
    // Paints the mark as it stands, in its style. Never antialiased, so a mark keeps exact colours.
    virtual void paint(QPainter& painter) const = 0;
    // Every pixel paint() may touch.
    virtual QRect bounds() const = 0;
    // A numbered marker: the picture numbers them in the order they lie on it.
    virtual bool placesMarker() const { return false; }
    // Crop makes no mark: its rectangle cuts the picture.
    virtual bool makesMark() const { return true; }

    // The mark as an object: moved whole, restyled, reshaped by its handles.
    const DrawStyle& style() const { return m_style; }
    virtual void setStyle(const DrawStyle& style) { m_style = style; }
    virtual void translate(QPoint offset) = 0;
    virtual QList<QPoint> handles() const { return {}; }
    virtual void setHandle(int index, QPoint to) {
        Q_UNUSED(index);
        Q_UNUSED(to);
    }

protected:
    DrawStyle m_style;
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
    void translate(QPoint offset) override;
    // The two ends; a box's four corners where cornerHandles().
    QList<QPoint> handles() const override;
    void setHandle(int index, QPoint to) override;

protected:
    virtual void paintShape(QPainter& painter, QPoint start, QPoint end) const = 0;
    // The box the shape lies in, before the pen's width is added.
    virtual QRect shapeBox(QPoint start, QPoint end) const { return QRect(start, end).normalized(); }
    // Boxes are reshaped by their corners, the opposite one staying put.
    virtual bool cornerHandles() const { return false; }
    // A corner was dragged: the shape now spans the box between these two corners.
    virtual void spanCorners(QPoint fixed, QPoint moved);
    QPoint start() const { return m_start; }
    QPoint end() const { return m_end; }

private:
    QPoint m_start;
    QPoint m_end;
    bool m_active = false;
};

// A pen of the style's line colour and width with round ends, as every tool draws its lines.
QPen linePen(const DrawStyle& style);

// Makes the tool's clone(): each concrete tool derives through it.
template <typename Self, typename Base> class ClonableTool : public Base {
public:
    using Base::Base;
    std::unique_ptr<DrawTool> clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};
