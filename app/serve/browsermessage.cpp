// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/browsermessage.h"

namespace {

// A coordinate: 1 to 4 digits, nothing else.
std::optional<int> takeNumber(QByteArrayView& rest) {
    int value = 0;
    qsizetype digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        // A fifth digit refuses the number instead of cutting it short, so "12345" is not read as
        // 1234 and the value stays at 9999 or below.
        if (digits == 4)
            return std::nullopt;
        value = value * 10 + (rest[digits] - '0');
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    // The view moves on only after a success, leaving takePoint() at the character behind the
    // number.
    rest = rest.sliced(digits);
    return value;
}

// Takes what follows the word: " 120 45" loses a space, then 120, a space and 45, and gives the
// point (120, 45).
std::optional<QPoint> takePoint(QByteArrayView rest) {
    if (!rest.startsWith(' '))
        return std::nullopt;
    rest = rest.sliced(1);
    const std::optional<int> x = takeNumber(rest);
    if (!x || !rest.startsWith(' '))
        return std::nullopt;
    rest = rest.sliced(1);
    const std::optional<int> y = takeNumber(rest);
    // Anything left over refuses the message, be it a space or a line end.
    if (!y || !rest.isEmpty())
        return std::nullopt;
    return QPoint(*x, *y);
}

} // namespace

std::optional<BrowserMessage> parseBrowserMessage(QByteArrayView text) {
    if (text.size() > maxBrowserMessageBytes)
        return std::nullopt;
    if (text == QByteArrayView("screenshot"))
        return BrowserMessage{BrowserMessage::Kind::Screenshot, {}};
    for (const auto& [word, kind] : {std::pair{QByteArrayView("touch"), BrowserMessage::Kind::Touch},
                                     std::pair{QByteArrayView("hold"), BrowserMessage::Kind::Hold},
                                     std::pair{QByteArrayView("release"), BrowserMessage::Kind::Release}}) {
        if (!text.startsWith(word))
            continue;
        // The word was only matched as a prefix. "touchy 1 2" leaves "y 1 2", which takePoint()
        // refuses for want of a leading space.
        if (const std::optional<QPoint> at = takePoint(text.sliced(word.size())))
            return BrowserMessage{kind, *at};
        // None of the words begins with another, so the remaining ones need no try.
        return std::nullopt;
    }
    return std::nullopt;
}
