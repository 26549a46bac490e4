// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QVector>

// The compressed form of a screen as the NanoVNA-D firmware writes it ("capture rle"), for the
// tests of the readers that take it. The stand-in has its own encoder, which copies the
// firmware's byte grouping; this one only has to be valid.

// Palette entries the firmware sends.
constexpr int compressedPaletteEntries = 32;

// The bytes from the header to the last row: no echo and no prompt. Every pixel's RGB565
// colour must be in `palette` (PanelError otherwise); the first matching entry is used.
QByteArray encodeCompressedFrame(const QImage& screen, const QVector<quint16>& palette);

// The distinct RGB565 colours of a screen in the order they first appear; PanelError when
// there are more than `maxEntries`.
QVector<quint16> paletteOfScreen(const QImage& screen, int maxEntries = compressedPaletteEntries);
