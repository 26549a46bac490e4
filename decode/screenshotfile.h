// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The pictures the instruments save on their SD card, decoded for a look or to mark up.
namespace ScreenshotFile {
// The largest width or height taken: the instruments' screens are far smaller.
inline constexpr int maxSide = 4096;

// BMP (the firmware's 16-bit BI_BITFIELDS, or any other Qt reads) or the firmware's TIFF. Null,
// with `why` set when given, when the bytes are neither.
QImage decode(const QByteArray& bytes, QString* why = nullptr);

// NanoVNA-D's TIFF: little-endian, one strip of RGB888 rows, PackBits or uncompressed, with no
// StripByteCounts. NanoVNA-X writes its sizes as LONG and leaves out the three BitsPerSample
// values, so its pixels start at 98 although StripOffsets says 104. Throws PanelError saying
// what is wrong with any other bytes.
QImage decodeTiff(const QByteArray& bytes);
} // namespace ScreenshotFile
