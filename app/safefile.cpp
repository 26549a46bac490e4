// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/safefile.h"

#include "decode/types.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

namespace {

[[noreturn]] void fail(const QString& path, const QString& cause) {
    throw PanelError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), cause));
}

// Qt's own text for a failed flush or commit is at times "Unknown error"; the errno of the
// failing call says what really happened ("No space left on device").
QString causeOf(const QFileDevice& file, int err) {
    if (err != 0)
        return QString::fromLocal8Bit(std::strerror(err));
    const QString text = file.errorString();
    return text.isEmpty() ? QStringLiteral("the file system refused the data") : text;
}

} // namespace

void writeFileSafely(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    errno = 0;
    // Unbuffered: a small file would otherwise sit in Qt's buffer until commit(), which
    // ignores a failing write there and renames an empty file over the target.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(path, causeOf(file, errno));
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const int err = errno;
            file.cancelWriting();
            fail(path, causeOf(file, err));
        }
        done += n;
    }
    errno = 0;
    if (!file.flush()) {
        const int err = errno;
        file.cancelWriting();
        fail(path, causeOf(file, err));
    }
    if (file.size() != bytes.size()) {
        const qint64 onDisk = file.size();
        file.cancelWriting();
        fail(path, QStringLiteral("only %1 of %2 bytes reached the disk").arg(onDisk).arg(bytes.size()));
    }
    errno = 0;
    if (!file.commit())
        fail(path, causeOf(file, errno));
}

void saveImageSafely(const QImage& image, const QString& path, const char* format, int quality) {
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        writer.setQuality(quality);
        if (!writer.write(image))
            fail(path, writer.errorString());
    }
    writeFileSafely(path, encoded);
}
