// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturesession.h"

#include "capture/capturefailure.h"
#include "capture/livepush.h"
#include "decode/flayout.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QEventLoop>
#include <QLocale>
#include <QScopeGuard>
#include <algorithm>

namespace {
// A reply given up may still be on its way: at most the largest screen, at the link's rate.
int quietLimitFor(qint32 baudRate) {
    qint64 largest = 0;
    for (int i = 0; i < modelCount(); ++i)
        largest = std::max(largest, modelAt(i).frame.pixelBytes());
    const qint64 wireMs = baudRate > 0 ? largest * 10 * 1000 / baudRate : 0; // ten bits a byte
    return int(std::clamp<qint64>(wireMs + 1000, 2000, 60000));
}
} // namespace

CaptureSession::CaptureSession(QObject* parent) : QObject(parent), m_probe(m_link), m_live(m_link) {
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(stallMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &CaptureSession::onStall);
    m_quietTimer.setSingleShot(true);
    m_quietTimer.setInterval(quietMs);
    connect(&m_quietTimer, &QTimer::timeout, this, &CaptureSession::onQuiet);
    connect(&m_link, &SerialLink::readyRead, this, &CaptureSession::onReadyRead);
    connect(&m_link, &SerialLink::opened, this, &CaptureSession::opened);
    connect(&m_link, &SerialLink::closed, this, &CaptureSession::closed);
    connect(&m_link, &SerialLink::disconnected, this, [this] {
        const auto tell = qScopeGuard([this] { tellUnderWay(); });
        const bool wasLive = isLive();
        m_probe.cancel();
        m_stallTimer.stop();
        m_quietTimer.stop();
        m_live.stop(); // the link is gone: nothing is sent
        m_next = Next::Nothing;
        m_state = State::Closed;
        if (wasLive)
            emit liveStopped();
        emit disconnected(m_link.openPath());
    });
    // Queued: a write fails inside the step that made it, which must finish first.
    connect(
        &m_link, &SerialLink::writeFailed, this,
        [this](const QString& reason) {
            if (m_link.isOpen())
                reportProblem({CaptureFailure::Reason::WriteFailed, m_link.openPath(), 0, 0, reason});
        },
        Qt::QueuedConnection);
    connect(&m_probe, &InstrumentProbe::finished, this, &CaptureSession::onProbeFinished);
}

CaptureSession::~CaptureSession() {
    // No reports from a session being destroyed, and no event loop here: the instrument only
    // hears "refresh off".
    blockSignals(true);
    if (m_state == State::LivePushes)
        m_live.stop();
    m_link.flush();
}

void CaptureSession::open(const SerialSettings& settings) {
    if (m_link.isOpen())
        return;
    m_link.open(settings);
    m_identity = InstrumentIdentity();
    m_identify = settings.identify;
    m_quietLimitMs = quietLimitFor(settings.baudRate);
    m_next = Next::Nothing;
    m_refreshOffSent = false;
    m_drainTail.clear();
    m_state = State::Draining;
    m_quietingFor.start();
    m_quietTimer.start();
}

void CaptureSession::close() {
    const auto tell = qScopeGuard([this] { tellUnderWay(); });
    if (!m_link.isOpen()) {
        m_state = State::Closed;
        return;
    }
    const bool wasLive = isLive();
    const bool flowing =
        m_state != State::Idle && m_state != State::Draining && m_state != State::Identifying;
    m_probe.cancel();
    m_stallTimer.stop();
    if (m_state == State::LivePushes) {
        m_live.stop();
        m_refreshOffSent = true;
    }
    if (flowing) {
        // Bounded, and deaf to the user meanwhile: the window may be closing around us.
        startQuieting(Next::Nothing);
        QEventLoop loop;
        connect(&m_quietTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(&m_link, &SerialLink::closed, &loop, &QEventLoop::quit);
        QTimer::singleShot(closeQuietLimitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    m_quietTimer.stop();
    m_next = Next::Nothing;
    m_state = State::Closed;
    if (wasLive)
        emit liveStopped();
    m_link.flush();
    m_link.close();
}

bool CaptureSession::lendLink() {
    if (m_state != State::Idle || m_next != Next::Nothing || !m_link.isOpen())
        return false;
    m_state = State::Lent;
    return true;
}

void CaptureSession::returnLink() {
    if (m_state == State::Lent)
        startQuieting(m_next);
}

void CaptureSession::setModel(int model) {
    modelAt(model); // refuses an unknown one
    const bool changed = model != m_model;
    m_model = model;
    if (changed && (isCapturing() || isLive()))
        leaveFlow(Next::Nothing);
}

void CaptureSession::requestCapture() {
    leaveFlow(Next::Capture);
}

void CaptureSession::startLive() {
    leaveFlow(Next::Live);
}

void CaptureSession::stopLive() {
    if (isLive())
        leaveFlow(Next::Nothing);
}

bool CaptureSession::inLiveState() const {
    return m_state == State::LiveStarting || m_state == State::LiveCapturing || m_state == State::LivePushes;
}

bool CaptureSession::isLive() const {
    return inLiveState() || m_next == Next::Live;
}

bool CaptureSession::isCapturing() const {
    return m_state == State::Capturing || m_state == State::LiveStarting || m_state == State::LiveCapturing ||
           m_next != Next::Nothing;
}

bool CaptureSession::captureUnderWay() const {
    return m_state == State::Capturing || m_state == State::LiveStarting || m_next != Next::Nothing;
}

void CaptureSession::cancelCapture() {
    if (!captureUnderWay())
        return;
    // Quieting drains what is still coming; a request not yet sent is simply dropped.
    leaveFlow(Next::Nothing);
    emit progress(0, 0);
    emit captureCancelled();
}

void CaptureSession::tellUnderWay() {
    const bool underWay = captureUnderWay();
    if (underWay == m_underWayTold)
        return;
    m_underWayTold = underWay;
    emit captureUnderWayChanged(underWay);
}

void CaptureSession::leaveFlow(Next next) {
    const auto tell = qScopeGuard([this] { tellUnderWay(); });
    if (!m_link.isOpen()) {
        if (next != Next::Nothing)
            reportProblem({CaptureFailure::Reason::PortNotOpen});
        return;
    }
    const bool wasLive = isLive();
    if (next != Next::Nothing) {
        m_retried = false;
        m_followNote.clear(); // a model the probe follows to from here on is told with the frame
        emit progress(0, 0);
    }
    switch (m_state) {
    case State::Closed:
        return;
    case State::Draining:
    case State::Identifying:
    case State::Quieting:
    case State::Lent:
        m_next = next;
        break;
    case State::Idle:
        m_next = next;
        proceed();
        break;
    case State::LivePushes:
        m_live.stop();
        m_refreshOffSent = true;
        startQuieting(next);
        break;
    case State::Capturing:
    case State::LiveStarting:
    case State::LiveCapturing:
        // The abandoned reply may still be coming; the next request waits until it has.
        startQuieting(next);
        break;
    }
    if (wasLive)
        emit liveStopped();
}

void CaptureSession::startQuieting(Next next) {
    m_stallTimer.stop();
    m_state = State::Quieting;
    m_next = next;
    m_quietingFor.start();
    m_quietTimer.start();
}

void CaptureSession::onQuiet() {
    if (m_state == State::Draining && m_identify) {
        m_state = State::Identifying;
        m_probe.start(usbDescriptorOf(m_link.openPath()));
        return;
    }
    if (m_state != State::Draining && m_state != State::Quieting)
        return;
    m_state = State::Idle;
    proceed();
}

void CaptureSession::proceed() {
    const auto tell = qScopeGuard([this] { tellUnderWay(); });
    const Next next = std::exchange(m_next, Next::Nothing);
    if (next == Next::Nothing || !m_link.isOpen())
        return;
    m_state = next == Next::Live ? State::LiveStarting : State::Capturing;
    sendRequest();
}

void CaptureSession::sendRefreshOffIfPushing(QByteArrayView bytes) {
    if (m_refreshOffSent)
        return;
    // A Live that never ended keeps pushing into the next opening until it is told to stop.
    const QByteArray seen = m_drainTail + bytes.toByteArray();
    if (seen.contains(LivePush::BulkMarker) || seen.contains(LivePush::FillMarker)) {
        m_live.sendRefreshOff();
        m_refreshOffSent = true;
    }
    m_drainTail = seen.right(LivePush::MarkerSize - 1);
}

bool CaptureSession::pushesPossible() const {
    const ModelInfo& m = modelAt(m_model);
    // Pushes need all three: a model that supports them, a probed family that matches it, and
    // firmware that offers them.
    return m.liveRefresh && m_identity.family == m.family && m_identity.supportsLiveRefresh();
}

ScreenReply::Kind CaptureSession::replyKind() const {
    if (modelAt(m_model).protocol == WireProtocol::V2Binary)
        return ScreenReply::Kind::V2;
    // What the probe learned about compression applies only if the selected model belongs to the
    // probed family; otherwise the raw form is requested.
    const bool sameFamily = m_identity.family == modelAt(m_model).family;
    if (m_compressionAllowed && sameFamily && m_identity.supportsCompressedCapture())
        return ScreenReply::Kind::Compressed;
    return ScreenReply::Kind::Raw;
}

void CaptureSession::sendRequest() {
    const ScreenReply::Kind kind = replyKind();
    m_reply.start(kind, modelAt(m_model).frame);
    // Leftovers of an abandoned reply would otherwise be taken for the start of this one.
    m_link.discardInput();
    m_link.write(ScreenReply::request(kind));
    m_clock.start();
    m_stallTimer.start();
}

void CaptureSession::onReadyRead() {
    if (m_state == State::Lent)
        return; // the borrower reads
    const QByteArray bytes = m_link.readAll();
    if (bytes.isEmpty())
        return;
    switch (m_state) {
    case State::Draining:
    case State::Quieting:
        sendRefreshOffIfPushing(bytes);
        if (m_quietingFor.elapsed() >= m_quietLimitMs)
            onQuiet(); // it never stops: go on, and let the exchange say what is wrong
        else
            m_quietTimer.start();
        return;
    case State::Identifying:
        m_probe.feed(bytes);
        return;
    case State::LivePushes:
        m_live.feed(bytes);
        return;
    case State::Capturing:
    case State::LiveStarting:
    case State::LiveCapturing:
        break;
    case State::Closed:
    case State::Idle:
    case State::Lent:
        return; // late bytes of a reply that was given up
    }
    m_stallTimer.start();
    const ScreenReply::Result result = m_reply.append(bytes);
    emit progress(m_reply.bytesReceived(), m_reply.percent());
    if (result == ScreenReply::Result::Completed)
        finishCapture();
    else if (result == ScreenReply::Result::Failed && !retryAsModelOfSize(m_reply.mismatchPixelBytes()))
        reportProblem(m_reply.failure());
}

void CaptureSession::onProbeFinished() {
    if (m_state != State::Identifying)
        return;
    m_identity = m_probe.identity();
    if (m_identity.family != InstrumentFamily::Unknown) {
        QString text = m_identity.statusText();
        if (m_identity.model && *m_identity.model != m_model) {
            followModel(*m_identity.model, text);
        }
        emit identified(m_identity, text);
    }
    m_state = State::Idle;
    proceed();
}

void CaptureSession::followModel(int model, const QString& why) {
    // The model is stored before the signal, so a receiver that answers with setModel for the same
    // model does not cancel the capture.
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
    for (int i : modelsSendingSize(pixelBytes)) {
        const ModelInfo& m = modelAt(i);
        // What the probe learnt narrows it down (the NanoVNA-F and JNCRadio share a size).
        if (m_identity.family != InstrumentFamily::Unknown && m.family != m_identity.family)
            continue;
        // Two families send this size, or two models of one family that only names tell apart
        // (SV4401A, SV6301A): the user must choose.
        if (found >= 0 && (modelAt(found).family != m.family || m.family != InstrumentFamily::NanoVnaF))
            return false;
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
    if (m_state != State::Capturing && m_state != State::LiveStarting && m_state != State::LiveCapturing)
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
    const auto tell = qScopeGuard([this] { tellUnderWay(); });
    m_stallTimer.stop();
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
    QString summary =
        QStringLiteral("%1%2 x %3, %4, %5 bytes in %6 s")
            .arg(layout)
            .arg(picture.width())
            .arg(picture.height())
            .arg(m_reply.cameCompressed() ? QStringLiteral("compressed") : QStringLiteral("raw"))
            .arg(locale.toString(m_reply.bytesReceived()))
            .arg(locale.toString(seconds, 'f', 2));
    if (!m_followNote.isEmpty())
        summary = m_followNote + QStringLiteral("; ") + summary;
    emit progress(m_reply.bytesReceived(), 0);
    switch (m_state) {
    case State::LiveStarting: {
        const bool pushes = pushesPossible();
        m_state = pushes ? State::LivePushes : State::LiveCapturing;
        if (pushes)
            m_live.start(picture);
        else
            m_live.showFrame(picture);
        emit frameReady(picture, summary);
        emit liveStarted(pushes);
        break;
    }
    case State::LiveCapturing:
        // Later frames reach the picture as pushes do, not as new pictures.
        m_live.showFrame(picture);
        break;
    default:
        m_state = State::Idle;
        emit frameReady(picture, summary);
        return;
    }
    if (m_state != State::LiveCapturing)
        return;
    // No pushes from this firmware: the next capture as soon as this one is shown.
    QTimer::singleShot(0, this, [this] {
        if (m_state == State::LiveCapturing && m_link.isOpen()) {
            m_retried = false;
            m_followNote.clear();
            sendRequest();
        }
    });
}

void CaptureSession::reportProblem(CaptureFailure failure) {
    const auto tell = qScopeGuard([this] { tellUnderWay(); });
    if (failure.device.isEmpty())
        failure.device = m_link.openPath();
    const bool wasLive = isLive();
    m_stallTimer.stop();
    m_next = Next::Nothing;
    if (m_state == State::LivePushes)
        m_live.stop();
    if (!m_link.isOpen())
        m_state = State::Closed;
    else if (m_state != State::Draining && m_state != State::Identifying)
        startQuieting(Next::Nothing); // what is still coming must not meet the next request
    if (wasLive)
        emit liveStopped();
    emit progress(m_reply.bytesReceived(), 0);
    emit problem(failure);
}
