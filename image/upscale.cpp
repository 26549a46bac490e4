// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/upscale.h"

#include <vector>

// Scales by repeating or skipping pixels, either a whole image or just the part of a target that
// shows a changed source area. Both functions map target t to source t * sourceSize / targetSize,
// rounded down, so a partial update matches a full one.
QImage stretchNearest(const QImage& source, int width, int height) {
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    QImage out(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    if (out.isNull() || src.isNull())
        return out;
    const int sw = src.width(), sh = src.height();
    // The column mapping is the same for every row, so its divisions are done once.
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = int((qint64(x) * sw) / width);
    for (int y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(int((qint64(y) * sh) / height)));
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = in[columns[size_t(x)]];
    }
    return out;
}

namespace {
// The first target column (or row) whose source lies at or past `source`, for targets that
// map column t to source t * sourceSize / targetSize.
int firstTargetOf(int source, int sourceSize, int targetSize) {
    // Division rounded up: from 4 to 10 columns, source 1 starts at (10 + 3) / 4 = 3, as target 2
    // still maps to 0.
    return int((qint64(source) * targetSize + sourceSize - 1) / sourceSize);
}
} // namespace

QRect stretchNearestArea(const QImage& source, const QRect& sourceArea, QImage& target) {
    const QRect area = sourceArea.intersected(source.rect());
    if (area.isEmpty() || target.isNull() || source.isNull())
        return {};
    const int sw = source.width(), sh = source.height(), tw = target.width(), th = target.height();
    // The end is where the next source column starts, so neighbouring areas neither overlap nor
    // leave a gap. When shrinking, both may be equal and nothing is written.
    const int x0 = firstTargetOf(area.left(), sw, tw), x1 = firstTargetOf(area.right() + 1, sw, tw);
    const int y0 = firstTargetOf(area.top(), sh, th), y1 = firstTargetOf(area.bottom() + 1, sh, th);
    for (int y = y0; y < y1; ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(int((qint64(y) * sh) / th)));
        auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = x0; x < x1; ++x)
            line[x] = in[int((qint64(x) * sw) / tw)];
    }
    return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
}
