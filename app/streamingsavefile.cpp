// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/streamingsavefile.h"

#include "decode/types.h"

#include <QDir>
#include <cerrno>
#include <cstring>

StreamingSaveFile::StreamingSaveFile(const QString& path) : m_path(path), m_file(path) {
    errno = 0;
    // Unbuffered: a write the disk refuses must fail here, not be lost in Qt's buffer.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(errno);
}

void StreamingSaveFile::write(const QByteArray& bytes) {
    qint64 done = 0;
    while (done < bytes.size()) {
        errno = 0;
        const qint64 n = m_file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            fail(errno);
        done += n;
    }
    m_written += done;
}

void StreamingSaveFile::commit() {
    errno = 0;
    if (!m_file.flush())
        fail(errno);
    if (m_file.size() != m_written) {
        const qint64 onDisk = m_file.size();
        m_file.cancelWriting();
        throw PanelError(QStringLiteral("Cannot write \"%1\": only %2 of %3 bytes reached the disk")
                             .arg(QDir::toNativeSeparators(m_path))
                             .arg(onDisk)
                             .arg(m_written));
    }
    errno = 0;
    if (!m_file.commit())
        fail(errno);
}

void StreamingSaveFile::fail(int err) {
    // Qt's own text is at times "Unknown error"; the errno says "No space left on device".
    QString cause = err != 0 ? QString::fromLocal8Bit(std::strerror(err)) : m_file.errorString();
    if (cause.isEmpty())
        cause = QStringLiteral("the file system refused the data");
    m_file.cancelWriting();
    throw PanelError(QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(m_path), cause));
}
