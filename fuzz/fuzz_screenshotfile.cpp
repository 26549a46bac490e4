// SPDX-License-Identifier: GPL-3.0-or-later
// The SD card's pictures on arbitrary bytes: the TIFF decoder, and the BMP size check before
// Qt's reader.
#include "decode/screenshotfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QString why;
    const QImage image = ScreenshotFile::decode(bytes, &why);
    if (image.isNull() == why.isEmpty())
        std::abort();
    if (!image.isNull() &&
        (image.width() > ScreenshotFile::maxSide || image.height() > ScreenshotFile::maxSide))
        std::abort();
    return 0;
}
