// SPDX-License-Identifier: GPL-3.0-or-later
#include "firmwarerelease.h"

#include <QRegularExpression>

// Takes exactly three dot-separated numbers: "v1.2.46" stays invalid at 0.0.0, while a minor or
// patch of 1000 or more is stored but marked invalid.
FirmwareRelease::FirmwareRelease(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)\\.(\\d+)$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return;
    m_major = match.captured(1).toInt();
    m_minor = match.captured(2).toInt();
    m_patch = match.captured(3).toInt();
    m_valid = m_minor < 1000 && m_patch < 1000;
}
