// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The secret in the shared URL. It is a capability: whoever has it sees the screen and may
// touch it, so it is compared in constant time and never written to a log.
namespace AccessToken {
// 128 random bits from the system's generator, as 22 URL-safe characters.
QByteArray generate();
// True when `given` equals `expected`; the time taken depends on the length of `expected` only.
bool matches(QByteArrayView given, QByteArrayView expected);
// A token chosen by the user must go into a URL unescaped: 1 to 256 of A-Z a-z 0-9 - . _ ~
bool isUsable(const QString& token);
} // namespace AccessToken
