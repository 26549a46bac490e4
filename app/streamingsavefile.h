// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// A file written piece by piece as its content comes (a recording), with the same promise as
// writeFileSafely: the pieces go to a temporary file beside the target, and only commit()
// puts it under the final name. Every failure throws PanelError naming the file and the cause;
// destroying it uncommitted removes the temporary file and leaves the target as it was.
class StreamingSaveFile {
public:
    // Opens the temporary file at once, so an unwritable folder is reported before any work.
    explicit StreamingSaveFile(const QString& path);
    StreamingSaveFile(const StreamingSaveFile&) = delete;
    StreamingSaveFile& operator=(const StreamingSaveFile&) = delete;

    void write(const QByteArray& bytes);
    void commit();
    QString path() const { return m_path; }
    qint64 bytesWritten() const { return m_written; }

private:
    [[noreturn]] void fail(int err);

    QString m_path;
    QSaveFile m_file;
    qint64 m_written = 0;
};
