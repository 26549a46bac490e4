// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/livepushparser.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <deque>

class SerialLink;

// The instrument's display as its firmware pushes it after "refresh on", applied on top of a
// full capture, and the touch screen driven from here. No widgets.
class LiveMirror : public QObject {
    Q_OBJECT
public:
    explicit LiveMirror(SerialLink& link, QObject* parent = nullptr);

    // Starts the pushes on top of this full picture.
    void start(const QImage& screen);
    // Sends "refresh off" (and lifts a touch) while the link is still there; the last picture
    // stays.
    void stop();
    bool isRunning() const { return m_running; }
    void feed(QByteArrayView bytes);
    // A whole new screen, from Live by repeated captures: reported as one update.
    void showFrame(const QImage& screen);
    const QImage& screen() const { return m_screen; }
    // For pushes left running by an earlier session.
    void sendRefreshOff();

    // Touch at instrument pixels. Moves while pressed go out at most one per touchIntervalMs.
    // The firmware reads the touch as a level when its loop comes round, so "release" waits
    // until the touch has been down for the hold; a long press holds it longPressMs or more.
    void press(QPoint at, bool longPress = false);
    void moveTo(QPoint at);
    // Lifts the touch that a press of the same kind began.
    void release(QPoint at, bool longPress = false);
    void setTapHoldMs(int ms) { m_tapHoldMs = qBound(0, ms, maxHoldMs); }
    int tapHoldMs() const { return m_tapHoldMs; }
    int longPressHoldMs() const;

    static constexpr int touchIntervalMs = 30;
    static constexpr int defaultTapHoldMs = 400;
    static constexpr int longPressMs = 1000;
    static constexpr int maxHoldMs = 10000;
    // Up between two touches, so the firmware's poll while a touch is held sees the release.
    static constexpr int touchGapMs = 60;

signals:
    void updated(const QRect& changed);
    // Once a second while running: for the status bar.
    void rates(double regionsPerSecond, double bytesPerSecond);
    // A push that could not be applied; said once per burst of them.
    void problem(const QString& text);

private:
    struct TouchLine {
        QByteArray text;
        qint64 dueMs; // on m_touchClock
        bool move;
    };
    void queueTouch(const QByteArray& text, qint64 notBeforeMs, bool move);
    void sendDueTouches();
    void tick();

    SerialLink& m_link;
    LivePushParser m_parser;
    QImage m_screen;
    bool m_running = false;
    bool m_pressed = false;       // the mouse button is down
    bool m_instrumentDown = false; // a "touch" went out and its "release" did not yet
    QPoint m_lastPoint;
    std::deque<TouchLine> m_touchQueue;
    QTimer m_touchTimer;
    QElapsedTimer m_touchClock;
    qint64 m_lastDueMs = 0;
    qint64 m_lastTouchMs = -1000000; // when the last touch line is due
    qint64 m_pressDueMs = 0;
    qint64 m_releaseDueMs = -1000000;
    int m_holdMs = defaultTapHoldMs; // of the touch under way
    bool m_longPress = false;
    int m_tapHoldMs = defaultTapHoldMs;
    QTimer m_rateTimer;
    QElapsedTimer m_sinceTick;
    qint64 m_regions = 0;
    qint64 m_bytes = 0;
    bool m_burstReported = false;
    bool m_skippedThisTick = false;
};
