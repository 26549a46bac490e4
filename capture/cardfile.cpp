// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/cardfile.h"

#include <QRegularExpression>

namespace CardFiles {

// Reads what an SD card file's name tells and checks names before they go into a shell command.
// savedAt() tries the long dated form first and the packed FAT word second; a name in neither
// form, or one whose digits make no real date, gives an invalid QDateTime. nameProblem() works
// with lineLimit(), which gives the room a family's shell has for the whole line.
QDateTime savedAt(const QString& name) {
    static const QRegularExpression longName(QStringLiteral("^(?:VNA|SA)_(\\d{6})_(\\d{6})\\.[A-Za-z0-9]+$"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fatWord(QStringLiteral("^([0-9A-Fa-f]{8})\\.[A-Za-z0-9]+$"));
    if (const auto m = longName.match(name); m.hasMatch()) {
        // Two-digit years: the firmware's RTC counts from 2000.
        const QDate date =
            QDate::fromString(QStringLiteral("20") + m.captured(1), QStringLiteral("yyyyMMdd"));
        const QTime time = QTime::fromString(m.captured(2), QStringLiteral("HHmmss"));
        return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
    }
    if (const auto m = fatWord.match(name); m.hasMatch()) {
        const quint32 word = m.captured(1).toUInt(nullptr, 16);
        // For 5A225166 the high half gives 45, 1 and 2, so 2025-01-02; the low half gives 10, 11
        // and 6, and as FAT counts in steps of two seconds, 10:11:12.
        const QDate date(1980 + int(word >> 25), int(word >> 21) & 0x0F, int(word >> 16) & 0x1F);
        const QTime time(int(word >> 11) & 0x1F, int(word >> 5) & 0x3F, 2 * int(word & 0x1F));
        return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
    }
    return {};
}

bool isScreenshot(const QString& name) {
    return name.endsWith(QLatin1String(".bmp"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".tif"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".tiff"), Qt::CaseInsensitive);
}

int lineLimit(InstrumentFamily family) {
    return family == InstrumentFamily::NanoVnaDH ? nanoVnaLineLimit : tinySaLineLimit;
}

// `command` is the length of the command word: "sd_read" (7) on a 47-character line leaves 39 for
// the name.
QString nameProblem(const QString& name, qsizetype command, int lineLimit) {
    if (name.isEmpty())
        return QStringLiteral("The file name is empty.");
    for (const QChar c : name) {
        // With ASCII alone let through, name.size() below is also the number of bytes sent.
        if (c.unicode() <= 0x20 || c.unicode() >= 0x7F)
            return QStringLiteral("\"%1\" cannot be sent to the instrument: its shell takes no blanks or "
                                  "characters outside ASCII in a name.")
                .arg(name);
        if (c == u'*' || c == u'?')
            return QStringLiteral("\"%1\" is a pattern: name one file, without * or ?.").arg(name);
    }
    // The command, a blank, the name.
    if (command + 1 + name.size() > lineLimit)
        return QStringLiteral("\"%1\" is too long for the instrument's shell (%2 characters at most).")
            .arg(name)
            .arg(lineLimit - command - 1);
    return {};
}

} // namespace CardFiles
