// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/picturefiles.h"

#include "app/safefile.h"

#include "app/animationwriter.h"
#include "app/pngexport.h"
#include "decode/types.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QStandardPaths>

// Finds free file names, picks an image format from a file's extension, and writes and reads
// pictures. savePicture asks pictureFormatForFileName first and then hands the picture to the PNG,
// animation or plain image writer. loadPicture runs checkPictureSize before and after decoding and
// reports failures as PanelError. The functions share no state.
QString nextFreeName(const QString& base, const QString& suffix, const QStringList& taken) {
    const QString ending = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    QString name = base + ending;
    // Counting starts at 2 because the plain name stands for the first: with "a.png" and "A-2.png"
    // taken the result is "a-3.png".
    for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n)
        name = QStringLiteral("%1-%2%3").arg(base).arg(n).arg(ending);
    return name;
}

QString nextFreePath(const QString& folder, const QString& base, const QString& suffix) {
    const QDir dir(folder);
    // Folders, hidden and system entries occupy their names too, so they count as taken.
    const QStringList taken =
        dir.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return dir.filePath(nextFreeName(base, suffix, taken));
}

QByteArray pictureFormatForFileName(const QString& fileName) {
    // suffix() is the part after the last dot, so "shot.old.JPG" gives "jpg".
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return "jpg";
    if (suffix == QLatin1String("bmp"))
        return "bmp";
    if (suffix == QLatin1String("gif"))
        return "gif";
    return "png";
}

void savePicture(const QImage& picture, const QString& fileName) {
    const QByteArray format = pictureFormatForFileName(fileName);
    if (format == "png") {
        saveBitmapAsPng(picture, fileName);
    } else if (format == "gif") {
        // A still is a one-frame animation: the same exact palette and checked writing.
        const std::unique_ptr<AnimationWriter> gif = createAnimationWriter(AnimationFormat::Gif, fileName);
        gif->addFrame(picture.convertToFormat(QImage::Format_RGB32), 0);
        gif->finish(0);
    } else {
        // A screen of thin traces and small text blurs at a lower JPEG quality.
        saveImageSafely(picture.convertToFormat(QImage::Format_RGB32), fileName, format.constData(),
                        format == "jpg" ? 95 : -1);
    }
}

void checkPictureSize(QSize size) {
    // Either side alone can refuse a picture: 1920 x 1200 passes, 1921 x 10 does not.
    if (size.width() > maxPictureSize.width() || size.height() > maxPictureSize.height())
        throw PanelError(QStringLiteral("The picture is %1 x %2 pixels; PanelSnap takes pictures up to "
                                        "%3 x %4 pixels.")
                             .arg(size.width())
                             .arg(size.height())
                             .arg(maxPictureSize.width())
                             .arg(maxPictureSize.height()));
}

QImage loadPicture(const QString& fileName) {
    QImageReader reader(fileName);
    // Turns a photo upright as its orientation data says, which can swap width and height.
    reader.setAutoTransform(true);
    // The size is known from the header: an oversized file is refused before it is decoded.
    if (reader.canRead() && reader.size().isValid())
        checkPictureSize(reader.size());
    const QImage image = reader.read();
    if (image.isNull())
        throw PanelError(QStringLiteral("Cannot open \"%1\":\n%2")
                             .arg(QDir::toNativeSeparators(fileName), reader.errorString()));
    // Catches what the header check could not: a format that told no size, or a stored 1920 x 1200
    // picture that became 1200 x 1920 when turned.
    checkPictureSize(image.size());
    return image;
}

QString defaultPictureFolder() {
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt returns an empty path when it cannot determine the location; the home folder stands in
    // then.
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}
