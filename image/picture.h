#pragma once

#include <QImage>
#include <QObject>
#include <QUndoStack>
#include <functional>

class DrawTool;
class TextStamp;

// The one picture: the captured screen and every mark committed on it. Each mark is one step
// on the undo stack, which keeps only the rectangle the mark changed.
class Picture : public QObject {
    Q_OBJECT
public:
    explicit Picture(QObject* parent = nullptr);

    const QImage& image() const { return m_image; }
    QSize size() const { return m_image.size(); }
    // A new picture (a capture, a file): the history starts afresh.
    void setImage(const QImage& image);

    void commit(const DrawTool& tool);
    void commit(const TextStamp& stamp);
    // Paints one step within `area` (clipped to the picture) and records it for undo.
    void paintStep(const QString& name, const QRect& area, const std::function<void(QPainter&)>& paint);

    QUndoStack* undoStack() { return &m_undo; }

signals:
    // Pixels within this rectangle changed (the whole picture after setImage).
    void changed(const QRect& area);

private:
    friend class PictureStep;
    void replaceArea(const QPoint& topLeft, const QImage& pixels);

    QImage m_image;
    QUndoStack m_undo;
};
