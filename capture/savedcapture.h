// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/models.h"

#include <QByteArrayView>
#include <QImage>
#include <QString>

// What "Open RAW" takes: a saved raw reply (always an 800 x 480 frame, see rawfile.h) or a saved
// compressed one, the reply to "capture rle" with its echo or the compressed bytes alone.

// The longest compressed reply of a 1024 x 1024 screen, echo and prompt included.
constexpr qint64 savedCompressedMaxBytes = 13 + 8 + 2 + 512 + 1024 * (2 + 2 * 1024) + 4;

// A compressed reply starts with the echo of "capture rle" or with its own header ('B' 'M',
// width, height, 8 bits per pixel, compression 1); anything else is taken as raw.
bool isSavedCompressedReply(QByteArrayView head);

// The picture of a saved compressed reply, at the size its header names; a missing prompt is
// allowed. Throws PanelError with what is wrong.
QImage decodeSavedCompressedReply(QByteArrayView bytes);

// The picture of a file picked with "Open RAW": a compressed reply as above, a raw one read in
// `rawFormat`'s byte order and layout at 800 x 480. Throws PanelError naming the file.
QImage loadSavedCapture(const QString& fileName, const FrameFormat& rawFormat);
