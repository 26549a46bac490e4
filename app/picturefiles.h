// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

// The largest picture taken from a file or the clipboard: beyond it the window could not show
// it sensibly and every undo step could hold megabytes.
inline constexpr QSize maxPictureSize(1920, 1200);

// "base.suffix", or "base-2.suffix", "base-3.suffix" ... : the first not among `taken`
// (compared without regard to case, as some file systems do).
QString nextFreeName(const QString& base, const QString& suffix, const QStringList& taken);
// The same, among the files in `folder`; returns the full path.
QString nextFreePath(const QString& folder, const QString& base, const QString& suffix);

// The image format a file is written in, by its extension: "jpg", "bmp", or "png" for any other.
QByteArray pictureFormatForFileName(const QString& fileName);

// Writes the picture in the format its extension names; PNG keeps every pixel exact. The file
// is only replaced once the new one is complete; a failure throws PanelError.
void savePicture(const QImage& picture, const QString& fileName);

// Reads a PNG, BMP or JPEG as a picture to mark up; a file that cannot be read, or a picture
// larger than maxPictureSize, throws PanelError.
QImage loadPicture(const QString& fileName);
// Throws PanelError when an image is too large to take as the picture.
void checkPictureSize(QSize size);

// Where quick saves go before "Save As" chose a folder: the user's Pictures folder.
QString defaultPictureFolder();
