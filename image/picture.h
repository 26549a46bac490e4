// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/picturehistory.h"

#include <QImage>
#include <QObject>
#include <functional>

class DrawTool;
class TextStamp;

// The one picture: the captured screen and every mark committed on it. Each mark is one step
// in the history, which keeps only the rectangle the mark changed; a new picture is one step too.
class Picture : public QObject {
    Q_OBJECT
public:
    explicit Picture(QObject* parent = nullptr);

    const QImage& image() const { return m_image; }
    QSize size() const { return m_image.size(); }
    // The picture to start with: the history starts afresh.
    void setImage(const QImage& image);
    // A new picture (a capture, a file, the clipboard) as one step: undo gives back the one
    // before, marks and all.
    void replaceImage(const QImage& image);
    // A live update: `area` of the instrument's `screen` changed. The picture may show the
    // screen enlarged; only the pixels showing that area are rewritten, inverted while the
    // picture is. The history stays: the step that began the live picture gives back what was
    // there before it.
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

    PictureHistory* history() { return &m_history; }
    const PictureHistory* history() const { return &m_history; }

signals:
    // Pixels within this rectangle changed (the whole picture when it was replaced).
    void changed(const QRect& area);

private:
    friend class PaintStep;
    friend class InvertStep;
    friend class ReplaceStep;
    void paintStep(const QString& name, const QRect& area, const std::function<void(QPainter&)>& paint,
                   int markersAdded);
    void replaceArea(const QPoint& topLeft, const QImage& pixels);
    void swapImage(QImage& other);
    void invertAll();
    void invertArea(const QRect& area);

    QImage m_image;
    PictureHistory m_history;
};
