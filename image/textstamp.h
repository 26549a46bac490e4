// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawtool.h"

#include <QString>

// A label placed with one click: the text in the style's text colour on a box of its
// background colour, top-left corner at the click. Lines break at '\n'.
class TextStamp : public DrawTool {
public:
    TextStamp(QPoint at, const QString& text, const DrawStyle& style);
    std::unique_ptr<DrawTool> clone() const override { return std::make_unique<TextStamp>(*this); }

    void press(QPoint at, const DrawStyle& style) override;
    void move(QPoint to) override { m_at = to; }
    void release(QPoint at) override { m_at = at; }
    void cancel() override {}
    bool isActive() const override { return !m_text.isEmpty(); }
    void paint(QPainter& painter) const override;
    QRect bounds() const override { return box(); }
    void setStyle(const DrawStyle& style) override { m_style = style; }
    void translate(QPoint offset) override { m_at += offset; }

    bool isEmpty() const { return m_text.isEmpty(); }
    QString text() const { return m_text; }
    void setText(const QString& text) { m_text = text; }

private:
    QRect box() const;

    QPoint m_at;
    QString m_text;
};
