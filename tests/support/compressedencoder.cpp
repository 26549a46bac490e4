// SPDX-License-Identifier: GPL-3.0-or-later
#include "compressedencoder.h"

#include "decode/rgb565.h"
#include "decode/types.h"

#include <vector>

namespace {

// Packs a screen into a header, an RGB565 palette and one run-length coded row of palette indices
// after another. paletteOfScreen can gather the palette that encodeCompressedFrame takes; the
// encoder then looks up each pixel's index and has packRow shorten the row. A screen or palette
// that does not fit the form throws PanelError, so no partial frame is returned.
void appendLe16(QByteArray& out, int v) {
    out.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

// PackBits as the firmware writes it: repeats of three or more become a run, the rest literals.
void packRow(const uchar* idx, int width, QByteArray& out) {
    int i = 0;
    while (i < width) {
        int run = 1;
        while (i + run < width && run < 128 && idx[i + run] == idx[i])
            ++run;
        if (run >= 3) {
            // A run is stored as a negative count and one index: 3 equal pixels give -2, the
            // longest run of 128 gives -127.
            out.append(char(1 - run)).append(char(idx[i]));
            i += run;
            continue;
        }
        const int start = i;
        while (i < width && i - start < 128) {
            // A literal stops where a run of three starts. It still holds at least one index, as a
            // run at its first pixel was taken above, so the outer loop moves on.
            if (i + 2 < width && idx[i] == idx[i + 1] && idx[i] == idx[i + 2])
                break;
            ++i;
        }
        // Literals store their length less one, 0 to 127. The row 7 7 7 4 5 becomes -2 7, then 1 4
        // 5.
        out.append(char(i - start - 1)).append(reinterpret_cast<const char*>(idx + start), i - start);
    }
}

} // namespace

QVector<quint16> paletteOfScreen(const QImage& screen, int maxEntries) {
    const QImage img = screen.convertToFormat(QImage::Format_RGB32);
    QVector<quint16> palette;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const quint16 w = rgbToRgb565(line[x]);
            if (palette.contains(w))
                continue;
            // Checked only for a new colour, so a screen with exactly maxEntries colours passes.
            if (palette.size() == maxEntries)
                throw PanelError(QStringLiteral("The screen has more than %1 colours").arg(maxEntries));
            palette.append(w);
        }
    }
    return palette;
}

QByteArray encodeCompressedFrame(const QImage& screen, const QVector<quint16>& palette) {
    if (palette.isEmpty() || palette.size() > 256)
        throw PanelError(QStringLiteral("A palette holds 1 to 256 colours, not %1").arg(palette.size()));
    if (screen.width() < 1 || screen.height() < 1 || screen.width() > 0xFFFF || screen.height() > 0xFFFF)
        throw PanelError(QStringLiteral("No compressed form for a %1 x %2 screen")
                             .arg(screen.width())
                             .arg(screen.height()));
    // One slot for each RGB565 value; signed 16 bits hold both -1 for no entry and indices up to
    // 255.
    std::vector<qint16> indexOf(0x10000, -1);
    // Filled from the back so that, of duplicate colours, the lowest index is written last and
    // stays.
    for (int i = palette.size() - 1; i >= 0; --i)
        indexOf[palette[i]] = qint16(i);

    const QImage img = screen.convertToFormat(QImage::Format_RGB32);
    const int width = img.width(), height = img.height();
    QByteArray out;
    out.append("BM", 2);
    appendLe16(out, width);
    appendLe16(out, height);
    out.append(char(8)).append(char(1));
    appendLe16(out, 2 * int(palette.size()));
    // Palette words go high byte first, unlike the little-endian sizes around them.
    for (quint16 w : palette)
        out.append(char(w >> 8)).append(char(w & 0xFF));

    std::vector<uchar> indices(size_t(width), 0);
    QByteArray row;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const qint16 i = indexOf[rgbToRgb565(line[x])];
            if (i < 0)
                throw PanelError(
                    QStringLiteral("Pixel (%1, %2) has a colour outside the palette").arg(x).arg(y));
            indices[size_t(x)] = uchar(i);
        }
        row.clear();
        packRow(indices.data(), width, row);
        // The packed length goes before the row, so the row is packed into its own buffer first.
        appendLe16(out, int(row.size()));
        out.append(row);
    }
    return out;
}
