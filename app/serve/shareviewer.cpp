// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/shareviewer.h"

#include <QWebSocket>

namespace {
// Past this many rectangles the region is simplified to the one around them.
constexpr int maxDirtyRects = 16;
} // namespace

// Takes over the socket for its whole life and turns its signals into message, drained and gone.
// The size limits are set before any signal is connected.
ShareViewer::ShareViewer(std::unique_ptr<QWebSocket> socket, QObject* parent)
    : QObject(parent), m_socket(std::move(socket)) {
    // The unique_ptr deletes the socket, so a QObject parent must not do so as well.
    m_socket->setParent(nullptr);
    m_socket->setMaxAllowedIncomingFrameSize(maxBrowserMessageBytes);
    m_socket->setMaxAllowedIncomingMessageSize(maxBrowserMessageBytes);
    m_socket->setReadBufferSize(64 * 1024);
    m_window.start();
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &ShareViewer::receive);
    // The page sends text only; a binary message is not the page.
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this,
            [this] { closeWith(1003, QStringLiteral("Binary messages are not taken")); });
    // Falling below the limit ends the stall at once. drained is raised only when something waits
    // to be sent, and may come again with each later write until that is taken.
    connect(m_socket.get(), &QWebSocket::bytesWritten, this, [this] {
        if (canTakeMore()) {
            m_backlogged.invalidate();
            if (hasPending())
                emit drained(this);
        }
    });
    connect(m_socket.get(), &QWebSocket::disconnected, this, [this] { emit gone(this); });
}

ShareViewer::~ShareViewer() {
    // abort() can raise disconnected, which would emit gone from an object already being
    // destroyed.
    m_socket->disconnect(this);
    m_socket->abort();
}

void ShareViewer::markDirty(const QRect& area) {
    m_dirty += area;
    if (m_dirty.rectCount() > maxDirtyRects)
        m_dirty = m_dirty.boundingRect();
}

void ShareViewer::markNewScreen(const QRect& whole) {
    m_newScreen = true;
    // Assigned, not added: areas marked for the old screen may lie outside the new one.
    m_dirty = whole;
}

bool ShareViewer::canTakeMore() const {
    return m_socket->bytesToWrite() < backlogBytes;
}

bool ShareViewer::takeNewScreen() {
    return std::exchange(m_newScreen, false);
}

QRegion ShareViewer::takeDirty() {
    return std::exchange(m_dirty, QRegion());
}

void ShareViewer::send(const QByteArray& binary) {
    m_socket->sendBinaryMessage(binary);
    // The message just queued may overshoot the limit. A timer already running is left alone, so
    // it counts from when the backlog first filled.
    if (!canTakeMore() && !m_backlogged.isValid())
        m_backlogged.start();
}

void ShareViewer::sendText(const QString& text) {
    m_socket->sendTextMessage(text);
}

qint64 ShareViewer::stalledMs() const {
    return m_backlogged.isValid() && !canTakeMore() ? m_backlogged.elapsed() : 0;
}

void ShareViewer::closeWith(int code, const QString& reason) {
    m_socket->close(QWebSocketProtocol::CloseCode(code), reason);
}

bool ShareViewer::takeScreenshotTurn() {
    // A refused call does not restart the timer, so asking too early does not push the next turn
    // back.
    if (m_lastScreenshot.isValid() && m_lastScreenshot.elapsed() < 1000)
        return false;
    m_lastScreenshot.start();
    return true;
}

void ShareViewer::receive(const QString& text) {
    if (m_window.elapsed() >= 1000) {
        m_window.restart();
        m_messagesInWindow = 0;
    }
    // Parsed before the limit is applied, because only the parsed kind shows a release. Releases
    // are counted too: after 60 messages in a window, number 61 passes only if it is one.
    const std::optional<BrowserMessage> parsed = parseBrowserMessage(text.toUtf8());
    // A release always goes through: dropping one would leave the instrument's screen pressed.
    if (++m_messagesInWindow > messagesPerSecond &&
        !(parsed && parsed->kind == BrowserMessage::Kind::Release))
        return;
    if (parsed)
        emit message(this, *parsed);
}
