// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settingslocation.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

const QString kFileName = QStringLiteral("PanelSnap.ini");

// Permission bits and access() both say yes to root even where a write fails (read-only
// mounts, dropped capabilities), so only a real file tells.
bool canCreateFileIn(const QString& dir) {
    if (dir.isEmpty() || !QDir(dir).exists())
        return false;
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".PanelSnap-XXXXXX")));
    return probe.open();
}

} // namespace

QString settingsFilePath(const QString& exeDir, const QString& configDir) {
    if (canCreateFileIn(exeDir) || configDir.isEmpty())
        return QDir(exeDir).filePath(kFileName);
    // A folder that cannot be made shows up later as the settings write's own error.
    QDir().mkpath(configDir);
    return QDir(configDir).filePath(kFileName);
}

QString settingsFilePath() {
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString configDir =
        generic.isEmpty() ? QString() : QDir(generic).filePath(QStringLiteral("PanelSnap"));
    return settingsFilePath(QCoreApplication::applicationDirPath(), configDir);
}
