// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>

// The NanoVNA-F screen (560 x 336, no alpha): a low-pass filter sweep with the side menu open.
QImage DrawNanoVnaFScreen();

// The NanoVNA-H 4 in its case (650 x 380, opaque alpha): a band-pass filter with two markers.
QImage DrawNanoVnaH4Photo();
