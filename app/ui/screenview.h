// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/picture.h"

#include <QPointer>
#include <QWidget>

class DrawTool;

// Shows the picture and, on top, the mark being drawn. Its size follows the picture's.
class ScreenView : public QWidget {
    Q_OBJECT
public:
    explicit ScreenView(QWidget* parent = nullptr);

    void setPicture(Picture* picture);
    Picture* picture() const { return m_picture; }
    // The tool whose mark is shown while it is active; null shows none.
    void setPreview(const DrawTool* tool);
    // The preview moved: repaints where it was and where it is.
    void previewChanged();

signals:
    void mousePressed(Qt::MouseButton button, const QPoint& at);
    void mouseMoved(const QPoint& at);
    void mouseReleased(Qt::MouseButton button, const QPoint& at);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void pictureChanged(const QRect& area);

    QPointer<Picture> m_picture;
    const DrawTool* m_preview = nullptr;
    QRect m_previewArea;
};
