// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/compressedencoder.h"

#include <QByteArray>
#include <QImage>

// Replies as instruments put them on the wire, for the tests of the readers that take them.
namespace WireBytes {
inline const QByteArray rawEcho = QByteArrayLiteral("capture\r\n");
inline const QByteArray rleEcho = QByteArrayLiteral("capture rle\r\n");
inline const QByteArray prompt = QByteArrayLiteral("ch> ");

inline QByteArray le16(int v) {
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

// The compressed bytes of a screen, from its header to its last row.
inline QByteArray compressed(const QImage& screen) {
    return encodeCompressedFrame(screen, paletteOfScreen(screen));
}
} // namespace WireBytes
