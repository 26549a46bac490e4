// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/picture.h"
#include "image/picturehistory.h"

#include <QImage>
#include <QRect>

// The operations on the picture as a whole, each one undo step.

// Inverting is its own inverse and exact, so the step keeps no pixels.
class InvertCommand : public HistoryStep {
public:
    explicit InvertCommand(Picture& picture);
    void redo() override;
    void undo() override;

private:
    Picture& m_picture;
};

// A whole new picture. While it is done the step keeps only what it replaced: live updates
// change the new pixels in place, so they are taken as they stand when the step is undone.
class ReplacePictureCommand : public HistoryStep {
public:
    ReplacePictureCommand(Picture& picture, QImage pixels);
    void redo() override;
    void undo() override;
    qint64 bytes() const override { return m_pixels.sizeInBytes() + m_newBytes; }

private:
    void swap();

    Picture& m_picture;
    // What is not shown: the old picture while done, the new one while undone.
    QImage m_pixels;
    MarkList m_marks;
    bool m_inverted = false;
    qint64 m_newBytes;
};

// The pixels cut to a rectangle; the marks move with them, so they stay where they were drawn.
class CropCommand : public HistoryStep {
public:
    CropCommand(Picture& picture, const QRect& area);
    void redo() override;
    void undo() override;
    qint64 bytes() const override { return m_other.sizeInBytes() + m_keptBytes; }

private:
    Picture& m_picture;
    QRect m_area;
    QImage m_other; // the whole picture while done
    qint64 m_keptBytes;
};
