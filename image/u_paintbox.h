#pragma once

#include "image/canvas.h"

#include <QWidget>

// The view: a widget that owns the picture it shows. What is drawn on its canvas shows at once;
// a repaint the system asks for (window exposed) first asks the owner to refill the canvas.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);

    Canvas& GetCanvas() { return m_canvas; }
    const QImage& Image() const { return m_image; }
    // For writers that fill the view's pixels directly; the change shows at the next paint.
    QImage& EditImage() {
        m_drawnSincePaint = true;
        update();
        return m_image;
    }
    void SetSize(int width, int height);

signals:
    void Paint();
    void MouseDown(Qt::MouseButton button, int x, int y);
    void MouseMove(int x, int y);
    void MouseUp(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_image;
    Canvas m_canvas;
    bool m_drawnSincePaint = false;
};

// An image control: holds a picture, or none.
class TImage : public QWidget {
    Q_OBJECT
public:
    explicit TImage(QWidget* parent = nullptr) : QWidget(parent) {}

    const QImage& Picture() const { return m_picture; }
    void ClearPicture();
    // An empty control gets a new picture of its own size first.
    Canvas& GetCanvas();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    Canvas m_canvas{&m_picture};
};
