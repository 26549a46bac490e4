#pragma once

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>

// The proposed file name: the digits of the date in the short date format, then of the time
// in the long time format; the time is left out at exactly midnight.
QString defaultSaveName(const QDateTime& now, const QString& shortDateFormat, const QString& longTimeFormat);
QString defaultSaveName(const QDateTime& now, const QLocale& locale);

// Writes every pixel's red, green and blue exactly. The file is only replaced once the new one
// is complete; any failure throws PanelError naming the file and the reason.
void saveBitmapAsPng(const QImage& bitmap, const QString& fileName);
