#include "app/pngexport.h"

#include "app/safefile.h"

#include <QRegularExpression>

QString defaultSaveName(const QDateTime& now, const QString& shortDateFormat, const QString& longTimeFormat) {
    QString text = now.date().toString(shortDateFormat);
    if (now.time().hour() != 0 || now.time().minute() != 0 || now.time().second() != 0)
        text += u' ' + now.time().toString(longTimeFormat);
    QString digits;
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return digits;
}

QString defaultSaveName(const QDateTime& now, const QLocale& locale) {
    // Qt's long time format names the time zone, which is not part of the time and may hold
    // digits of its own ("UTC+01:00").
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b\\s*")));
    return defaultSaveName(now, locale.dateFormat(QLocale::ShortFormat), timeFormat.trimmed());
}

void saveBitmapAsPng(const QImage& bitmap, const QString& fileName) {
    saveImageSafely(bitmap.convertToFormat(QImage::Format_RGB32), fileName, "png");
}
