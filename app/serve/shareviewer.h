// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/serve/browsermessage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRegion>
#include <memory>

class QWebSocket;

// One browser watching: what of the screen it has not been sent yet, and whether it can take
// more now. A viewer that reads slowly is sent nothing while its backlog is full; what changed
// meanwhile is only remembered as a region, so it gets the latest picture when it catches up
// and its memory stays bounded.
class ShareViewer : public QObject {
    Q_OBJECT
public:
    explicit ShareViewer(std::unique_ptr<QWebSocket> socket, QObject* parent = nullptr);
    ~ShareViewer() override;

    QWebSocket& socket() { return *m_socket; }
    void markDirty(const QRect& area);
    // A new screen (the first, or another size): its size first, then all of it.
    void markNewScreen(const QRect& whole);
    bool hasPending() const { return m_newScreen || !m_dirty.isEmpty(); }
    bool canTakeMore() const;
    bool takeNewScreen();
    QRegion takeDirty();
    void send(const QByteArray& binary);
    void sendText(const QString& text);
    // Seconds the backlog has been full without a pause, for dropping a viewer that never reads.
    qint64 stalledMs() const;
    void closeWith(int code, const QString& reason);
    // At most one screenshot a second per viewer: each is a whole PNG.
    bool takeScreenshotTurn();

    static constexpr qint64 backlogBytes = 256 * 1024;
    // Messages a second a page may send; more are dropped.
    static constexpr int messagesPerSecond = 60;

signals:
    void message(ShareViewer* viewer, const BrowserMessage& message);
    void drained(ShareViewer* viewer);
    void gone(ShareViewer* viewer);

private:
    void receive(const QString& text);

    std::unique_ptr<QWebSocket> m_socket;
    QRegion m_dirty;
    bool m_newScreen = false;
    QElapsedTimer m_backlogged;
    QElapsedTimer m_window;
    QElapsedTimer m_lastScreenshot;
    int m_messagesInWindow = 0;
};
