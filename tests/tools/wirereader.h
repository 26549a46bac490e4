// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/rgb565.h"
#include "instrumentfirmware.h"

#include <QImage>
#include <QMetaType>
#include <QRect>
#include <QVector>
#include <optional>

// The stand-in's wire bytes, checked against the firmware formats with readers written here,
// so a fault in the app's own parsers cannot hide one in the stand-in.
namespace StandInTest {
// Drops the boundaries between parts, so tests compare the bytes and not how the firmware cut its
// output.
inline QByteArray joined(const InstrumentFirmware::Output& output) {
    QByteArray all;
    for (const auto& part : output)
        all += part.bytes;
    return all;
}

// Fed one byte at a time: the shell must not care how the bytes arrive.
inline QByteArray feed(InstrumentFirmware& firmware, const QByteArray& bytes) {
    QByteArray all;
    for (char c : bytes)
        all += joined(firmware.receive(QByteArrayView(&c, 1)));
    return all;
}

inline FirmwareSetup setupFor(StandInFamily family, const QString& version = {}) {
    FirmwareSetup s;
    s.family = family;
    s.version = version;
    return s;
}

// Low byte first: 34 12 gives 0x1234. The casts to uchar keep a byte of 0x80 or more from turning
// negative where char is signed. The caller must make sure that at + 1 is inside b.
inline quint16 u16(const QByteArray& b, qsizetype at) {
    return quint16(uchar(b[at]) | (uchar(b[at + 1]) << 8));
}

// Pixels are high byte first, unlike the numbers u16 reads. The input must hold 2 * width * height
// bytes.
inline QImage bigEndianPixels(const QByteArray& bytes, int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const qsizetype at = 2 * (qsizetype(y) * width + x);
            img.setPixel(x, y, rgb565ToRgb(quint16((uchar(bytes[at]) << 8) | uchar(bytes[at + 1]))));
        }
    return img;
}

// PackBits: a count c of 0 or more is followed by c + 1 literal bytes, a negative one by a byte to
// repeat 1 - c times, and -128 is skipped. So 02 41 42 43 FE 58 unpacks to ABCXXX. Input that ends
// inside a run gives nullopt, while empty input gives an empty array.
inline std::optional<QByteArray> unpackBits(const QByteArray& packed) {
    QByteArray out;
    for (qsizetype i = 0; i < packed.size();) {
        const int c = qint8(packed[i++]);
        if (c >= 0) {
            if (i + c + 1 > packed.size())
                return std::nullopt;
            out += packed.mid(i, c + 1);
            i += c + 1;
        } else if (c != -128) {
            if (i >= packed.size())
                return std::nullopt;
            out += QByteArray(1 - c, packed[i++]);
        }
    }
    return out;
}

// For a bulk, payload holds the pixels of region row by row; for a fill, it holds the two bytes of
// one colour.
struct Push {
    bool bulk = false;
    QRect region;
    QByteArray payload;
};

// Splits a stream of pushes, each ending in `trailer`; false when one is framed wrongly.
inline bool splitPushes(const QByteArray& stream, const QByteArray& trailer, QVector<Push>* pushes) {
    qsizetype at = 0;
    while (at < stream.size()) {
        Push p;
        const QByteArray marker = stream.mid(at, 6);
        if (marker != "bulk\r\n" && marker != "fill\r\n")
            return false;
        p.bulk = marker == "bulk\r\n";
        // After the 6-byte marker come x, y, width and height at two bytes each, so the payload
        // starts at 14.
        p.region = QRect(qint16(u16(stream, at + 6)), qint16(u16(stream, at + 8)),
                         qint16(u16(stream, at + 10)), qint16(u16(stream, at + 12)));
        const qsizetype size = p.bulk ? 2 * qsizetype(p.region.width()) * p.region.height() : 2;
        p.payload = stream.mid(at + 14, size);
        // mid() returns fewer bytes at the end of the stream, so a cut payload shows up as a wrong
        // size.
        if (p.payload.size() != size || stream.mid(at + 14 + size, trailer.size()) != trailer)
            return false;
        at += 14 + size + trailer.size();
        // The list is never cleared, so pushes read before a framing error stay in it.
        pushes->append(p);
    }
    return true;
}

inline void applyPush(QImage& img, const Push& p) {
    const QImage bulk = p.bulk ? bigEndianPixels(p.payload, p.region.width(), p.region.height()) : QImage();
    for (int y = 0; y < p.region.height(); ++y)
        for (int x = 0; x < p.region.width(); ++x)
            img.setPixel(p.region.x() + x, p.region.y() + y,
                         p.bulk ? bulk.pixel(x, y)
                                : rgb565ToRgb(quint16((uchar(p.payload[0]) << 8) | uchar(p.payload[1]))));
}
} // namespace StandInTest

// Lets a StandInFamily be a column of test data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(StandInFamily)
