// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

class CaptureSession;

// What the live screen shows, as whole pictures, for whatever keeps them (a recording, the
// last seconds): each capture while Live, and the mirror after the instrument's pushes. The
// pushes that arrive together are one picture.
class LiveFrameFeed : public QObject {
    Q_OBJECT
public:
    explicit LiveFrameFeed(CaptureSession& session, QObject* parent = nullptr);

    static constexpr int settleMs = 20;
    static constexpr int maxDelayMs = 100;

signals:
    void frame(const QImage& screen);

private:
    CaptureSession& m_session;
    QTimer m_settle;
    QElapsedTimer m_sinceFirst; // the oldest push not yet in a picture
};
