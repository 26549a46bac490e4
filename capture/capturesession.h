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
    explicit CaptureSession(QObject* parent = nullptr);

    // Throws PanelError when the port cannot be opened. With identification on, the probe
    // starts at once, in the background.
    void open(const SerialSettings& settings);
    void close();
    bool isOpen() const { return m_link.isOpen(); }
    QString openPath() const { return m_link.openPath(); }
    SerialLink& link() { return m_link; }

    // The model whose frames are expected; a capture under way is abandoned.
    void setModel(int model);
    int model() const { return m_model; }
    // Raw frames only, even where the firmware could compress them.
    void setCompressionAllowed(bool allowed) { m_compressionAllowed = allowed; }
    bool isIdentifying() const { return m_probe.isRunning(); }
    const InstrumentIdentity& identity() const { return m_identity; }

    // Sends the screenshot request (after the probe, if one runs); the answer comes as
    // frameReady or problem. Ends a live screen.
    void requestCapture();

    // The live screen: one full capture, then the pushes of "refresh on" where the firmware
    // has them, else capture after capture. Touch is for pushing firmware only.
    void startLive();
    void stopLive();
    bool isLive() const { return m_liveWanted || m_live.isRunning(); }
    bool livePushes() const { return m_live.isRunning(); }
    LiveMirror& live() { return m_live; }
    const LiveMirror& live() const { return m_live; }
    void cancelCapture();
    bool isCapturing() const { return m_capturing || m_captureWanted; }

    // Silence after which a reply counts as stalled (or as never started).
    static constexpr int stallMs = 3000;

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
    void frameReady(const QImage& picture, const QString& summary);
    // No picture: why, for the front end to word.
    void problem(const CaptureFailure& failure);
    // Live began: by pushes (touch offered), or by repeated captures.
    void liveStarted(bool pushes);
    void liveStopped();

private:
    void startCapture();
    bool pushesPossible() const;
    void onReadyRead();
    void onProbeFinished();
    void onStall();
    void sendRequest();
    void finishCapture();
    // A raw frame of another model's size: true when the request goes out again as that model.
    bool retryAsModelOfSize(qint64 pixelBytes);
    void followModel(int model, const QString& why);
    void reportProblem(CaptureFailure failure);
    ScreenReply::Kind replyKind() const;

    SerialLink m_link;
    InstrumentProbe m_probe;
    LiveMirror m_live;
    ScreenReply m_reply;
    QTimer m_stallTimer;
    QElapsedTimer m_clock;
    InstrumentIdentity m_identity;
    QString m_followNote; // why the model changed during this capture, for its summary
    int m_model = 0;
    bool m_identify = true;
    bool m_probedSinceOpen = false;
    bool m_compressionAllowed = true;
    bool m_capturing = false;
    bool m_captureWanted = false; // asked for while the probe runs
    bool m_retried = false;
    bool m_liveWanted = false;
    bool m_liveAnnounced = false;
};
