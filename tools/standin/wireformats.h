// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QVector>
#include <vector>

// The stand-in's own encoder for the compressed screen, split where the firmware pauses to read
// back each row; it stays apart from decode/'s so the stand-in checks the app's decoder rather
// than agreeing with it by construction. Live pushes use capture/livepush.h, whose bytes its
// tests check against hand-written firmware output.
namespace StandInWire {

// One row of palette indices as PackBits: a control byte c read as signed, 0..127 copies the next
// c + 1 bytes, -1..-127 repeats the next byte 1 - c times.
QByteArray packBitsRow(const uchar* indices, int count);

// "capture rle" from NanoVNA-D 1.2.38 on (NanoVNA-X to 0.9.90, tinySA Ultra from 1.4-252),
// split where the firmware pauses to read back a row.
struct CompressedCapture {
    QByteArray head;              // 'B' 'M', u16 w, u16 h, u8 8, u8 1, u16 64, 32 RGB565 big-endian
    std::vector<QByteArray> rows; // each: u16 n, then n bytes of PackBits
};
// Every pixel of the screen must be one of the palette's colours; throws PanelError otherwise.
CompressedCapture compressedCapture(const QImage& screen, const QVector<quint16>& palette);

// Raw capture rows as the family sends them, one part per row of the frame buffer.
std::vector<QByteArray> splitRows(const QByteArray& frame, int rowBytes);

// The NanoVNA V2 screenshot header: u16 LE width, u16 LE height, u8 bits per pixel.
QByteArray v2ScreenHeader(int width, int height);

} // namespace StandInWire
