// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "standinfamily.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <utility>
#include <vector>

// The SD card of the instruments that have one (NanoVNA-D/-H on both boards, tinySA Ultra) and
// the firmware's "sd_list", "sd_read" and "sd_delete", worded as each firmware words them.
class SdCard {
public:
    struct File {
        QString name;
        QByteArray bytes;
    };

    // The files a user would find after a day in the field: two screenshots of the family's own
    // screens in the firmware's format, and a trace (Touchstone, or the tinySA's CSV).
    SdCard(const StandInFamilyInfo& family, const QImage& screen, const QImage& otherScreen);
    // No card in the slot: every command says so.
    explicit SdCard(const StandInFamilyInfo& family);

    // A faulty card or firmware: "sd_read" announces each file this many bytes longer (or,
    // negative, shorter) than the bytes it sends.
    void setLengthError(int bytes) { m_lengthError = bytes; }

    // Whether this family's firmware has the command at all.
    static bool hasCardCommands(const StandInFamilyInfo& family);
    static bool isCardCommand(const QByteArray& command);
    // The reply between the echo and the prompt.
    QByteArray answer(const QByteArray& command, const QList<QByteArray>& args);

    const std::vector<File>& files() const { return m_files; }
    const File* find(const QString& name) const;

private:
    QByteArray list(const QList<QByteArray>& args) const;
    QByteArray read(const QList<QByteArray>& args) const;
    QByteArray remove(const QList<QByteArray>& args);
    QByteArray error(int fatfsCode, const char* what) const;

    bool m_tinySa;
    bool m_nanoVnaX;
    bool m_inserted;
    int m_lengthError = 0;
    std::vector<File> m_files;
};

namespace StandInFiles {
// The firmware's screenshot: a 122-byte BITMAPV4 header, RGB565 little-endian, bottom row first.
QByteArray screenshotBmp(const QImage& screen);
// NanoVNA-D's optional TIFF: RGB888 rows, each PackBits-packed, after the fixed 104-byte header.
QByteArray screenshotTiff(const QImage& screen);
// NanoVNA-X's: sizes as LONG, and the header stops after the IFD, so the pixels start at 98
// while StripOffsets still says 104.
QByteArray nanoVnaXTiff(const QImage& screen);
} // namespace StandInFiles
