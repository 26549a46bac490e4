// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/serve/sharepage.h"

#include <QHostAddress>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>
#include <memory>
#include <optional>

class CaptureSession;
class ConnectionGate;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class ShareViewer;
struct BrowserMessage;

// Serves a CaptureSession's screen to browsers: the page, its WebSocket (the screen as it
// changes, touch back), and the screenshot. The same live engine the window uses; this only
// passes on what it shows.
class ShareServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 8765;
        QByteArray token; // empty: 128 random bits
        bool viewOnly = false;
        std::optional<QSslConfiguration> tls;
        // The server turns the live screen on for the first viewer and off after the last
        // (the command); the window leaves that to its own Live button.
        bool drivesLive = false;
    };

    explicit ShareServer(CaptureSession& session, QObject* parent = nullptr);
    ~ShareServer() override;

    // Throws PanelError saying why when the address cannot be taken.
    void start(const Options& options);
    void stop();
    bool isRunning() const;
    // The whole link to open, token included.
    QString url() const;
    quint16 port() const;
    int viewerCount() const { return int(m_viewers.size()); }
    // The most bytes queued for any one viewer: stays bounded however slowly a viewer reads.
    qint64 largestBacklog() const;
    // A line for the page's status, e.g. why the instrument is absent; empty for none.
    void setNotice(const QString& text);

    static constexpr int maxViewers = 32;

signals:
    void viewersChanged(int count);

private:
    void addViewer();
    void removeViewer(ShareViewer* viewer);
    void onMessage(ShareViewer* viewer, const BrowserMessage& message);
    void onFrame(const QImage& picture);
    void onScreenChanged(const QRect& area);
    void scheduleFlush();
    void flush();
    void tick();
    void broadcastStatus();
    QString statusJson(ShareViewer* viewer) const;
    const QImage& currentScreen() const;
    void updateLive();
    void answerScreenshots(int status, const QByteArray& text);
    void serveScreenshot(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    bool tokenOk(const QHttpServerRequest& request) const;

    CaptureSession& m_session;
    Options m_options;
    SharePage m_page;
    std::unique_ptr<QHttpServer> m_http;
    ConnectionGate* m_gate = nullptr;
    QList<ShareViewer*> m_viewers;
    struct WaitingScreenshot;
    QList<std::shared_ptr<WaitingScreenshot>> m_waitingScreenshots;
    QImage m_frame; // the last whole picture, Format_RGB32
    QString m_notice;
    QString m_problem;
    ShareViewer* m_toucher = nullptr;
    QPoint m_touchAt;
    bool m_startedLive = false;
    bool m_flushQueued = false;
    int m_updates = 0;
    double m_updatesPerSecond = 0;
    QTimer m_tick;
    QTimer m_screenshotDeadline;
};
