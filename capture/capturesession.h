// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/capturefailure.h"
#include "capture/identification.h"
#include "capture/instrumentprobe.h"
#include "capture/livemirror.h"
#include "capture/screenreply.h"
#include "capture/seriallink.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

// The exchange with the instrument: owns the serial link, finds out which instrument it is,
// asks for its screen in the best form its firmware has and hands out the decoded picture. No
// widgets; the window and the command line react to its signals.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    enum class State {
        Closed,
        Draining,    // just opened: what an earlier session left coming is read and dropped
        Identifying, // the probe runs
        Idle,
        Capturing,     // a screenshot request is being answered
        LiveStarting,  // Live's first full capture
        LiveCapturing, // Live by capture after capture, for firmware without pushes
        LivePushes,    // Live by the firmware's pushes after "refresh on"
        Quieting,      // Live ended or a reply was given up: waiting until the instrument is silent
        Lent,          // another exchange (the SD card's files) has the link; the session reads nothing
    };

    explicit CaptureSession(QObject* parent = nullptr);
    ~CaptureSession() override;

    // Throws PanelError when the port cannot be opened. What is still arriving from an earlier
    // session is drained first; with identification on, the probe follows, in the background.
    void open(const SerialSettings& settings);
    // Ends Live ("refresh off") and waits, bounded, until the instrument is quiet, then closes.
    void close();
    bool isOpen() const { return m_link.isOpen(); }
    QString openPath() const { return m_link.openPath(); }
    SerialLink& link() { return m_link; }
    State state() const { return m_state; }

    // Lends the link to another exchange on the same instrument while nothing else runs; a
    // capture or Live asked for meanwhile waits until it is returned. False while a capture, Live,
    // the probe or a drain runs.
    bool lendLink();
    // Takes the link back: nothing is sent until the instrument is quiet.
    void returnLink();
    bool isLent() const { return m_state == State::Lent; }

    // The model whose frames are expected; a capture under way is abandoned.
    void setModel(int model);
    int model() const { return m_model; }
    // Raw frames only, even where the firmware could compress them.
    void setCompressionAllowed(bool allowed) { m_compressionAllowed = allowed; }
    // Not ready yet: leftovers are drained or the probe runs.
    bool isIdentifying() const { return m_state == State::Draining || m_state == State::Identifying; }
    const InstrumentIdentity& identity() const { return m_identity; }

    // Sends the screenshot request (once the instrument is ready); the answer comes as
    // frameReady or problem. Ends a live screen.
    void requestCapture();

    // The live screen: one full capture, then the pushes of "refresh on" where the firmware
    // has them, else capture after capture. Touch is for pushing firmware only.
    void startLive();
    // The one way out of Live: "refresh off" while the link is there, then the session waits
    // for the instrument to fall quiet before it sends anything else.
    void stopLive();
    bool isLive() const;
    bool livePushes() const { return m_state == State::LivePushes; }
    LiveMirror& live() { return m_live; }
    const LiveMirror& live() const { return m_live; }
    bool isCapturing() const;
    // A whole screen is on its way or asked for: a screenshot, Live's first capture, or a
    // request waiting for the port to be ready. What cancelCapture() can stop.
    bool captureUnderWay() const;
    // Gives up the capture under way (ending Live if it was Live's first): no frame and no
    // problem follow. The instrument cannot be interrupted, so the rest of its reply is read and
    // dropped, bounded in time, before the next request goes out.
    void cancelCapture();

    // Silence after which a reply counts as stalled (or as never started).
    static constexpr int stallMs = 3000;
    // Silence that counts as quiet when draining or after Live.
    static constexpr int quietMs = 150;
    // The longest close() waits for quiet.
    static constexpr int closeQuietLimitMs = 1500;

signals:
    void opened(const QString& path);
    void closed(const QString& path);
    // The device went away while open; the port is closed.
    void disconnected(const QString& path);
    // What the probe found; `text` is for the status bar.
    void identified(const InstrumentIdentity& identity, const QString& text);
    // The session follows the instrument to another model (the probe, or a frame that can only
    // be this model's); the window's choice should follow too.
    void modelChanged(int model);
    void progress(qint64 bytes, int percent);
    // `summary` says how the screen came, e.g. "480 x 320, compressed, 41,535 bytes in 0.05 s".
    // Live's later frames come through live() instead.
    void frameReady(const QImage& picture, const QString& summary);
    // No picture: why, for the front end to word.
    void problem(const CaptureFailure& failure);
    // Live began: by pushes (touch offered), or by repeated captures.
    void liveStarted(bool pushes);
    void liveStopped();
    // captureUnderWay() changed, for a "Cancel" that is offered only while there is something to
    // cancel.
    void captureUnderWayChanged(bool underWay);
    // cancelCapture() gave a capture up.
    void captureCancelled();

private:
    // What follows once draining, identifying or quieting is over.
    enum class Next { Nothing, Capture, Live };

    void leaveFlow(Next next);
    void startQuieting(Next next);
    void proceed();
    bool pushesPossible() const;
    void onReadyRead();
    void onProbeFinished();
    void onStall();
    void onQuiet();
    void sendRequest();
    void finishCapture();
    // A raw frame of another model's size: true when the request goes out again as that model.
    bool retryAsModelOfSize(qint64 pixelBytes);
    void followModel(int model, const QString& why);
    void reportProblem(CaptureFailure failure);
    ScreenReply::Kind replyKind() const;
    bool inLiveState() const;
    void sendRefreshOffIfPushing(QByteArrayView bytes);
    // Emits captureUnderWayChanged when captureUnderWay() differs from what was last told.
    void tellUnderWay();

    SerialLink m_link;
    InstrumentProbe m_probe;
    LiveMirror m_live;
    ScreenReply m_reply;
    QTimer m_stallTimer;
    QTimer m_quietTimer;
    QElapsedTimer m_clock;
    QElapsedTimer m_quietingFor;
    InstrumentIdentity m_identity;
    QString m_followNote;   // why the model changed during this capture, for its summary
    QByteArray m_drainTail; // the last bytes drained, for a push marker split between reads
    State m_state = State::Closed;
    Next m_next = Next::Nothing;
    int m_model = 0;
    int m_quietLimitMs = 0;
    bool m_identify = true;
    bool m_compressionAllowed = true;
    bool m_retried = false;
    bool m_refreshOffSent = false; // while draining: pushes were seen and stopped
    bool m_underWayTold = false;
};
