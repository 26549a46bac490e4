// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/liveframefeed.h"

#include "capture/capturesession.h"

// Passes captures straight on while Live, and gathers the mirror's updates behind a restarting
// timer, so that a burst of them leaves as one picture.
LiveFrameFeed::LiveFrameFeed(CaptureSession& session, QObject* parent) : QObject(parent), m_session(session) {
    m_settle.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, [this] {
        m_sinceFirst.invalidate();
        if (m_session.livePushes())
            emit frame(m_session.live().screen());
    });
    connect(&session, &CaptureSession::frameReady, this, [this](const QImage& picture) {
        if (m_session.isLive())
            emit frame(picture);
    });
    connect(&session.live(), &LiveMirror::updated, this, [this] {
        if (!m_sinceFirst.isValid())
            m_sinceFirst.start();
        // Each update restarts the wait, capped from the first one: after 50 ms it is 20, after 90
        // only 10, after 100 zero, so a steady stream still gives pictures.
        m_settle.start(int(std::clamp<qint64>(maxDelayMs - m_sinceFirst.elapsed(), 0, settleMs)));
    });
    // A change still arriving when Live ends is left out: the instrument had not finished it.
    connect(&session, &CaptureSession::liveStopped, this, [this] {
        m_settle.stop();
        m_sinceFirst.invalidate();
    });
}
