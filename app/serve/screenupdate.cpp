// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/screenupdate.h"

#include "decode/rgb565.h"

#include <array>

namespace ScreenUpdate {
namespace {

// Up to 256 colours in a small open-addressed table: a region's colours are counted once.
class ColourTable {
public:
    // The colour's index, or -1 once more than 256 colours were seen.
    int indexOf(QRgb c) {
        // The top byte is forced to opaque, so pixels that differ only there share one entry.
        const QRgb key = c | 0xFF000000u;
        quint32 slot = (key * 2654435761u) >> 23; // 9 bits: 512 slots
        // Linear probing, wrapping from slot 511 to 0. It ends because at most 256 of the 512
        // slots are ever taken and none is freed.
        while (m_used[slot]) {
            if (m_keys[slot] == key)
                return m_index[slot];
            slot = (slot + 1) & 511;
        }
        // Tested after the probe, so a colour already in a full table still gets its index.
        if (m_colours.size() == 256)
            return -1;
        m_used[slot] = true;
        m_keys[slot] = key;
        // Indices follow the order of first appearance, which is also the order in which colours()
        // is written out as the palette.
        m_index[slot] = int(m_colours.size());
        m_colours.append(key);
        return m_index[slot];
    }
    const QList<QRgb>& colours() const { return m_colours; }

private:
    std::array<bool, 512> m_used{};
    std::array<QRgb, 512> m_keys{};
    std::array<int, 512> m_index{};
    QList<QRgb> m_colours;
};

void putWord(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void putRgb(QByteArray& out, QRgb c) {
    out.append(char(qRed(c)));
    out.append(char(qGreen(c)));
    out.append(char(qBlue(c)));
}

QByteArray header(Kind kind, const QRect& r) {
    QByteArray out;
    out.append(char(kind));
    putWord(out, r.x());
    putWord(out, r.y());
    putWord(out, r.width());
    putWord(out, r.height());
    return out;
}

// The caller must make sure that at + 1 is inside the message. Without the casts, a byte of 0x80
// or more could sign-extend into the high bits.
int word(QByteArrayView m, int at) {
    return uchar(m[at]) | (uchar(m[at + 1]) << 8);
}

} // namespace

// The first pass over the region collects palette indices and tests for exact 565 at the same
// time. The sizes are then compared, and only the 565 and 888 kinds read the pixels a second time.
QByteArray encodeRegion(const QImage& screen, const QRect& r) {
    const qsizetype pixels = qsizetype(r.width()) * r.height();
    ColourTable table;
    QByteArray indices(pixels, Qt::Uninitialized);
    bool fitsPalette = true;
    bool exact565 = true;
    qsizetype n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x, ++n) {
            const QRgb c = line[x] | 0xFF000000u;
            if (exact565 && rgb565ToRgb(rgbToRgb565(c)) != c)
                exact565 = false;
            if (fitsPalette) {
                const int i = table.indexOf(c);
                // From the 257th colour on, `indices` is incomplete. Clearing the flag rules out
                // both palette kinds below, so it is not sent.
                if (i < 0)
                    fitsPalette = false;
                else
                    indices[n] = char(i);
            }
        }
    }
    const qsizetype colours = table.colours().size();
    // One colour takes 9 + 3 = 12 bytes, whatever the area.
    if (fitsPalette && colours == 1) {
        QByteArray out = header(Kind::Fill, r);
        putRgb(out, table.colours().first());
        return out;
    }
    const qsizetype paletteBytes = 1 + 3 * colours;
    // -1 marks a kind that cannot hold the region exactly. For 100 pixels in 5 colours the palette
    // takes 1 + 15 = 16 bytes, so size4 is 66, size8 is 116 and size565, if exact, is 200:
    // Palette4 is sent.
    const qsizetype size4 = fitsPalette && colours <= 16 ? paletteBytes + (pixels + 1) / 2 : -1;
    const qsizetype size8 = fitsPalette ? paletteBytes + pixels : -1;
    const qsizetype size565 = exact565 ? 2 * pixels : -1;
    if (size4 >= 0 && (size565 < 0 || size4 <= size565)) {
        QByteArray out = header(Kind::Palette4, r);
        // Stored less one, so that 256 colours fit in a byte.
        out.append(char(colours - 1));
        for (QRgb c : table.colours())
            putRgb(out, c);
        // With an odd number of pixels, the low nibble of the last byte is zero.
        for (qsizetype i = 0; i < pixels; i += 2)
            out.append(char((indices[i] << 4) | (i + 1 < pixels ? indices[i + 1] : 0)));
        return out;
    }
    // 20 colours need 61 palette bytes. At 100 pixels that makes 161 against 200 and Palette8 is
    // sent; at 40 pixels it is 101 against 80 and Rgb565 wins.
    if (size8 >= 0 && (size565 < 0 || size8 <= size565)) {
        QByteArray out = header(Kind::Palette8, r);
        out.append(char(colours - 1));
        for (QRgb c : table.colours())
            putRgb(out, c);
        out.append(indices);
        return out;
    }
    // Rgb888 is left for regions with more than 256 colours of which at least one does not survive
    // 565.
    QByteArray out = header(exact565 ? Kind::Rgb565 : Kind::Rgb888, r);
    out.reserve(HeaderSize + (exact565 ? 2 : 3) * pixels);
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            if (exact565)
                putWord(out, rgbToRgb565(line[x]));
            else
                putRgb(out, line[x]);
        }
    }
    return out;
}

// Every check comes before the first write, which is how a refused message leaves the picture
// unchanged.
bool applyRegion(QImage& screen, QByteArrayView m) {
    if (m.size() < HeaderSize || screen.format() != QImage::Format_RGB32)
        return false;
    // The words are unsigned, so x and y cannot be negative; a zero width or height is caught as
    // an empty rectangle.
    const QRect r(word(m, 1), word(m, 3), word(m, 5), word(m, 7));
    if (r.isEmpty() || !screen.rect().contains(r))
        return false;
    const qsizetype pixels = qsizetype(r.width()) * r.height();
    const QByteArrayView body = m.sliced(HeaderSize);
    QList<QRgb> palette;
    qsizetype dataAt = 0;
    const auto kind = Kind(uchar(m[0]));
    if (kind == Kind::Palette4 || kind == Kind::Palette8) {
        if (body.isEmpty())
            return false;
        const int count = uchar(body[0]) + 1;
        // The count byte comes from the message, so the palette's length is checked before its
        // entries are read.
        if (body.size() < 1 + 3 * count)
            return false;
        for (int i = 0; i < count; ++i)
            palette << qRgb(uchar(body[1 + 3 * i]), uchar(body[2 + 3 * i]), uchar(body[3 + 3 * i]));
        dataAt = 1 + 3 * count;
    }
    const QByteArrayView data = body.sliced(dataAt);
    qsizetype need = 0;
    switch (kind) {
    case Kind::Fill:
        need = 3;
        break;
    case Kind::Palette4:
        need = (pixels + 1) / 2;
        break;
    case Kind::Palette8:
        need = pixels;
        break;
    case Kind::Rgb565:
        need = 2 * pixels;
        break;
    case Kind::Rgb888:
        need = 3 * pixels;
        break;
    default:
        return false;
    }
    // The length must match exactly. The pixel loops below index `data` without further checks and
    // rely on this.
    if (data.size() != need)
        return false;
    // Indices past the palette are refused before a pixel changes.
    if (kind == Kind::Palette4 || kind == Kind::Palette8)
        for (qsizetype i = 0; i < pixels; ++i) {
            // Pixel 3 of a Palette4 message is in byte 1, low nibble. The 0xF mask belongs to the
            // Palette4 branch only; Palette8 uses the whole byte.
            const int index =
                kind == Kind::Palette8 ? uchar(data[i]) : (uchar(data[i / 2]) >> (i % 2 ? 0 : 4)) & 0xF;
            if (index >= palette.size())
                return false;
        }
    qsizetype n = 0;
    // `n` runs on across rows, since the message has no padding between them, while `line` is
    // fetched anew for each row of the image.
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(screen.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x, ++n) {
            switch (kind) {
            case Kind::Fill:
                line[x] = qRgb(uchar(data[0]), uchar(data[1]), uchar(data[2]));
                break;
            case Kind::Palette4:
                line[x] = palette[(uchar(data[n / 2]) >> (n % 2 ? 0 : 4)) & 0xF];
                break;
            case Kind::Palette8:
                line[x] = palette[uchar(data[n])];
                break;
            case Kind::Rgb565:
                line[x] = rgb565ToRgb(quint16(word(data, int(2 * n))));
                break;
            case Kind::Rgb888:
                line[x] = qRgb(uchar(data[3 * n]), uchar(data[3 * n + 1]), uchar(data[3 * n + 2]));
                break;
            }
        }
    }
    return true;
}

} // namespace ScreenUpdate
