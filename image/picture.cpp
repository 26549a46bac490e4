#include "image/picture.h"

#include "image/upscale.h"

#include <cstring>

#include "image/drawtool.h"
#include "image/textstamp.h"

#include <QPainter>
#include <QUndoCommand>

// A step also carries what the picture holds before and after it, so the marker count and the
// inversion follow undo and redo without a counter kept in step by hand.
class HistoryStep : public QUndoCommand {
public:
    HistoryStep(const QString& name, Picture::State before, Picture::State after)
        : QUndoCommand(name), m_before(before), m_after(after) {}
    Picture::State before() const { return m_before; }
    Picture::State after() const { return m_after; }

private:
    Picture::State m_before;
    Picture::State m_after;
};

// One painted step: the changed rectangle before and after.
class PictureStep : public HistoryStep {
public:
    PictureStep(Picture& picture, const QString& name, Picture::State before, Picture::State after,
                const QPoint& at, QImage pixelsBefore, QImage pixelsAfter)
        : HistoryStep(name, before, after), m_picture(picture), m_at(at),
          m_pixelsBefore(std::move(pixelsBefore)), m_pixelsAfter(std::move(pixelsAfter)) {}

    void undo() override { m_picture.replaceArea(m_at, m_pixelsBefore); }
    void redo() override { m_picture.replaceArea(m_at, m_pixelsAfter); }

private:
    Picture& m_picture;
    QPoint m_at;
    QImage m_pixelsBefore;
    QImage m_pixelsAfter;
};

// Inverting is its own inverse and exact, so the step keeps no pixels.
class InvertStep : public HistoryStep {
public:
    InvertStep(Picture& picture, Picture::State before, Picture::State after)
        : HistoryStep(QStringLiteral("Invert colours"), before, after), m_picture(picture) {}

    void undo() override { m_picture.invertAll(); }
    void redo() override { m_picture.invertAll(); }

private:
    Picture& m_picture;
};

Picture::Picture(QObject* parent) : QObject(parent) {
    m_undo.setUndoLimit(historyLimit);
}

void Picture::setImage(const QImage& image) {
    m_base = State();
    m_undo.clear();
    m_image = image.convertToFormat(QImage::Format_RGB32);
    emit changed(m_image.rect());
}

void Picture::updateFrom(const QImage& screen, const QRect& area) {
    const bool inverted = isInverted();
    if (m_undo.count() > 0) {
        m_base = State();
        m_base.inverted = inverted;
        m_undo.clear();
    }
    if (m_image.size() == QSize()) {
        setImage(screen);
        return;
    }
    QRect r;
    if (m_image.size() != screen.size()) {
        r = stretchNearestArea(screen, area, m_image);
    } else {
        r = area.intersected(screen.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(m_image.scanLine(y) + 4 * r.left(), screen.constScanLine(y) + 4 * r.left(),
                        size_t(r.width()) * 4);
    }
    if (inverted)
        invertArea(r);
    emit changed(r);
}

void Picture::commit(const DrawTool& tool) {
    paintStep(
        tool.placesMarker() ? QStringLiteral("Marker") : QStringLiteral("Draw"), tool.bounds(),
        [&tool](QPainter& p) { tool.paint(p); }, tool.placesMarker() ? 1 : 0);
}

void Picture::commit(const TextStamp& stamp) {
    if (!stamp.isEmpty())
        paintStep(QStringLiteral("Text"), stamp.bounds(), [&stamp](QPainter& p) { stamp.paint(p); });
}

void Picture::paintStep(const QString& name, const QRect& area, const std::function<void(QPainter&)>& paint) {
    paintStep(name, area, paint, 0);
}

void Picture::paintStep(const QString& name, const QRect& area, const std::function<void(QPainter&)>& paint,
                        int markersAdded) {
    const QRect clipped = area.intersected(m_image.rect());
    if (clipped.isEmpty())
        return;
    const QImage before = m_image.copy(clipped);
    {
        QPainter p(&m_image);
        p.setClipRect(clipped);
        paint(p);
    }
    const State was = stateNow();
    State now = was;
    now.markers += markersAdded;
    // The stack's first redo() puts back what is already there.
    m_undo.push(new PictureStep(*this, name, was, now, clipped.topLeft(), before, m_image.copy(clipped)));
}

void Picture::invertColors() {
    if (m_image.isNull())
        return;
    const State was = stateNow();
    State now = was;
    now.inverted = !now.inverted;
    m_undo.push(new InvertStep(*this, was, now));
}

Picture::State Picture::stateNow() const {
    // The oldest steps may have been dropped: the first kept one still knows what came before it.
    const int at = m_undo.index();
    if (const auto* last = dynamic_cast<const HistoryStep*>(m_undo.command(at - 1)))
        return last->after();
    if (const auto* first = dynamic_cast<const HistoryStep*>(m_undo.command(0)); first && at == 0)
        return first->before();
    return m_base;
}

int Picture::markerCount() const {
    return stateNow().markers;
}

bool Picture::isInverted() const {
    return stateNow().inverted;
}

void Picture::replaceArea(const QPoint& topLeft, const QImage& pixels) {
    QPainter p(&m_image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(topLeft, pixels);
    p.end();
    emit changed(QRect(topLeft, pixels.size()));
}

void Picture::invertArea(const QRect& area) {
    const QRect r = area.intersected(m_image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
            line[x] ^= 0x00ffffff;
    }
}

void Picture::invertAll() {
    m_image.invertPixels();
    emit changed(m_image.rect());
}
