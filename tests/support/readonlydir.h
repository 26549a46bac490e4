// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Makes a folder read-only for this process for the guard's lifetime. Running as root (as CI
// does) the permission bits alone stop nothing, so the thread also gives up its right to
// override them until the guard ends.
class ReadOnlyDir {
public:
    explicit ReadOnlyDir(const QString& path);
    ~ReadOnlyDir();
    ReadOnlyDir(const ReadOnlyDir&) = delete;
    ReadOnlyDir& operator=(const ReadOnlyDir&) = delete;

private:
    QString m_path;
    bool m_capsDropped = false;
};
