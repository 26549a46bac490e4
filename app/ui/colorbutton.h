// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QColor>

// A swatch button that holds a colour; a click opens the colour dialog.
class ColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ColorButton(const QColor& color, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void pickColor();

    QColor m_color;
};

// The desktop's background colour where the system has one; elsewhere a fixed slate blue.
QColor desktopBackgroundColor();
