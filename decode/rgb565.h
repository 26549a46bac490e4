// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>
#include <QtGlobal>

// Widening by shifts alone: full intensity is 248 / 252 / 248, never 255, as on the instruments'
// own screenshots.
inline QRgb rgb565ToRgb(quint16 word) {
    const quint32 w = word;
    return 0xFF000000u | ((w & 0xF800u) << 8) | ((w & 0x07E0u) << 5) | ((w & 0x001Fu) << 3);
}

inline quint16 rgbToRgb565(QRgb c) {
    return quint16(((qRed(c) >> 3) << 11) | ((qGreen(c) >> 2) << 5) | (qBlue(c) >> 3));
}
