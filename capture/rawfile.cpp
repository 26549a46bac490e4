// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/rawfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {

// Reads a bounded number of bytes from a file, and cuts the picture data out of a raw capture.
// loadRawCapture() checks that the file exists, has readFileBytes() fetch no more than
// RawMinFileSize bytes, and copies the frame behind the leading RawEchoSize bytes. Failures are
// thrown as PanelError with the path in the system's own notation.
QString ShownName(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

} // namespace

void readFileBytes(const QString& fileName, TByteArr& F, qint64 maxBytes) {
    F.clear();
    const QFileInfo info(fileName);
    // A missing file is no error here: the caller gets an empty F and must check for existence
    // itself if that matters.
    if (!info.exists())
        return;
    // Opening a FIFO or a device blocks until someone writes to it, and then never ends.
    if (!info.isFile())
        throw PanelError(QStringLiteral("Cannot open \"%1\": %2")
                             .arg(ShownName(fileName), info.isDir()
                                                           ? QStringLiteral("it is a folder")
                                                           : QStringLiteral("it is not a regular file")));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw PanelError(
            QStringLiteral("Cannot open \"%1\": %2").arg(ShownName(fileName), file.errorString()));
    // Only what was asked for: a multi-gigabyte file picked by mistake is never read whole.
    const qint64 limit = std::max<qint64>(maxBytes, 0);
    // The reported size is only a first guess for the buffer; the loop below decides how much
    // there really is.
    const qint64 expected = file.isSequential() ? 0 : std::min(file.size(), limit);
    TByteArr bytes(static_cast<size_t>(expected));
    qint64 got = 0;
    while (got < limit) {
        // The buffer is full but the limit is not reached, so it grows by up to 64 KiB; this also
        // serves files that report size 0 yet have content.
        if (qint64(bytes.size()) == got)
            bytes.resize(size_t(std::min<qint64>(limit, got + 65536)));
        const qint64 n = file.read(reinterpret_cast<char*>(bytes.data()) + got, qint64(bytes.size()) - got);
        if (n < 0)
            throw PanelError(
                QStringLiteral("Cannot read \"%1\": %2").arg(ShownName(fileName), file.errorString()));
        if (n == 0)
            break;
        got += n;
    }
    bytes.resize(size_t(got));
    // Handed over only after reading succeeded; when something throws, F stays empty.
    F.swap(bytes);
}

void loadRawCapture(const QString& fileName, TByteArr& DumpBytes) {
    if (!QFile::exists(fileName))
        throw PanelError(QStringLiteral("Cannot open the raw capture \"%1\": the file does not exist")
                             .arg(ShownName(fileName)));
    TByteArr F;
    readFileBytes(fileName, F, RawMinFileSize);
    if (qint64(F.size()) < RawMinFileSize)
        throw PanelError(QStringLiteral("The raw capture \"%1\" is too short: it has %2 bytes, an 800 x 480 "
                                        "capture needs at least %3")
                             .arg(ShownName(fileName))
                             .arg(qulonglong(F.size()))
                             .arg(RawMinFileSize));
    // Grows a small buffer but never shrinks a larger one, whose bytes past RawFrameSize stay as
    // they were. A failed load has thrown before this point and leaves DumpBytes untouched.
    if (DumpBytes.size() < size_t(RawFrameSize))
        DumpBytes.resize(size_t(RawFrameSize), 0);
    // Relies on RawMinFileSize being at least RawEchoSize + RawFrameSize; change the three
    // together.
    std::memcpy(DumpBytes.data(), F.data() + RawEchoSize, size_t(RawFrameSize));
}
