// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/models.h"

#include <QImage>

// Decodes a frame as the instrument sends it straight into `out`'s scan lines, in one pass:
// `out` becomes a `format.width` x `format.height` RGB32 picture. Throws PanelError, before
// touching `out`, when `size` is not exactly the frame's byte count.
void decodeFrame(const FrameFormat& format, const char* bytes, qint64 size, QImage& out);

// The RGB565 word of pixel (x, y) of a frame in this format, as the instrument sent it.
quint16 frameWordAt(const FrameFormat& format, const char* bytes, int x, int y);
