#pragma once

#include "decode/models.h"
#include "decode/types.h"

#include <QImage>

// Size of the caller's `ReorderedColors` table; indices 0 to 768000.
constexpr size_t ReorderedColorsSize = 768001;

// Undoes the NanoVNA-F v2.2 frame-buffer interleave: screen pixel (x, y) takes frame-buffer
// column x / 2 + (y % 2) * (W / 2), row y / 2 + (x % 2) * (H / 2). Writes entries 0 to W * H - 1
// of ReorderedColors only. Throws PanelError when either table is too short.
void ReorderQuadrants(qint32 W, qint32 H, const ColorArr& PixelColors, ColorArr& ReorderedColors);

// Places the decoded W x H frame into `screen` and, for models that draw on the view, also
// into `view` (may be null). Both are 32-bit RGB images; pixels outside an image are skipped.
// Model 1 is reordered through ReorderedColors first. Throws PanelError when PixelColors holds
// fewer than W * H entries or an image is not 32-bit RGB, before any pixel is written.
void PaintDump(DeviceModel model, qint32 W, qint32 H, const ColorArr& PixelColors, ColorArr& ReorderedColors,
               QImage& screen, QImage* view);
