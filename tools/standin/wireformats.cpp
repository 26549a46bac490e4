// SPDX-License-Identifier: GPL-3.0-or-later
#include "wireformats.h"

#include "decode/rgb565.h"
#include "decode/types.h"

#include <QHash>

namespace {
// Low byte first, and only the low 16 bits of the value survive the cast.
void appendU16(QByteArray& out, int value) {
    const quint16 v = quint16(value);
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void appendWordBigEndian(QByteArray& out, quint16 word) {
    out.append(char(word >> 8));
    out.append(char(word & 0xFF));
}

} // namespace

namespace StandInWire {

// Greedy, left to right: 5 5 5 7 8 8 becomes -2 5, 0 7, -1 8. A count of 0 gives an empty array.
QByteArray packBitsRow(const uchar* indices, int count) {
    QByteArray out;
    int i = 0;
    while (i < count) {
        int run = 1;
        // The cap of 128 keeps the control byte at -127 or above; a longer run goes on in a new
        // packet.
        while (i + run < count && run < 128 && indices[i + run] == indices[i])
            ++run;
        if (run >= 2) {
            out.append(char(qint8(1 - run)));
            out.append(char(indices[i]));
            i += run;
            continue;
        }
        int literal = 1;
        // A literal stops just before the next equal pair, so that the outer loop can pack the
        // pair as a run.
        while (i + literal < count && literal < 128 &&
               !(i + literal + 1 < count && indices[i + literal] == indices[i + literal + 1]))
            ++literal;
        out.append(char(literal - 1));
        out.append(reinterpret_cast<const char*>(indices + i), literal);
        i += literal;
    }
    return out;
}

CompressedCapture compressedCapture(const QImage& screen, const QVector<quint16>& palette) {
    if (palette.size() != 32)
        throw PanelError(QStringLiteral("The palette has %1 colours, not 32").arg(palette.size()));
    QHash<QRgb, uchar> index;
    // Counting down lets the lowest index win when two palette entries hold the same colour, since
    // insert replaces the earlier value.
    for (int i = palette.size() - 1; i >= 0; --i)
        index.insert(rgb565ToRgb(palette[i]), uchar(i));

    CompressedCapture c;
    c.head.append("BM", 2);
    appendU16(c.head, screen.width());
    appendU16(c.head, screen.height());
    c.head.append(char(8));
    c.head.append(char(1));
    appendU16(c.head, 2 * palette.size());
    // Unlike the u16 fields around them, the palette words go high byte first.
    for (quint16 word : palette)
        appendWordBigEndian(c.head, word);

    const QImage img = screen.convertToFormat(QImage::Format_RGB32);
    std::vector<uchar> line(size_t(img.width()));
    c.rows.reserve(size_t(img.height()));
    for (int y = 0; y < img.height(); ++y) {
        const auto* px = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // The lookup is exact, with no nearest colour; forcing the top byte to 0xFF keeps
            // alpha from deciding it.
            const auto it = index.constFind(px[x] | 0xFF000000u);
            if (it == index.constEnd())
                throw PanelError(QStringLiteral("Pixel %1, %2 is not a palette colour").arg(x).arg(y));
            line[size_t(x)] = *it;
        }
        const QByteArray packed = packBitsRow(line.data(), img.width());
        QByteArray row;
        // The length counts the packed bytes alone, without its own two.
        appendU16(row, packed.size());
        row += packed;
        c.rows.push_back(row);
    }
    return c;
}

// rowBytes must be positive, as it is the loop's step. A frame that is not a whole number of rows
// ends in a shorter part.
std::vector<QByteArray> splitRows(const QByteArray& frame, int rowBytes) {
    std::vector<QByteArray> rows;
    for (qsizetype at = 0; at < frame.size(); at += rowBytes)
        rows.push_back(frame.mid(at, rowBytes));
    return rows;
}

// Five bytes: 320 x 240 gives 40 01 F0 00 10 in hex.
QByteArray v2ScreenHeader(int width, int height) {
    QByteArray out;
    appendU16(out, width);
    appendU16(out, height);
    out.append(char(16));
    return out;
}

} // namespace StandInWire
