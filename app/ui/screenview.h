// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/editor.h"
#include "image/picture.h"

#include <QPointer>
#include <QWidget>

class TextMarkEditor;

// Shows the editor's picture, its marks, the mark under way and the selection's handles, at a
// zoom, and hands the mouse and keys to the editor at the picture's own pixels. Zooming is
// always crisp: each picture pixel becomes a block of screen pixels, never a blend.
class ScreenView : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxZoom = 5;

    explicit ScreenView(QWidget* parent = nullptr);

    void setEditor(Editor* editor);
    Editor* editor() const { return m_editor; }
    Picture* picture() const;

    double zoom() const { return m_zoom; }
    bool fitsWindow() const { return m_fit; }
    // The room the view may take; fitting fills it.
    void setRoom(QSize room);
    void zoomToFit();
    void zoomActual() { setZoom(1); }
    // In whole steps, from 1x to maxZoom.
    void zoomIn();
    void zoomOut();
    void setZoom(int factor);
    // The picture's pixel under a point of the view.
    QPoint picturePoint(QPointF at) const;

signals:
    // The zoom, and with it the view's size, changed.
    void zoomChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pictureChanged(const QRect& area);
    void overlayChanged();
    void modeChanged();
    void applyZoom(double zoom, bool fit);
    double fitZoom() const;
    // Where a rectangle of the picture lies in the view, and which picture pixels a
    // rectangle of the view shows.
    QRect viewRect(const QRect& pictureArea) const;
    QRect pictureRect(const QRect& viewArea) const;
    QRect overlayArea() const;
    void editText(int index);
    // Ends an open label edit, keeping its text: the box is placed for this picture and zoom,
    // and edits its mark by its place in the list.
    void finishTextEdit();

    QPointer<Editor> m_editor;
    double m_zoom = 1;
    bool m_fit = false;
    QSize m_room;
    QRect m_overlayArea;
    QPointer<TextMarkEditor> m_textEdit;
};
