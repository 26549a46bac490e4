#pragma once

#include "capture/livepushparser.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTimer>

class SerialLink;

// The instrument's display as its firmware pushes it after "refresh on", applied on top of a
// full capture, and the touch screen driven from here. No widgets.
class LiveMirror : public QObject {
    Q_OBJECT
public:
    explicit LiveMirror(SerialLink& link, QObject* parent = nullptr);

    // Starts the pushes on top of this full picture.
    void start(const QImage& screen);
    // Sends "refresh off" while the link is still there; the last picture stays.
    void stop();
    bool isRunning() const { return m_running; }
    void feed(QByteArrayView bytes);
    const QImage& screen() const { return m_screen; }

    // Touch at instrument pixels; moves while pressed go out at most one per touchIntervalMs.
    void press(QPoint at);
    void moveTo(QPoint at);
    void release(QPoint at);

    static constexpr int touchIntervalMs = 30;

signals:
    void updated(const QRect& changed);
    // Once a second while running: for the status bar.
    void rates(double regionsPerSecond, double bytesPerSecond);
    // A push that could not be applied; said once per burst of them.
    void problem(const QString& text);

private:
    void sendTouch(QPoint at);
    void tick();

    SerialLink& m_link;
    LivePushParser m_parser;
    QImage m_screen;
    bool m_running = false;
    bool m_pressed = false;
    QPoint m_pendingMove;
    bool m_movePending = false;
    QTimer m_touchTimer;
    QElapsedTimer m_sinceTouch;
    QTimer m_rateTimer;
    QElapsedTimer m_sinceTick;
    qint64 m_regions = 0;
    qint64 m_bytes = 0;
    bool m_burstReported = false;
    bool m_skippedThisTick = false;
};
