// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/screenshotfile.h"

#include "decode/types.h"

#include <QtEndian>
#include <cstring>

namespace {
// Decodes screenshot files held in memory into pictures. decode goes by the leading bytes: II or
// MM leads to decodeTiff, BM to Qt's BMP reader once the header's size passes, and anything else
// to a null image. decodeTiff reads the directory through Reader, which checks bounds on each
// access, gathers the pixels as packed RGB888 and then copies them into the image. Failures there
// are thrown as PanelError, which decode catches and hands back as text in why.
constexpr quint16 tagWidth = 256, tagHeight = 257, tagBits = 258, tagCompression = 259, tagPhotometric = 262,
                  tagStripOffsets = 273, tagSamples = 277;
constexpr quint16 typeShort = 3, typeLong = 4;
constexpr quint32 noCompression = 1, packBits = 32773;
// Where NanoVNA-X's pixels begin: the IFD of 7 entries ends there.
constexpr qsizetype xPixelStart = 8 + 2 + 7 * 12 + 4;

[[noreturn]] void bad(const char* what) {
    throw PanelError(
        QStringLiteral("Not a screenshot TIFF the instruments write: %1.").arg(QLatin1String(what)));
}

// Holds only a reference, so the byte array must outlive it.
struct Reader {
    const QByteArray& bytes;
    quint16 u16(qsizetype at) const {
        if (at < 0 || at + 2 > bytes.size())
            bad("the file ends inside its header");
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    }
    quint32 u32(qsizetype at) const {
        if (at < 0 || at + 4 > bytes.size())
            bad("the file ends inside its header");
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    }
};

// PackBits into exactly `out.size()` bytes; false when the input ends first.
bool unpackBits(const char* in, qsizetype inSize, QByteArray& out) {
    qsizetype i = 0, o = 0;
    // Ends once the output is full; input left over after that is ignored.
    while (o < out.size()) {
        if (i >= inSize)
            return false;
        // The control byte is signed: 2 means copy the next 3 bytes, -2 means repeat the next byte
        // 3 times.
        const int c = qint8(in[i++]);
        if (c >= 0) {
            // A run longer than the room left is cut, so a bad file cannot write past the buffer.
            const qsizetype n = std::min<qsizetype>(c + 1, out.size() - o);
            if (i + n > inSize)
                return false;
            std::memcpy(out.data() + o, in + i, size_t(n));
            i += c + 1;
            o += n;
        } else if (c != -128) { // -128 is a no-op
            if (i >= inSize)
                return false;
            const qsizetype n = std::min<qsizetype>(1 - c, out.size() - o);
            std::memset(out.data() + o, in[i++], size_t(n));
            o += n;
        }
    }
    return true;
}
} // namespace

namespace ScreenshotFile {

QImage decodeTiff(const QByteArray& bytes) {
    const Reader r{bytes};
    if (bytes.size() < 8 || !bytes.startsWith("II") || r.u16(2) != 42)
        bad("no little-endian TIFF header");
    const qsizetype ifd = r.u32(4);
    const int entries = r.u16(ifd);
    // These stand in for absent tags. A file without a sample count is refused below, because 1 is
    // not 3.
    quint32 width = 0, height = 0, compression = noCompression, photometric = 2, samples = 1, offset = 0;
    bool sizesAsLong = false;
    for (int i = 0; i < entries; ++i) {
        const qsizetype at = ifd + 2 + 12 * qsizetype(i);
        const quint16 tag = r.u16(at), type = r.u16(at + 2);
        // A SHORT fills only the first two bytes of the four-byte value field, so the other two
        // must not be read into the number.
        const quint32 value = type == typeShort ? r.u16(at + 8) : r.u32(at + 8);
        switch (tag) {
        case tagWidth:
            width = value;
            sizesAsLong = type == typeLong;
            break;
        case tagHeight:
            height = value;
            break;
        case tagBits:
            break; // 8, 8, 8 on NanoVNA-D; on NanoVNA-X it points into the pixels
        case tagCompression:
            compression = value;
            break;
        case tagPhotometric:
            photometric = value;
            break;
        case tagStripOffsets:
            offset = value;
            break;
        case tagSamples:
            samples = value;
            break;
        default:
            break;
        }
    }
    // Checked before the buffer is allocated: at 4096 x 4096 it takes 50331648 bytes, the most
    // this can ask for.
    if (width == 0 || height == 0 || width > quint32(maxSide) || height > quint32(maxSide))
        bad("no screen size");
    if (photometric != 2 || samples != 3)
        bad("not RGB with three samples a pixel");
    if (compression != packBits && compression != noCompression)
        bad("neither PackBits nor uncompressed");
    // LONG sizes together with exactly seven entries mark the NanoVNA-X layout; any other file is
    // taken at its StripOffsets.
    const qsizetype start = sizesAsLong && entries == 7 ? xPixelStart : qsizetype(offset);
    // Also catches a missing StripOffsets, which leaves the offset at 0.
    if (start < 8 || start >= bytes.size())
        bad("no pixels");
    QByteArray rgb(qsizetype(3) * width * height, '\0');
    if (compression == noCompression) {
        if (bytes.size() - start < rgb.size())
            bad("the pixels end early");
        std::memcpy(rgb.data(), bytes.constData() + start, size_t(rgb.size()));
    } else if (!unpackBits(bytes.constData() + start, bytes.size() - start, rgb)) {
        bad("the pixels end early");
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    const uchar* in = reinterpret_cast<const uchar*>(rgb.constData());
    // The source rows follow each other without padding, so one pointer runs through all of them.
    for (int y = 0; y < int(height); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < int(width); ++x, in += 3)
            row[x] = qRgb(in[0], in[1], in[2]);
    }
    return image;
}

QImage decode(const QByteArray& bytes, QString* why) {
    try {
        // Either TIFF byte order is settled here; MM is accepted only so that decodeTiff can
        // refuse it with a reason.
        if (bytes.startsWith("II") || bytes.startsWith("MM"))
            return decodeTiff(bytes);
    } catch (const PanelError& e) {
        if (why)
            *why = QString::fromUtf8(e.what());
        return {};
    }
    QImage image;
    // Qt's reader sizes its buffer from the header alone: a lying one is refused first.
    if (bytes.startsWith("BM") && bytes.size() >= 26) {
        const qint32 w = qFromLittleEndian<qint32>(bytes.constData() + 18);
        const qint32 h = qFromLittleEndian<qint32>(bytes.constData() + 22);
        // A negative height marks a BMP stored top row first, so both signs pass. A refused size
        // leaves the image null, which sets why below.
        if (w > 0 && w <= maxSide && h != 0 && h >= -maxSide && h <= maxSide)
            image = QImage::fromData(bytes, "BMP");
    }
    if (image.isNull() && why)
        *why = QStringLiteral("Not a picture PanelSnap reads (BMP or the instruments' TIFF).");
    return image;
}

} // namespace ScreenshotFile
