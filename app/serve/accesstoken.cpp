// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/accesstoken.h"

#include <QRandomGenerator>

namespace AccessToken {

QByteArray generate() {
    // Four words make 16 bytes, which Base64 turns into 24 characters, two of them the "=" signs
    // dropped here.
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

bool matches(QByteArrayView given, QByteArrayView expected) {
    // A wrong length is noted rather than returned at once, so the loop still runs over all of
    // `expected`.
    unsigned diff = given.size() == expected.size() ? 0u : 1u;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const char g = i < given.size() ? given[i] : '\0';
        diff |= unsigned(uchar(g) ^ uchar(expected[i]));
    }
    // With an empty `expected` the loop compares nothing, and an empty `given` would match without
    // this test.
    return diff == 0 && !expected.isEmpty();
}

bool isUsable(const QString& token) {
    if (token.isEmpty() || token.size() > 256)
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        // The ranges are spelled out because QChar::isLetter() would also accept letters outside
        // ASCII.
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                        u == '-' || u == '.' || u == '_' || u == '~';
        if (!ok)
            return false;
    }
    return true;
}

} // namespace AccessToken
