// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/screenview.h"

#include "app/ui/textmarkeditor.h"
#include "image/drawtool.h"
#include "image/editor.h"
#include "image/textstamp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <cmath>

namespace {
// Shows the editor's picture at a zoom and hands mouse and keys to the editor, with positions
// converted to picture pixels. Zoom changes go through applyZoom, which also keeps the widget's
// fixed size in step; while fitting is on, a new picture size or new room works the zoom out
// again. Signals from the picture and the editor mark view areas as due, and paintEvent builds
// just those from pixels, marks and preview.
constexpr int handleSize = 7; // screen pixels, whatever the zoom
}

ScreenView::ScreenView(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt reports moves only while a button is held, and the editor would not
    // follow a hovering pointer.
    setMouseTracking(true);
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

void ScreenView::setEditor(Editor* editor) {
    if (m_editor) {
        disconnect(m_editor, nullptr, this, nullptr);
        // The picture is a sender of its own, so cutting the editor's connections alone would
        // leave its changed signal attached.
        disconnect(m_editor->picture(), nullptr, this, nullptr);
    }
    m_editor = editor;
    if (m_editor) {
        // applyZoom tells the editor about changes only, so a new editor has to be given the
        // current zoom here.
        m_editor->setViewZoom(m_zoom);
        connect(m_editor->picture(), &Picture::changed, this, &ScreenView::pictureChanged);
        connect(m_editor, &Editor::overlayChanged, this, &ScreenView::overlayChanged);
        connect(m_editor, &Editor::modeChanged, this, &ScreenView::modeChanged);
        connect(m_editor, &Editor::textEditRequested, this, &ScreenView::editText);
        connect(m_editor, &Editor::editsDue, this, &ScreenView::finishTextEdit);
    }
    pictureChanged(QRect());
}

Picture* ScreenView::picture() const {
    return m_editor ? m_editor->picture() : nullptr;
}

// Fitting is checked first because a new zoom resizes and repaints everything by itself. A new
// size at the same zoom also repaints the whole view; otherwise just the changed area is due.
void ScreenView::pictureChanged(const QRect& area) {
    const QSize size = picture() ? picture()->size() : QSize();
    if (m_fit && fitZoom() != m_zoom) {
        applyZoom(fitZoom(), true);
        return;
    }
    const QSize scaled(qRound(size.width() * m_zoom), qRound(size.height() * m_zoom));
    if (scaled != this->size()) {
        setFixedSize(scaled);
        update();
        emit zoomChanged();
        return;
    }
    update(viewRect(area));
}

void ScreenView::overlayChanged() {
    const QRect now = overlayArea();
    // The old place is repainted along with the new one, or a moved preview or selection would
    // leave its traces behind.
    update(m_overlayArea.united(now));
    m_overlayArea = now;
}

void ScreenView::modeChanged() {
    if (m_editor && m_editor->offersTouch())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

QRect ScreenView::overlayArea() const {
    if (!m_editor)
        return {};
    QRect area;
    if (const DrawTool* preview = m_editor->preview())
        area = viewRect(preview->bounds());
    const QRect selected = m_editor->selectionBounds();
    // The handles stick out beyond the selection, so the area grows by a handle's size on each
    // side.
    if (!selected.isNull())
        area |= viewRect(selected).adjusted(-handleSize, -handleSize, handleSize, handleSize);
    return area;
}

void ScreenView::setRoom(QSize room) {
    m_room = room;
    if (m_fit)
        applyZoom(fitZoom(), true);
}

// A picture of 320x240 in a room of 800x600 gives 2.5, floored to 2 and then capped by maxZoom;
// one of 1600x600 gives 0.5 and keeps it. With no picture or no room the answer is 1, which also
// avoids dividing by zero.
double ScreenView::fitZoom() const {
    const QSize size = picture() ? picture()->size() : QSize();
    if (size.isEmpty() || m_room.isEmpty())
        return 1;
    const double z = std::min(double(m_room.width()) / size.width(), double(m_room.height()) / size.height());
    // Whole steps keep every picture pixel the same size; only a picture larger than the room
    // is shrunk by a fraction.
    return z >= 1 ? std::min(double(maxZoom), std::floor(z)) : z;
}

void ScreenView::zoomToFit() {
    applyZoom(fitZoom(), true);
}

void ScreenView::zoomIn() {
    // Goes to the next whole step, also from a fitted fraction: 0.5 becomes 1 and 2 becomes 3.
    setZoom(std::min(maxZoom, int(std::floor(m_zoom)) + 1));
}

void ScreenView::zoomOut() {
    setZoom(std::max(1, int(std::ceil(m_zoom)) - 1));
}

void ScreenView::setZoom(int factor) {
    applyZoom(std::clamp(factor, 1, maxZoom), false);
}

void ScreenView::applyZoom(double zoom, bool fit) {
    // Set before the early return, so choosing by hand the factor that fitting had found still
    // turns fitting off.
    m_fit = fit;
    if (zoom == m_zoom) {
        emit zoomChanged(); // fitting again is still news to the zoom's controls
        return;
    }
    // The text box was placed for the old zoom, so it is closed while m_zoom still has that value.
    finishTextEdit();
    m_zoom = zoom;
    if (m_editor)
        m_editor->setViewZoom(m_zoom);
    const QSize size = picture() ? picture()->size() : QSize();
    setFixedSize(qRound(size.width() * m_zoom), qRound(size.height() * m_zoom));
    // Worked out again at the new scale; the next overlayChanged would otherwise repaint the old
    // scale's rectangle.
    m_overlayArea = overlayArea();
    update();
    emit zoomChanged();
}

QPoint ScreenView::picturePoint(QPointF at) const {
    // Rounds down, not towards zero: at zoom 2 a position of -1 gives pixel -1, outside the
    // picture, where a plain cast would give 0.
    return QPoint(int(std::floor(at.x() / m_zoom)), int(std::floor(at.y() / m_zoom)));
}

// Rounds outwards so that every touched view pixel is covered. QRect's right and bottom are
// inclusive, hence + 1 and back: pixel 3 covers 6 to 7 at zoom 2, and view pixel 1 at zoom 0.5.
QRect ScreenView::viewRect(const QRect& area) const {
    if (area.isNull())
        return {};
    const QPoint topLeft(int(std::floor(area.left() * m_zoom)), int(std::floor(area.top() * m_zoom)));
    const QPoint beyond(int(std::ceil((area.right() + 1) * m_zoom)),
                        int(std::ceil((area.bottom() + 1) * m_zoom)));
    return QRect(topLeft, beyond - QPoint(1, 1));
}

QRect ScreenView::pictureRect(const QRect& area) const {
    const QPoint topLeft = picturePoint(area.topLeft());
    // The tiny step back keeps an edge that falls on a pixel boundary from taking in the next
    // pixel. At zoom 2, view pixels 0 to 3 end at 4; 3.999999 / 2 gives picture pixel 1, not 2.
    const QPoint bottomRight =
        picturePoint(QPointF(area.right() + 1, area.bottom() + 1) - QPointF(1e-6, 1e-6));
    return QRect(topLeft, bottomRight);
}

void ScreenView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area = event->rect();
    p.fillRect(area, Qt::white);
    const Picture* pic = picture();
    if (!pic || pic->pixels().isNull())
        return;
    // The picture as it will be saved, plus the mark under way, is made at its own pixels and
    // only then enlarged: the view at any zoom shows exactly the saved pixels.
    const QRect source = pictureRect(area).intersected(pic->pixels().rect());
    if (source.isEmpty())
        return;
    // A copy, so marks and preview are never painted into the picture's own pixels.
    QImage layer = pic->pixels().copy(source);
    {
        QPainter lp(&layer);
        // The copy starts at 0,0 while marks use picture coordinates, so the origin is shifted to
        // match.
        lp.translate(-source.topLeft());
        pic->paintMarks(lp, source, m_editor->hidden());
        if (const DrawTool* preview = m_editor->preview(); preview && preview->bounds().intersects(source))
            preview->paint(lp);
    }
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The source was widened to whole picture pixels, so this may reach past the exposed area; Qt
    // clips it.
    p.drawImage(
        QRectF(source.x() * m_zoom, source.y() * m_zoom, source.width() * m_zoom, source.height() * m_zoom),
        layer);

    // The selection is drawn on the screen only, never into the picture.
    const QRect selected = m_editor->selectionBounds();
    if (selected.isNull())
        return;
    p.setPen(QPen(QColor(0, 120, 215), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // A one-pixel outline is drawn one pixel past the rectangle's width and height, so one is
    // taken off.
    p.drawRect(viewRect(selected).adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    for (const QPoint& h : m_editor->selectionHandles()) {
        // At zoom 4 the handle at pixel 10 covers view pixels 40 to 43, centre 41; its outline
        // then runs from 38 to 44, seven pixels.
        const QPoint centre = viewRect(QRect(h, QSize(1, 1))).center();
        p.drawRect(
            QRect(centre - QPoint(handleSize / 2, handleSize / 2), QSize(handleSize - 1, handleSize - 1)));
    }
}

bool ScreenView::event(QEvent* event) {
    // Delete and Escape go to the editor before any shortcut while it has a use for them.
    if (event->type() == QEvent::ShortcutOverride && m_editor) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && m_editor->takesKey(key->key())) {
            // Accepting makes Qt deliver the key to keyPressEvent as an ordinary press instead of
            // firing the shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void ScreenView::keyPressEvent(QKeyEvent* event) {
    if (m_editor && event->modifiers() == Qt::NoModifier && m_editor->key(event->key()))
        return;
    QWidget::keyPressEvent(event);
}

void ScreenView::mousePressEvent(QMouseEvent* e) {
    if (m_editor)
        m_editor->press(e->button(), e->modifiers(), picturePoint(e->position()));
}

void ScreenView::mouseMoveEvent(QMouseEvent* e) {
    // During a drag Qt keeps sending moves from outside the widget, so the point can lie beyond
    // the picture or be negative.
    if (m_editor)
        m_editor->move(picturePoint(e->position()));
}

void ScreenView::mouseReleaseEvent(QMouseEvent* e) {
    if (m_editor)
        m_editor->release(e->button(), picturePoint(e->position()));
}

// Qt sends this in place of the second press, so a double click the editor does not take has to be
// passed on.
void ScreenView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (!m_editor)
        return;
    // Elsewhere than on a label the second click is a click like the first.
    if (e->button() != Qt::LeftButton || !m_editor->doubleClick(picturePoint(e->position())))
        mousePressEvent(e);
}

void ScreenView::wheelEvent(QWheelEvent* e) {
    if (!(e->modifiers() & Qt::ControlModifier) || e->angleDelta().y() == 0) {
        e->ignore(); // the scroller scrolls
        return;
    }
    if (e->angleDelta().y() > 0)
        zoomIn();
    else
        zoomOut();
    e->accept();
}

void ScreenView::editText(int index) {
    // A mark that is not a text gives null here and opens no box.
    const auto* stamp = dynamic_cast<const TextStamp*>(&picture()->mark(index));
    if (!stamp)
        return;
    auto* box = new TextMarkEditor(stamp->text(), this);
    m_textEdit = box;
    const QRect place = viewRect(stamp->bounds());
    // Leaves room to type to the right and below, cut off at the edges of the view.
    box->setGeometry(place.adjusted(-2, -2, 60, 30).intersected(rect()));
    // Becomes null if the editor is deleted while the box is open, so a late answer is dropped.
    QPointer<Editor> editor = m_editor;
    connect(box, &TextMarkEditor::finished, this, [editor, index](const QString& text) {
        if (editor)
            editor->setMarkText(index, text);
    });
    box->show();
    box->setFocus();
}

void ScreenView::finishTextEdit() {
    if (m_textEdit)
        m_textEdit->finish(true);
}
