// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

class QImage;

// Every file the program writes goes through here. The new content goes to a temporary file
// beside the target; only when every byte is known to be on disk does it replace the target.
// Any failure leaves the old file whole and throws PanelError naming the file and the cause.
void writeFileSafely(const QString& path, const QByteArray& bytes);

// Encodes the picture in memory first, so a failing encoder never touches the disk either.
// `quality` as QImageWriter takes it; -1 is the format's default.
void saveImageSafely(const QImage& image, const QString& path, const char* format, int quality = -1);
