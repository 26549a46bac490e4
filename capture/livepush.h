// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/shellwords.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QtGlobal>

// What the firmware writes for each change of its display while "refresh on" is in force:
// a marker, the region as four int16 little-endian (x, y, w, h), the payload, a trailer.
namespace LivePush {
inline constexpr char BulkMarker[] = "bulk\r\n"; // payload: w x h RGB565 big-endian, row by row
inline constexpr char FillMarker[] = "fill\r\n"; // payload: one RGB565 big-endian word
inline constexpr int MarkerSize = 6;
inline constexpr int HeaderSize = MarkerSize + 8;
// NanoVNA-D ends each push with "ch> \r\n", tinySA with "ch> " alone; both start alike.
inline constexpr const char* Prompt = ShellWords::prompt;
inline constexpr int PromptSize = int(sizeof(ShellWords::prompt)) - 1;
} // namespace LivePush

enum class PushTrailer {
    Prompt,     // "ch> " (tinySA)
    PromptCrLf, // "ch> \r\n" (NanoVNA-D)
};

QByteArray pushTrailerBytes(PushTrailer trailer);

// A push exactly as the firmware sends it. The region is written as given, even off the
// screen, so tests can build the pushes a parser must refuse; pixels off the screen go out
// black.
QByteArray encodeBulkPush(const QRect& region, const QImage& screen, PushTrailer trailer);
QByteArray encodeFillPush(const QRect& region, quint16 rgb565, PushTrailer trailer);
