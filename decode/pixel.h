#pragma once

#include "decode/models.h"
#include "decode/types.h"

// One RGB565 pixel as the instrument sends it: `first` and `second` in stream order.
Color DecodePixel(DeviceModel model, quint8 first, quint8 second);

// PixelColors[k] := DecodePixel(model, DumpBytes[2k], DumpBytes[2k + 1]) for k < PixelCount.
// Throws PanelError, before writing anything, when either array is too short; bytes and
// entries past the pixels are neither read nor written.
void DecodeDump(DeviceModel model, qint32 PixelCount, const TByteArr& DumpBytes, ColorArr& PixelColors);
