// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "decode/models.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

// A file on the instrument's SD card, as "sd_list" names it.
struct CardFile {
    QString name;
    qint64 size = 0;

    bool operator==(const CardFile& other) const { return name == other.name && size == other.size; }
};
Q_DECLARE_METATYPE(CardFile)

namespace CardFiles {
// The longest command line the shells take: 63 characters on NanoVNA-D, 47 on tinySA.
inline constexpr int nanoVnaLineLimit = 63;
inline constexpr int tinySaLineLimit = 47;

// When the firmware saved the file, as its automatic name tells: "VNA_250102_101112.bmp",
// "SA_250102_101112.bmp", or the FAT date-time word in 8 hex digits ("5A225166.BMP") on the
// 2.8-inch build. Invalid for a name the user typed.
QDateTime savedAt(const QString& name);
// A picture the firmware saves (.bmp, .tif), as opposed to traces (.s1p, .s2p, .csv).
bool isScreenshot(const QString& name);
// Why the name cannot go into an "sd_*" command line, empty when it can: the shell splits at
// blanks, FatFs takes '*' and '?' as wildcards (tinySA deletes every match), and what does not
// fit the line is dropped by the shell.
QString nameProblem(const QString& name, qsizetype command, int lineLimit = nanoVnaLineLimit);
// The longest command line the family's shell takes: NanoVNA-D/-X's; every other (tinySA and
// tinyPFA, or an instrument not yet known) the tinySA's shorter one, so nothing is cut.
int lineLimit(InstrumentFamily family);
} // namespace CardFiles
