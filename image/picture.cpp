// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/picture.h"

#include "image/drawtool.h"
#include "image/markcommands.h"
#include "image/numberedmarkertool.h"
#include "image/picturecommands.h"
#include "image/upscale.h"

#include <QPainter>
#include <algorithm>
#include <cstring>

namespace {
// Holds the picture's pixels and its list of marks, and turns each edit into a history step. A
// public edit checks its arguments, builds a step and pushes it; the push runs the step's redo(),
// which comes back into the private methods here to do the work. Those methods drop the flattened
// cache and emit changed(), so image() paints the marks over the pixels again when next asked.
// setImage() and updateFrom() differ: the first clears the history, and the second rewrites pixels
// in place without a step when an area of the live screen changes.
QColor inverted(const QColor& c) {
    return QColor(255 - c.red(), 255 - c.green(), 255 - c.blue(), c.alpha());
}
} // namespace

Picture::Picture(QObject* parent) : QObject(parent), m_history(this) {}

Picture::~Picture() {
    // The steps refer to the picture: they go while it is whole.
    m_history.clear();
}

const QImage& Picture::image() const {
    if (!m_flatValid) {
        // The assignment shares the pixel data; opening a painter on m_flat detaches it, so the
        // marks are painted on a copy and m_pixels keeps the bare picture.
        m_flat = m_pixels;
        if (!m_marks.empty() && !m_flat.isNull()) {
            QPainter p(&m_flat);
            paintMarks(p, m_flat.rect());
        }
        m_flatValid = true;
    }
    return m_flat;
}

void Picture::setImage(const QImage& image) {
    // The steps go first, as they refer to marks and pixels that the next lines replace.
    m_history.clear();
    m_marks.clear();
    m_inverted = false;
    // RGB32 gives the four bytes per pixel that the row copy in updateFrom() and the QRgb access
    // in invertArea() count on.
    setPixels(image.convertToFormat(QImage::Format_RGB32));
}

void Picture::setPixels(const QImage& pixels) {
    m_pixels = pixels;
    marksChanged(m_pixels.rect());
}

void Picture::replaceImage(const QImage& image, bool inverted) {
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (inverted)
        pixels.invertPixels();
    m_history.push(std::make_unique<ReplacePictureCommand>(*this, std::move(pixels), inverted));
}

void Picture::updateFrom(const QImage& screen, const QRect& area) {
    if (m_pixels.size() == QSize()) {
        replaceImage(screen);
        return;
    }
    QRect r;
    if (m_pixels.size() != screen.size()) {
        r = stretchNearestArea(screen, area, m_pixels);
    } else {
        // At equal sizes the rows are copied as they are, so `screen` must have four bytes per
        // pixel too: an area 10 pixels wide from column 5 copies 40 bytes at offset 20. An area
        // wholly outside the screen gives an empty rectangle and no pass of the loop.
        r = area.intersected(screen.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(m_pixels.scanLine(y) + 4 * r.left(), screen.constScanLine(y) + 4 * r.left(),
                        size_t(r.width()) * 4);
    }
    // The rows just written have the screen's own colours. Only they are inverted, as inverting
    // the rest again would turn it back.
    if (m_inverted)
        invertArea(r);
    marksChanged(r);
}

void Picture::commit(const DrawTool& tool) {
    // A mark wholly outside the picture would leave a step with nothing to see, so none is pushed.
    if (tool.bounds().intersected(m_pixels.rect()).isEmpty())
        return;
    m_history.push(std::make_unique<AddMarkCommand>(*this, tool.clone()));
}

void Picture::removeMark(int index) {
    if (index >= 0 && index < markCount())
        m_history.push(std::make_unique<DeleteMarkCommand>(*this, index));
}

void Picture::moveMark(int index, QPoint offset) {
    if (index >= 0 && index < markCount() && !offset.isNull())
        m_history.push(std::make_unique<MoveMarkCommand>(*this, index, offset));
}

void Picture::reshapeMark(int index, int handle, QPoint to) {
    if (index < 0 || index >= markCount())
        return;
    // The handle is checked against the mark's own list, and one dropped where it already lies
    // makes no step.
    const QList<QPoint> handles = mark(index).handles();
    if (handle >= 0 && handle < handles.size() && handles[handle] != to)
        m_history.push(std::make_unique<ReshapeMarkCommand>(*this, index, handle, to));
}

void Picture::restyleMark(int index, const DrawStyle& style) {
    if (index >= 0 && index < markCount())
        m_history.push(std::make_unique<RestyleMarkCommand>(*this, index, style));
}

void Picture::setMarkText(int index, const QString& text) {
    if (index >= 0 && index < markCount())
        m_history.push(std::make_unique<EditTextCommand>(*this, index, text));
}

void Picture::crop(const QRect& area) {
    // A rectangle dragged up or to the left has negative sizes until normalized. Keeping nothing
    // or the whole picture makes no step.
    const QRect kept = area.normalized().intersected(m_pixels.rect());
    if (!kept.isEmpty() && kept != m_pixels.rect())
        m_history.push(std::make_unique<CropCommand>(*this, kept));
}

void Picture::invertColors() {
    if (!m_pixels.isNull())
        m_history.push(std::make_unique<InvertCommand>(*this));
}

// Goes from the end of the list, which is painted last and so lies on top. A slack of 3 tests a
// square of 7 by 7 pixels around the point.
int Picture::markAt(QPoint at, int slack) const {
    const QRect near(at - QPoint(slack, slack), at + QPoint(slack, slack));
    for (int i = markCount() - 1; i >= 0; --i) {
        const DrawTool& m = mark(i);
        const QRect box = m.bounds().intersected(near);
        if (box.isEmpty())
            continue;
        // What the mark paints near the point decides, so a thin line is hit on the line only.
        QImage mask(box.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents; without the fill, leftover alpha could count as a
        // hit.
        mask.fill(Qt::transparent);
        QPainter p(&mask);
        p.translate(-box.topLeft());
        m.paint(p);
        p.end();
        for (int y = 0; y < mask.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                if (qAlpha(line[x]) != 0)
                    return i;
        }
    }
    return -1;
}

void Picture::paintMarks(QPainter& painter, const QRect& area, int hidden) const {
    for (int i = 0; i < markCount(); ++i)
        if (i != hidden && m_marks[size_t(i)]->bounds().intersects(area))
            m_marks[size_t(i)]->paint(painter);
}

int Picture::indexOf(const DrawTool* mark) const {
    const auto found =
        std::find_if(m_marks.begin(), m_marks.end(), [mark](const auto& m) { return m.get() == mark; });
    return mark && found != m_marks.end() ? int(found - m_marks.begin()) : -1;
}

int Picture::markerCount() const {
    return int(
        std::count_if(m_marks.begin(), m_marks.end(), [](const auto& m) { return m->placesMarker(); }));
}

void Picture::insertMark(int index, std::shared_ptr<DrawTool> mark) {
    // The bounds are read before the pointer is moved into the list, after which `mark` is null.
    const QRect area = mark->bounds();
    m_marks.insert(m_marks.begin() + index, std::move(mark));
    renumber();
    marksChanged(area);
}

std::shared_ptr<DrawTool> Picture::takeMark(int index) {
    // This copy keeps the mark alive past the erase, for its bounds and for the caller.
    std::shared_ptr<DrawTool> taken = m_marks[size_t(index)];
    m_marks.erase(m_marks.begin() + index);
    renumber();
    marksChanged(taken->bounds());
    return taken;
}

std::shared_ptr<DrawTool> Picture::swapMark(int index, std::shared_ptr<DrawTool> mark) {
    std::swap(m_marks[size_t(index)], mark);
    renumber();
    // After the swap `mark` is the old one. The union repaints both places, the one left and the
    // one taken.
    marksChanged(mark->bounds().united(m_marks[size_t(index)]->bounds()));
    // Both objects are still alive here, the old one held by `mark`, so listeners can pass from
    // one pointer to the other.
    emit markReplaced(mark.get(), m_marks[size_t(index)].get());
    return mark;
}

void Picture::swapContent(QImage& pixels, MarkList& marks, bool& inverted) {
    m_pixels.swap(pixels);
    m_marks.swap(marks);
    std::swap(m_inverted, inverted);
    renumber();
    marksChanged(m_pixels.rect());
}

void Picture::translateMarks(QPoint offset) {
    for (auto& m : m_marks)
        m->translate(offset);
    marksChanged(m_pixels.rect());
}

void Picture::renumber() {
    // Markers count in the order they lie on the picture: one taken away closes the gap.
    int n = 0;
    // With markers 1, 2 and 3, taking away the second makes the third number 2. Callers renumber
    // before marksChanged(), so a listener that asks for image() gets the new numbers.
    for (auto& m : m_marks)
        if (auto* marker = dynamic_cast<NumberedMarkerTool*>(m.get()))
            marker->setNumber(++n);
}

void Picture::marksChanged(const QRect& area) {
    m_flatValid = false;
    // Letting go of the old copy frees its memory, or ends its sharing with m_pixels.
    m_flat = QImage();
    emit changed(area);
}

void Picture::invertArea(const QRect& area) {
    const QRect r = area.intersected(m_pixels.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(m_pixels.scanLine(y));
        // Flips the three colour bytes and leaves the top byte: 0xff102030 becomes 0xffefdfcf.
        for (int x = r.left(); x <= r.right(); ++x)
            line[x] ^= 0x00ffffff;
    }
}

// Recolours the marks in place, as the same objects. Marks that only a step holds keep their
// colours, which fits: walking the history in order brings them back only where this inversion is
// not in force.
void Picture::invertAll() {
    m_pixels.invertPixels();
    // A mark in the inverted colours on the inverted pixels gives the inverted flat picture.
    for (auto& m : m_marks) {
        DrawStyle style = m->style();
        style.lineColor = inverted(style.lineColor);
        style.textColor = inverted(style.textColor);
        style.textBackground = inverted(style.textBackground);
        m->setStyle(style);
    }
    m_inverted = !m_inverted;
    marksChanged(m_pixels.rect());
}
