// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QPoint>
#include <optional>

// What a page may ask of the server over its WebSocket, and nothing else. The server builds
// every command to the instrument itself; no text from a browser reaches the serial port.
struct BrowserMessage {
    // Hold: a touch that begins a long press (the right button), lifted by Release as a touch is.
    enum class Kind { Touch, Hold, Release, Screenshot };
    Kind kind = Kind::Screenshot;
    QPoint at; // the instrument's pixel, for Touch, Hold and Release
};

// Longer messages are refused unread.
inline constexpr int maxBrowserMessageBytes = 64;

// "touch X Y", "hold X Y", "release X Y" (decimal pixels, at most 4 digits) or "screenshot", exactly;
// anything else is nothing.
std::optional<BrowserMessage> parseBrowserMessage(QByteArrayView text);
