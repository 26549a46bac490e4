#pragma once

#include <QImage>

// Nearest-neighbour resampling: every pixel of the result is one source pixel's colour.
QImage stretchNearest(const QImage& source, int width, int height);
