#include "image/picture.h"

#include "image/drawtool.h"
#include "image/textstamp.h"

#include <QPainter>
#include <QUndoCommand>

// One committed step: the changed rectangle before and after.
class PictureStep : public QUndoCommand {
public:
    PictureStep(Picture& picture, const QString& name, const QPoint& at, QImage before, QImage after)
        : QUndoCommand(name), m_picture(picture), m_at(at), m_before(std::move(before)),
          m_after(std::move(after)) {}

    void undo() override { m_picture.replaceArea(m_at, m_before); }
    void redo() override { m_picture.replaceArea(m_at, m_after); }

private:
    Picture& m_picture;
    QPoint m_at;
    QImage m_before;
    QImage m_after;
};

Picture::Picture(QObject* parent) : QObject(parent) {}

void Picture::setImage(const QImage& image) {
    m_undo.clear();
    m_image = image.convertToFormat(QImage::Format_RGB32);
    emit changed(m_image.rect());
}

void Picture::commit(const DrawTool& tool) {
    paintStep(QStringLiteral("Draw"), tool.bounds(), [&tool](QPainter& p) { tool.paint(p); });
}

void Picture::commit(const TextStamp& stamp) {
    if (!stamp.isEmpty())
        paintStep(QStringLiteral("Text"), stamp.bounds(), [&stamp](QPainter& p) { stamp.paint(p); });
}

void Picture::paintStep(const QString& name, const QRect& area, const std::function<void(QPainter&)>& paint) {
    const QRect clipped = area.intersected(m_image.rect());
    if (clipped.isEmpty())
        return;
    const QImage before = m_image.copy(clipped);
    {
        QPainter p(&m_image);
        p.setClipRect(clipped);
        paint(p);
    }
    // The stack's first redo() puts back what is already there.
    m_undo.push(new PictureStep(*this, name, clipped.topLeft(), before, m_image.copy(clipped)));
}

void Picture::replaceArea(const QPoint& topLeft, const QImage& pixels) {
    QPainter p(&m_image);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(topLeft, pixels);
    p.end();
    emit changed(QRect(topLeft, pixels.size()));
}
