// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHttpServerResponder>
#include <QImage>
#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class CaptureSession;
class QWebSocket;
class ShareViewer;
struct BrowserMessage;

// One instrument's screen on its way to the browsers that watch it: its viewers, the picture
// they have, the touches back, its screenshots. The server in front has judged every request
// (path, token, Origin) before it gets here.
class ShareChannel : public QObject {
    Q_OBJECT
public:
    struct Rules {
        bool viewOnly = false;
        // Live on for the first viewer and off after the last (the command); the window leaves
        // that to its own Live button.
        bool drivesLive = false;
    };

    explicit ShareChannel(CaptureSession& session, QObject* parent = nullptr);
    ~ShareChannel() override;

    // The server has begun to listen with these rules.
    void begin(const Rules& rules);
    // The server stops: every viewer is sent away now, before the connections go.
    void end();
    // A viewer whose request was let through; refused here when too many watch already.
    void addViewer(std::unique_ptr<QWebSocket> socket);
    void serveScreenshot(QHttpServerResponder&& responder);

    int viewerCount() const { return int(m_viewers.size()); }
    qint64 largestBacklog() const;
    void setNotice(const QString& text);
    // The instrument as the status line names it: identified, or the model chosen.
    QString instrumentName() const;
    const CaptureSession& session() const { return m_session; }

    static constexpr int maxViewers = 32;

signals:
    void viewersChanged(int count);

private:
    void removeViewer(ShareViewer* viewer);
    void onMessage(ShareViewer* viewer, const BrowserMessage& message);
    void onFrame(const QImage& picture);
    void onScreenChanged(const QRect& area);
    void scheduleFlush();
    void flush();
    void tick();
    void broadcastStatus();
    QString statusJson(ShareViewer* viewer) const;
    void updateLive();
    void answerScreenshots(int status, const QByteArray& text);

    CaptureSession& m_session;
    Rules m_rules;
    bool m_serving = false;
    QList<ShareViewer*> m_viewers;
    struct WaitingScreenshot;
    QList<std::shared_ptr<WaitingScreenshot>> m_waitingScreenshots;
    QImage m_frame; // the last whole picture, Format_RGB32
    QString m_notice;
    QString m_problem;
    ShareViewer* m_toucher = nullptr;
    QPoint m_touchAt;
    bool m_longPress = false; // the touch held began as a long press
    bool m_startedLive = false;
    bool m_flushQueued = false;
    int m_updates = 0;
    double m_updatesPerSecond = 0;
    QTimer m_tick;
    QTimer m_screenshotDeadline;
};
