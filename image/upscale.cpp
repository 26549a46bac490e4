#include "image/upscale.h"

#include <vector>

QImage stretchNearest(const QImage& source, int width, int height) {
    const QImage src = source.convertToFormat(QImage::Format_RGB32);
    QImage out(qMax(width, 0), qMax(height, 0), QImage::Format_RGB32);
    if (out.isNull() || src.isNull())
        return out;
    const int sw = src.width(), sh = src.height();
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
