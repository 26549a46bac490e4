/*
 * Shows images that callers draw through a canvas, and passes mouse events on as whole widget
 * coordinates. In the first widget a flag marks repaints caused by its own drawing; without it,
 * the owner is asked through Paint() to refill the canvas before the image is shown. The second
 * widget creates its picture when its canvas is asked for.
 */
#include "image/u_paintbox.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent), m_canvas(&m_image) {
    // Moves are reported even with no button held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_canvas.SetOnChange([this] {
        m_drawnSincePaint = true;
        update();
    });
}

void TPaintBox::SetSize(int width, int height) {
    width = qMax(width, 0);
    height = qMax(height, 0);
    setFixedSize(width, height);
    // The same size keeps the drawing; a new size starts white and carries nothing over.
    if (m_image.width() != width || m_image.height() != height) {
        QImage next(width, height, QImage::Format_RGB32);
        if (!next.isNull())
            next.fill(Qt::white);
        // Assigned to the same member, so the canvas's pointer to it stays valid.
        m_image = next;
    }
}

void TPaintBox::paintEvent(QPaintEvent*) {
    // Our own drawing asked for this paint: show the canvas as it is, previews included.
    if (!m_drawnSincePaint)
        emit Paint();
    m_drawnSincePaint = false;
    QPainter p(this);
    if (!m_image.isNull())
        p.drawImage(0, 0, m_image);
}

void TPaintBox::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    emit MouseDown(e->button(), pt.x(), pt.y());
}

void TPaintBox::mouseMoveEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    emit MouseMove(pt.x(), pt.y());
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    emit MouseUp(e->button(), pt.x(), pt.y());
}

void TImage::ClearPicture() {
    m_picture = QImage();
    update();
}

Canvas& TImage::GetCanvas() {
    // A control with no width or height stays empty, and its canvas has no usable target.
    if (m_picture.isNull() && width() > 0 && height() > 0) {
        m_picture = QImage(width(), height(), QImage::Format_RGB32);
        m_picture.fill(Qt::white);
    }
    return m_canvas;
}

void TImage::paintEvent(QPaintEvent*) {
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
}
