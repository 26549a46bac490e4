// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/screenview.h"

#include "image/drawtool.h"
#include "image/picture.h"

#include <QMouseEvent>
#include <QPainter>

ScreenView::ScreenView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ScreenView::setPicture(Picture* picture) {
    if (m_picture)
        disconnect(m_picture, nullptr, this, nullptr);
    m_picture = picture;
    if (m_picture)
        connect(m_picture, &Picture::changed, this, &ScreenView::pictureChanged);
    pictureChanged(rect());
}

void ScreenView::pictureChanged(const QRect& area) {
    const QSize size = m_picture ? m_picture->size() : QSize();
    if (size != this->size()) {
        setFixedSize(size);
        update();
        return;
    }
    update(area);
}

void ScreenView::setPreview(const DrawTool* tool) {
    m_preview = tool;
    previewChanged();
}

void ScreenView::previewChanged() {
    const QRect now = m_preview && m_preview->isActive() ? m_preview->bounds() : QRect();
    update(m_previewArea.united(now));
    m_previewArea = now;
}

void ScreenView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect();
    if (m_picture && !m_picture->image().isNull())
        p.drawImage(area.topLeft(), m_picture->image(), area);
    else
        p.fillRect(area, Qt::white);
    if (m_preview && m_preview->isActive())
        m_preview->paint(p);
}

void ScreenView::mousePressEvent(QMouseEvent* e) {
    emit mousePressed(e->button(), e->position().toPoint());
}

void ScreenView::mouseMoveEvent(QMouseEvent* e) {
    emit mouseMoved(e->position().toPoint());
}

void ScreenView::mouseReleaseEvent(QMouseEvent* e) {
    emit mouseReleased(e->button(), e->position().toPoint());
}
