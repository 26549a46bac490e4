// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/models.h"

#include <QByteArray>
#include <QImage>

// The frame buffer bytes exactly as the given instrument sends them for this picture: RGB565
// words in the model's byte order, channel order and layout. The picture must have the model's
// size. Colours are truncated to RGB565, so a picture whose channels are already multiples of
// 8, 4 and 8 decodes back unchanged.
QByteArray encodeFrame(const FrameFormat& format, const QImage& screen);
