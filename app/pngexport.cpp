// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/pngexport.h"

#include "app/safefile.h"

// Builds the time-stamped default file name and saves bitmaps as PNG through saveImageSafely,
// converted to RGB32 without alpha.
QString defaultSaveName(const QDateTime& now) {
    return now.toString(QStringLiteral("yyyyMMddHHmmss"));
}

void saveBitmapAsPng(const QImage& bitmap, const QString& fileName) {
    saveImageSafely(bitmap.convertToFormat(QImage::Format_RGB32), fileName, "png");
}
