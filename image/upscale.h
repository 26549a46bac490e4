// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// Nearest-neighbour resampling: every pixel of the result is one source pixel's colour.
QImage stretchNearest(const QImage& source, int width, int height);

// Redraws, in `target` (a stretchNearest() copy of `source`), the pixels that show `sourceArea`,
// exactly as stretchNearest() would; returns the rectangle of `target` rewritten. Both images
// are 32-bit RGB.
QRect stretchNearestArea(const QImage& source, const QRect& sourceArea, QImage& target);
