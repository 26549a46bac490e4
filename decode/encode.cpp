// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/encode.h"

#include "decode/rgb565.h"
#include "decode/types.h"


// Visits the picture in screen order and computes where each pixel's word belongs in the buffer,
// so the layouts differ only in the index.
QByteArray encodeFrame(const FrameFormat& f, const QImage& screen) {
    if (screen.width() != f.width || screen.height() != f.height)
        throw PanelError(QStringLiteral("Picture is %1 x %2, the screen is %3 x %4")
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(f.width)
                             .arg(f.height));
    // Gives 32-bit pixels whatever the input format, which the QRgb cast below relies on.
    const QImage img = screen.convertToFormat(QImage::Format_RGB32);
    const int W = f.width, H = f.height, hw = W / 2, hh = H / 2;
    QByteArray out(f.pixelBytes(), '\0');
    auto* bytes = reinterpret_cast<uchar*>(out.data());
    for (int y = 0; y < H; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < W; ++x) {
            QRgb q = line[x];
            if (f.redBlueSwapped)
                q = qRgb(qBlue(q), qGreen(q), qRed(q));
            const quint16 word = rgbToRgb565(q);
            qint64 index = qint64(y) * W + x;
            // Odd columns go to the lower half, odd rows to the right half. On an 8 x 4 screen, x
            // = 3, y = 1 lands in buffer row 2, column 5: index 21.
            if (f.quadrants)
                index = qint64((y / 2) + (x % 2) * hh) * W + (x / 2) + (y % 2) * hw;
            const uchar hi = uchar(word >> 8), lo = uchar(word & 0xFF);
            bytes[2 * index] = f.lowByteFirst ? lo : hi;
            bytes[2 * index + 1] = f.lowByteFirst ? hi : lo;
        }
    }
    return out;
}
