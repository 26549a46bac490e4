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
    // Steps kept before the oldest is dropped: a step holds at most two copies of the picture,
    // most hold a small rectangle.
    static constexpr int historyLimit = 60;

    explicit Picture(QObject* parent = nullptr);

    const QImage& image() const { return m_image; }
    QSize size() const { return m_image.size(); }
    // A new picture (a capture, a file): the history starts afresh.
    void setImage(const QImage& image);
    // A live update: `area` of the instrument's `screen` changed. The picture may show the
    // screen enlarged; only the pixels showing that area are rewritten, inverted while the
    // picture is. History starts afresh; the inversion stays.
    void updateFrom(const QImage& screen, const QRect& area);

    void commit(const DrawTool& tool);
    void commit(const TextStamp& stamp);
    // Paints one step within `area` (clipped to the picture) and records it for undo.
    void paintStep(const QString& name, const QRect& area, const std::function<void(QPainter&)>& paint);
    // Inverts every colour, marks included, as one step; twice gives the picture back.
    void invertColors();

    // Numbered markers on the picture as it stands (undone ones not counted).
    int markerCount() const;
    // The colours are inverted an odd number of times in the steps not undone.
    bool isInverted() const;

    QUndoStack* undoStack() { return &m_undo; }

signals:
    // Pixels within this rectangle changed (the whole picture after setImage).
    void changed(const QRect& area);

private:
    friend class HistoryStep;
    friend class PictureStep;
    friend class InvertStep;
    struct State {
        int markers = 0;
        bool inverted = false;
    };
    State stateNow() const;
    void paintStep(const QString& name, const QRect& area, const std::function<void(QPainter&)>& paint,
                   int markersAdded);
    void replaceArea(const QPoint& topLeft, const QImage& pixels);
    void invertAll();
    void invertArea(const QRect& area);

    QImage m_image;
    State m_base; // what the picture holds when no step is kept
    QUndoStack m_undo;
};
