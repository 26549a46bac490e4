#include "capture/capturesession.h"

#include "decode/flayout.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QLocale>

CaptureSession::CaptureSession(QObject* parent) : QObject(parent), m_probe(m_link), m_live(m_link) {
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(stallMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &CaptureSession::onStall);
    connect(&m_link, &SerialLink::readyRead, this, &CaptureSession::onReadyRead);
    connect(&m_link, &SerialLink::opened, this, &CaptureSession::opened);
    connect(&m_link, &SerialLink::closed, this, &CaptureSession::closed);
    connect(&m_link, &SerialLink::disconnected, this, [this] {
        m_probe.cancel();
        stopLive();
        cancelCapture();
        emit disconnected(m_link.openPath());
    });
    connect(&m_probe, &InstrumentProbe::finished, this, &CaptureSession::onProbeFinished);
}

void CaptureSession::open(const SerialSettings& settings) {
    m_link.open(settings);
    m_identity = InstrumentIdentity();
    m_identify = settings.identify;
    m_probedSinceOpen = false;
    if (m_identify) {
        m_probedSinceOpen = true;
        m_probe.start(usbDescriptorOf(m_link.openPath()));
    }
}

void CaptureSession::close() {
    stopLive();
    m_probe.cancel();
    cancelCapture();
    m_link.close();
}

void CaptureSession::setModel(int model) {
    modelAt(model); // refuses an unknown one
    if (model != m_model) {
        stopLive();
        cancelCapture();
    }
    m_model = model;
}

void CaptureSession::requestCapture() {
    stopLive();
    startCapture();
}

void CaptureSession::startLive() {
    stopLive();
    m_liveWanted = true;
    m_liveAnnounced = false;
    startCapture();
}

void CaptureSession::stopLive() {
    if (!isLive())
        return;
    m_liveWanted = false;
    cancelCapture();
    m_live.stop();
    emit liveStopped();
}

bool CaptureSession::pushesPossible() const {
    const ModelInfo& m = modelAt(m_model);
    return m.liveRefresh && m_identity.family == m.family && m_identity.supportsLiveRefresh();
}

void CaptureSession::startCapture() {
    cancelCapture();
    if (!m_link.isOpen()) {
        reportProblem({CaptureFailure::Reason::PortNotOpen});
        return;
    }
    m_retried = false;
    m_followNote.clear();
    m_captureWanted = true;
    // One probe per opening: a device that stays silent costs its time once.
    if (m_identify && !m_probedSinceOpen && !m_probe.isRunning()) {
        m_probedSinceOpen = true;
        m_probe.start(usbDescriptorOf(m_link.openPath()));
    }
    emit progress(0, 0);
    if (!m_probe.isRunning())
        sendRequest();
}

void CaptureSession::cancelCapture() {
    m_capturing = false;
    m_captureWanted = false;
    m_stallTimer.stop();
}

ScreenReply::Kind CaptureSession::replyKind() const {
    if (modelAt(m_model).protocol == WireProtocol::V2Binary)
        return ScreenReply::Kind::V2;
    const bool sameFamily = m_identity.family == modelAt(m_model).family;
    if (m_compressionAllowed && sameFamily && m_identity.supportsCompressedCapture())
        return ScreenReply::Kind::Compressed;
    return ScreenReply::Kind::Raw;
}

void CaptureSession::sendRequest() {
    m_captureWanted = false;
    const ScreenReply::Kind kind = replyKind();
    m_reply.start(kind, modelAt(m_model).frame);
    // Leftovers of an abandoned reply would otherwise be taken for the start of this one.
    m_link.discardInput();
    m_link.write(ScreenReply::request(kind));
    m_capturing = true;
    m_clock.start();
    m_stallTimer.start();
}

void CaptureSession::onReadyRead() {
    const QByteArray bytes = m_link.readAll();
    if (bytes.isEmpty())
        return;
    if (m_probe.isRunning()) {
        m_probe.feed(bytes);
        return;
    }
    if (m_live.isRunning()) {
        m_live.feed(bytes);
        return;
    }
    // Late bytes of a reply that was given up are dropped until the next request.
    if (!m_capturing)
        return;
    m_stallTimer.start();
    const ScreenReply::Result result = m_reply.append(bytes);
    emit progress(m_reply.bytesReceived(), m_reply.percent());
    if (result == ScreenReply::Result::Completed)
        finishCapture();
    else if (result == ScreenReply::Result::Failed && !retryAsModelOfSize(m_reply.mismatchPixelBytes()))
        reportProblem(m_reply.failure());
}

void CaptureSession::onProbeFinished() {
    m_identity = m_probe.identity();
    if (m_identity.family != InstrumentFamily::Unknown) {
        QString text = m_identity.statusText();
        if (m_identity.model && *m_identity.model != m_model) {
            followModel(*m_identity.model, text);
        }
        emit identified(m_identity, text);
    }
    if (m_captureWanted)
        sendRequest();
}

void CaptureSession::followModel(int model, const QString& why) {
    m_model = model;
    m_followNote = why;
    emit modelChanged(model);
}

bool CaptureSession::retryAsModelOfSize(qint64 pixelBytes) {
    if (m_retried || pixelBytes <= 0 || m_reply.kind() == ScreenReply::Kind::V2)
        return false;
    // The NanoVNA-F pair sends one size: the frame itself tells the layouts apart, so either
    // will do here.
    int found = -1;
    for (int i = 0; i < modelCount(); ++i) {
        const ModelInfo& m = modelAt(i);
        if (m.protocol != WireProtocol::TextShell || m.frame.pixelBytes() != pixelBytes)
            continue;
        if (found >= 0 && modelAt(found).family != m.family)
            return false; // two families send this size: the user must choose
        if (found < 0)
            found = i;
    }
    if (found < 0)
        return false;
    m_retried = true;
    const ModelInfo& m = modelAt(found);
    followModel(found, QStringLiteral("The screen is %1 x %2, as a %3 sends it")
                           .arg(m.width())
                           .arg(m.height())
                           .arg(QString::fromUtf8(m.caption)));
    const QString note = m_followNote;
    sendRequest();
    m_followNote = note;
    return true;
}

void CaptureSession::onStall() {
    if (!m_capturing)
        return;
    if (m_reply.bytesReceived() == 0) {
        reportProblem({CaptureFailure::Reason::NoAnswer});
        return;
    }
    if (m_reply.stalled() == ScreenReply::Result::Failed) {
        if (!retryAsModelOfSize(m_reply.mismatchPixelBytes()))
            reportProblem(m_reply.failure());
        return;
    }
    CaptureFailure stopped{CaptureFailure::Reason::Stopped};
    stopped.received = m_reply.payloadReceived();
    stopped.expected = m_reply.payloadExpected();
    reportProblem(stopped);
}

void CaptureSession::finishCapture() {
    cancelCapture();
    QImage picture = m_reply.picture();
    const double seconds = m_clock.elapsed() / 1000.0;
    const ModelInfo& model = modelAt(m_model);
    // Both NanoVNA-F layouts send the same size: the frame may prove the other one.
    QString layout;
    if (m_reply.kind() != ScreenReply::Kind::V2 && !m_reply.cameCompressed() &&
        model.family == InstrumentFamily::NanoVnaF) {
        const int shown = settleFLayout(m_model, m_reply.rawFrame(), picture);
        if (shown != m_model)
            followModel(shown, QString());
        layout = QStringLiteral("%1 layout, ").arg(QString::fromUtf8(modelAt(m_model).caption));
    }
    const QLocale locale;
    QString summary = QStringLiteral("%1%2 x %3, %4, %5 bytes in %6 s")
                          .arg(layout)
                          .arg(picture.width())
                          .arg(picture.height())
                          .arg(m_reply.cameCompressed() ? QStringLiteral("compressed") : QStringLiteral("raw"))
                          .arg(locale.toString(m_reply.bytesReceived()))
                          .arg(locale.toString(seconds, 'f', 2));
    if (!m_followNote.isEmpty())
        summary = m_followNote + QStringLiteral("; ") + summary;
    emit progress(m_reply.bytesReceived(), 0);
    emit frameReady(picture, summary);
    if (!m_liveWanted)
        return;
    const bool pushes = pushesPossible();
    if (!m_liveAnnounced) {
        m_liveAnnounced = true;
        emit liveStarted(pushes);
    }
    if (pushes) {
        m_live.start(picture);
        return;
    }
    // No pushes from this firmware: the next capture as soon as this one is shown.
    QTimer::singleShot(0, this, [this] {
        if (m_liveWanted && !m_capturing && m_link.isOpen())
            startCapture();
    });
}

void CaptureSession::reportProblem(CaptureFailure failure) {
    if (failure.device.isEmpty())
        failure.device = m_link.openPath();
    const bool wasLive = m_liveWanted;
    m_liveWanted = false;
    cancelCapture();
    if (wasLive)
        emit liveStopped();
    emit progress(m_reply.bytesReceived(), 0);
    emit problem(failure);
}
