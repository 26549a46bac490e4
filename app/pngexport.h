// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>

// The proposed file name: the digits of year, month, day, hour, minute and second in that order,
// whatever the locale, so that names sort by time and no two seconds share one.
QString defaultSaveName(const QDateTime& now);

// Writes every pixel's red, green and blue exactly. The file is only replaced once the new one
// is complete; any failure throws PanelError naming the file and the reason.
void saveBitmapAsPng(const QImage& bitmap, const QString& fileName);
