// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "image/drawstyle.h"
#include "image/picturehistory.h"

#include <QImage>
#include <QObject>
#include <memory>
#include <vector>

class DrawTool;
class QPainter;

using MarkList = std::vector<std::shared_ptr<DrawTool>>;

// The one picture: the instrument's pixels and, on top of them, the marks as objects. The
// pixels stay as the instrument sent them; the marks are painted over them and flattened only
// into image(), which is what is saved, copied and dragged out. Every change is one step of
// the history (see picturecommands.h and markcommands.h).
class Picture : public QObject {
    Q_OBJECT
public:
    explicit Picture(QObject* parent = nullptr);
    ~Picture() override;

    // The instrument's pixels (or the file's), without the marks.
    const QImage& pixels() const { return m_pixels; }
    // The pixels with the marks painted on them, as saved.
    const QImage& image() const;
    QSize size() const { return m_pixels.size(); }
    // The picture to start with: the history starts afresh.
    void setImage(const QImage& image);
    // A new picture (a capture, a file, the clipboard) as one step: undo gives back the one
    // before, marks and all. `inverted`: shown with inverted colours, as later updates will be.
    void replaceImage(const QImage& image, bool inverted = false);
    // A live update: `area` of the instrument's `screen` changed. The picture may show the
    // screen enlarged; only the pixels showing that area are rewritten, inverted while the
    // picture is. Not a step: the step that began the live picture gives back what was there.
    void updateFrom(const QImage& screen, const QRect& area);

    // Keeps the tool's mark as it stands (one step); an empty one is not kept.
    void commit(const DrawTool& tool);
    void removeMark(int index);
    void moveMark(int index, QPoint offset);
    void reshapeMark(int index, int handle, QPoint to);
    void restyleMark(int index, const DrawStyle& style);
    void setMarkText(int index, const QString& text);
    // Cuts the picture and its marks to `area` (clipped to the picture) as one step.
    void crop(const QRect& area);
    // Inverts every colour, marks included, as one step; twice gives the picture back.
    void invertColors();

    int markCount() const { return int(m_marks.size()); }
    const DrawTool& mark(int index) const { return *m_marks[size_t(index)]; }
    // Where the mark lies in the list; -1 when it is not on the picture.
    int indexOf(const DrawTool* mark) const;
    // The topmost mark painting within `slack` pixels of the point; -1 when none.
    int markAt(QPoint at, int slack) const;
    // Paints the marks (those within `area`) in their order, as image() has them; the mark
    // `hidden` is left out (it is being dragged, shown by the editor).
    void paintMarks(QPainter& painter, const QRect& area, int hidden = -1) const;

    // Numbered markers on the picture as it stands.
    int markerCount() const;
    bool isInverted() const { return m_inverted; }

    PictureHistory* history() { return &m_history; }
    const PictureHistory* history() const { return &m_history; }

signals:
    // What image() holds changed within this rectangle (the whole picture when replaced).
    void changed(const QRect& area);
    // A mark changed as a step: `now`, a new object, takes the place of `was`.
    void markReplaced(const DrawTool* was, const DrawTool* now);

private:
    friend class MarkSlotCommand;
    friend class ChangeMarkCommand;
    friend class InvertCommand;
    friend class ReplacePictureCommand;
    friend class CropCommand;
    void insertMark(int index, std::shared_ptr<DrawTool> mark);
    std::shared_ptr<DrawTool> takeMark(int index);
    std::shared_ptr<DrawTool> swapMark(int index, std::shared_ptr<DrawTool> mark);
    std::shared_ptr<DrawTool> markPointer(int index) const { return m_marks[size_t(index)]; }
    // Replaces everything the picture holds, giving back what it held.
    void swapContent(QImage& pixels, MarkList& marks, bool& inverted);
    void setPixels(const QImage& pixels);
    void translateMarks(QPoint offset);
    void invertAll();
    void invertArea(const QRect& area);
    void renumber();
    void marksChanged(const QRect& area);

    QImage m_pixels;
    MarkList m_marks;
    bool m_inverted = false;
    mutable QImage m_flat; // image(), made again when asked after a change
    mutable bool m_flatValid = false;
    PictureHistory m_history;
};
