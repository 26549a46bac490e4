// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/picture.h"

#include "image/drawtool.h"
#include "image/textstamp.h"
#include "image/upscale.h"

#include <QPainter>
#include <cstring>

// One painted step: the changed rectangle before and after.
class PaintStep : public HistoryStep {
public:
    PaintStep(Picture& picture, const QString& name, PictureState before, PictureState after, const QPoint& at,
              QImage pixelsBefore, QImage pixelsAfter)
        : HistoryStep(Kind::Mark, name, before, after), m_picture(picture), m_at(at),
          m_pixelsBefore(std::move(pixelsBefore)), m_pixelsAfter(std::move(pixelsAfter)) {}

    void undo() override { m_picture.replaceArea(m_at, m_pixelsBefore); }
    void redo() override { m_picture.replaceArea(m_at, m_pixelsAfter); }
    qint64 bytes() const override { return m_pixelsBefore.sizeInBytes() + m_pixelsAfter.sizeInBytes(); }

private:
    Picture& m_picture;
    QPoint m_at;
    QImage m_pixelsBefore;
    QImage m_pixelsAfter;
};

// Inverting is its own inverse and exact, so the step keeps no pixels.
class InvertStep : public HistoryStep {
public:
    InvertStep(Picture& picture, PictureState before, PictureState after)
        : HistoryStep(Kind::Invert, QStringLiteral("Invert colours"), before, after), m_picture(picture) {}

    void undo() override { m_picture.invertAll(); }
    void redo() override { m_picture.invertAll(); }
    qint64 bytes() const override { return 0; }

private:
    Picture& m_picture;
};

// A whole new picture. While it is done the step keeps only the picture it replaced: live
// updates change the new one in place, so it is taken as it stands when the step is undone.
class ReplaceStep : public HistoryStep {
public:
    ReplaceStep(Picture& picture, PictureState before, QImage other, qint64 newBytes)
        : HistoryStep(Kind::Replace, QStringLiteral("New picture"), before, PictureState()),
          m_picture(picture), m_other(std::move(other)), m_newBytes(newBytes) {}

    void undo() override { m_picture.swapImage(m_other); }
    void redo() override { m_picture.swapImage(m_other); }
    qint64 bytes() const override { return m_other.sizeInBytes() + m_newBytes; }

private:
    Picture& m_picture;
    QImage m_other; // the picture not shown: the old one while done, the new one while undone
    qint64 m_newBytes;
};

Picture::Picture(QObject* parent) : QObject(parent), m_history(this) {}

void Picture::setImage(const QImage& image) {
    m_history.clear();
    m_image = image.convertToFormat(QImage::Format_RGB32);
    emit changed(m_image.rect());
}

void Picture::replaceImage(const QImage& image) {
    const PictureState was = m_history.state();
    QImage other = image.convertToFormat(QImage::Format_RGB32);
    const qint64 newBytes = other.sizeInBytes();
    swapImage(other);
    m_history.push(std::make_unique<ReplaceStep>(*this, was, std::move(other), newBytes));
}

void Picture::updateFrom(const QImage& screen, const QRect& area) {
    if (m_image.size() == QSize()) {
        replaceImage(screen);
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
    if (isInverted())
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
    const PictureState was = m_history.state();
    PictureState now = was;
    now.markers += markersAdded;
    m_history.push(
        std::make_unique<PaintStep>(*this, name, was, now, clipped.topLeft(), before, m_image.copy(clipped)));
    emit changed(clipped);
}

void Picture::invertColors() {
    if (m_image.isNull())
        return;
    const PictureState was = m_history.state();
    PictureState now = was;
    now.inverted = !now.inverted;
    invertAll();
    m_history.push(std::make_unique<InvertStep>(*this, was, now));
}

int Picture::markerCount() const {
    return m_history.state().markers;
}

bool Picture::isInverted() const {
    return m_history.state().inverted;
}

void Picture::replaceArea(const QPoint& topLeft, const QImage& pixels) {
    QPainter p(&m_image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(topLeft, pixels);
    p.end();
    emit changed(QRect(topLeft, pixels.size()));
}

void Picture::swapImage(QImage& other) {
    m_image.swap(other);
    emit changed(m_image.rect());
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
