// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QRect>

// One region of the instrument's screen as a WebSocket binary message to the page:
//   kind (1 byte), x, y, w, h (uint16 little-endian), then by kind
//   Fill:     r, g, b
//   Palette4: count - 1, count x (r, g, b), then two pixels a byte, high nibble first
//   Palette8: count - 1, count x (r, g, b), then a byte a pixel
//   Rgb565:   a uint16 little-endian a pixel (only where every pixel widens back exactly)
//   Rgb888:   r, g, b a pixel
// The smallest that holds the region exactly is chosen: the screens have few colours, so an
// update costs about what the instrument pushed for it.
namespace ScreenUpdate {
enum class Kind : quint8 { Fill = 1, Palette4 = 2, Palette8 = 3, Rgb565 = 4, Rgb888 = 5 };
inline constexpr int HeaderSize = 9;

// `screen` is Format_RGB32; `region` must lie within it.
QByteArray encodeRegion(const QImage& screen, const QRect& region);

// Applies a message to `screen` (Format_RGB32) as the page does; false, with the picture
// unchanged, for a message that is not a well-formed region within it.
bool applyRegion(QImage& screen, QByteArrayView message);
} // namespace ScreenUpdate
