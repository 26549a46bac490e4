/*
 * Turns pictures into the raw bytes an instrument would send and draws a deterministic screen to
 * feed through that path. The encoder is the inverse of decodeFrame: it walks the screen pixel by
 * pixel, packs each colour into a 16-bit word and stores it at the position and byte order the
 * format asks for. The test screen uses colours that survive that packing unchanged, so encoding
 * and decoding it can be compared pixel for pixel.
 */
#include "decode/encode.h"

#include "decode/rgb565.h"
#include "decode/types.h"

#include <QPainter>
#include <QRandomGenerator>
#include <cmath>

QByteArray encodeFrame(const FrameFormat& f, const QImage& screen) {
    // The loops below take their bounds from the format, not from the picture, so a smaller
    // picture would be read past its end.
    if (screen.width() != f.width || screen.height() != f.height)
        throw PanelError(QStringLiteral("Picture is %1 x %2, the screen is %3 x %4")
                             .arg(screen.width())
                             .arg(screen.height())
                             .arg(f.width)
                             .arg(f.height));
    // The 32-bit format is what allows each scan line to be read as an array of QRgb below.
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
            // Must match quadrantOffset in the decoder. On an 800 x 480 frame, pixel (3, 1) goes
            // to row 0 + 240, column 1 + 400, which is word 192401.
            if (f.quadrants)
                index = qint64((y / 2) + (x % 2) * hh) * W + (x / 2) + (y % 2) * hw;
            const uchar hi = uchar(word >> 8), lo = uchar(word & 0xFF);
            bytes[2 * index] = f.lowByteFirst ? lo : hi;
            bytes[2 * index + 1] = f.lowByteFirst ? hi : lo;
        }
    }
    return out;
}

QImage builtInTestScreen(int width, int height, quint32 seed) {
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 0));
    const int left = width / 16, top = height / 16;
    const int gw = width - 2 * left, gh = height - 2 * top;
    const QRgb grid = qRgb(128, 128, 128);
    for (int i = 0; i <= 10; ++i) {
        // At 320 x 240 the margins are 20 and 15, so the columns run from 20 to 300 in steps of
        // 28. Sides of at least 16 give a margin of one pixel or more, which keeps the last line
        // inside the picture.
        const int x = left + gw * i / 10, y = top + gh * i / 10;
        for (int yy = top; yy <= top + gh; ++yy)
            img.setPixel(x, yy, grid);
        for (int xx = left; xx <= left + gw; ++xx)
            img.setPixel(xx, y, grid);
    }
    // One-pixel traces: the colours a byte-order or channel mix-up garbles first.
    const QRgb traces[] = {qRgb(248, 252, 0), qRgb(0, 252, 248), qRgb(248, 0, 248), qRgb(0, 252, 0)};
    for (int t = 0; t < 4; ++t) {
        for (int x = left; x <= left + gw; ++x) {
            const double phase = double(x - left) / gw * 6.283 * (t + 1) / 2.0;
            // Each trace has its own phase and a height from 0.15 to 0.39 of the grid, so the
            // curves cross and differ in steepness.
            const int y = top + gh / 2 + int(std::lround(std::sin(phase + t) * gh * (0.15 + 0.08 * t)));
            img.setPixel(x, qBound(0, y, height - 1), traces[t]);
        }
    }
    // Labels in exact colours: drawn without antialiasing so no blended shades appear.
    {
        // The inner block ends the painter before the noise and corners are written directly into
        // the image.
        QPainter p(&img);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        QFont f = p.font();
        f.setPixelSize(qMax(8, height / 24));
        f.setStyleStrategy(QFont::NoAntialias);
        p.setFont(f);
        p.setPen(QColor(248, 252, 248));
        p.drawText(QRect(2, 0, width - 4, top), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("S11 LOGMAG 10dB/"));
        p.setPen(QColor(0, 252, 248));
        p.drawText(QRect(2, height - top, width - 4, top), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("START 50kHz  STOP 900MHz"));
    }
    // Noise block: every bit of every word matters somewhere in it.
    QRandomGenerator rng(seed);
    const int bw = qMax(4, width / 8), bh = qMax(4, height / 8);
    for (int y = height - top - bh - 2; y < height - top - 2; ++y)
        for (int x = width - left - bw - 2; x < width - left - 2; ++x) {
            const quint32 v = rng.generate();
            // The masks keep five, six and five high bits, exactly those RGB565 stores; any lower
            // bit would be lost in a round trip.
            img.setPixel(x, y, qRgb(int(v & 0xF8), int((v >> 8) & 0xFC), int((v >> 16) & 0xF8)));
        }
    // Pure primaries in the corners: easy to eyeball orientation and channel order.
    img.setPixel(0, 0, qRgb(248, 0, 0));
    img.setPixel(width - 1, 0, qRgb(0, 252, 0));
    img.setPixel(0, height - 1, qRgb(0, 0, 248));
    img.setPixel(width - 1, height - 1, qRgb(248, 252, 248));
    return img;
}
