// SPDX-License-Identifier: GPL-3.0-or-later
// The server's parser of what a page sends over its WebSocket. Whatever it accepts must be
// exactly one of the page's own messages, written back byte for byte.
#include "app/serve/browsermessage.h"

#include <QByteArray>
#include <QByteArrayList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView text(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<BrowserMessage> m = parseBrowserMessage(text);
    if (!m)
        return 0;
    QByteArray back;
    switch (m->kind) {
    case BrowserMessage::Kind::Screenshot:
        back = "screenshot";
        break;
    case BrowserMessage::Kind::Touch:
        back = "touch ";
        break;
    case BrowserMessage::Kind::Hold:
        back = "hold ";
        break;
    case BrowserMessage::Kind::Release:
        back = "release ";
        break;
    }
    if (m->kind != BrowserMessage::Kind::Screenshot) {
        if (m->at.x() < 0 || m->at.x() > 9999 || m->at.y() < 0 || m->at.y() > 9999)
            std::abort();
        // Leading zeros are the page's right; compare the numbers, not their digits.
        const QList<QByteArray> words = text.toByteArray().split(' ');
        if (words.size() != 3 || words[1].toInt() != m->at.x() || words[2].toInt() != m->at.y())
            std::abort();
        back = words[0] + ' ' + words[1] + ' ' + words[2];
    }
    if (back != text)
        std::abort();
    return 0;
}
