#pragma once

#include <QImage>

// An instrument-like screen as the firmware draws it, from fewer than 32 exact RGB565 colours:
// a grid, traces, a marker, menu buttons on the right and text. Big flat areas and thin lines
// make it compress as a real screen does.
QImage builtInPaletteScreen(int width, int height);
