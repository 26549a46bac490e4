// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/sharechannel.h"

#include "app/serve/httpreply.h"
#include "app/serve/shareviewer.h"
#include "capture/capturefailure.h"
#include "capture/capturesession.h"
#include "decode/models.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>

// Carries one capture session's events to the viewers watching it. The constructor ties the
// session's signals to handlers that refresh the status, answer waiting screenshots and switch
// live on or off. Between begin() and end() a timer ticks every second to publish the update rate
// and drop stalled viewers. Viewers enter through addViewer() and leave through removeViewer() or
// end(), and both ways out let go of a touch the viewer may hold. Screenshot requests get the held
// picture at once or wait in a queue that answerScreenshots() empties in one go.
struct ShareChannel::WaitingScreenshot {
    QHttpServerResponder responder;
    // Turns null when the socket is destroyed, which is how answerScreenshots() knows not to write
    // to this responder.
    QPointer<QTcpSocket> socket;
};

using namespace HttpReply;

namespace {

constexpr int screenshotTimeoutMs = 10000;
constexpr int maxWaitingScreenshots = 8;
// Compared once per tick, so a viewer is dropped up to a second after its stalledMs() passes this
// value.
constexpr qint64 stalledViewerMs = 30000;

} // namespace

ShareChannel::ShareChannel(CaptureSession& session, QObject* parent) : QObject(parent), m_session(session) {
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ShareChannel::tick);
    m_screenshotDeadline.setSingleShot(true);
    // One deadline serves the whole queue: when it fires, every waiting asker gets the 503.
    connect(&m_screenshotDeadline, &QTimer::timeout, this,
            [this] { answerScreenshots(503, "No picture came from the instrument in time"); });
    connect(&session, &CaptureSession::frameReady, this, [this](const QImage& picture) { onFrame(picture); });
    connect(&session.live(), &LiveMirror::updated, this, &ShareChannel::onScreenChanged);
    // A failed capture answers the waiting askers at once rather than leaving them to the
    // deadline. The failure text stays in m_problem, and so in the status, until live starts or
    // the session opens again.
    connect(&session, &CaptureSession::problem, this, [this](const CaptureFailure& failure) {
        m_problem = captureFailureFacts(failure);
        answerScreenshots(503, "The instrument gave no picture");
        broadcastStatus();
    });
    connect(&session, &CaptureSession::liveStarted, this, [this] {
        m_problem.clear();
        // The pushes start just after this signal; the status tells of them.
        QTimer::singleShot(0, this, &ShareChannel::broadcastStatus);
    });
    connect(&session, &CaptureSession::liveStopped, this, [this] {
        broadcastStatus();
        // Live that ended by itself (a silent instrument) is tried again while someone watches.
        QTimer::singleShot(2000, this, &ShareChannel::updateLive);
    });
    // updateLive() comes before the status, so that the text sent can already tell of live being
    // switched on for viewers who were waiting.
    connect(&session, &CaptureSession::opened, this, [this] {
        m_problem.clear();
        updateLive();
        broadcastStatus();
    });
    // The touch is only forgotten here, with no release() sent, unlike in removeViewer() and
    // end(), where the session may still be connected.
    connect(&session, &CaptureSession::disconnected, this, [this] {
        if (m_toucher)
            m_toucher = nullptr;
        answerScreenshots(503, "The instrument is not connected");
        broadcastStatus();
    });
    connect(&session, &CaptureSession::identified, this, [this] { broadcastStatus(); });
}

// end() deletes the viewers while the channel's members still exist. After an earlier end() it
// finds empty lists and has nothing left to send.
ShareChannel::~ShareChannel() {
    end();
}

void ShareChannel::begin(const Rules& rules) {
    m_rules = rules;
    m_serving = true;
    m_tick.start();
}

void ShareChannel::end() {
    // Cleared first, because the updateLive() at the bottom reads it to decide that nobody is
    // watching.
    m_serving = false;
    m_tick.stop();
    answerScreenshots(503, "The server is stopping");
    // The list is emptied before any socket is closed. If closing makes a viewer report that it
    // has gone, removeViewer() no longer finds it and returns, so the viewer is not deleted twice.
    const QList<ShareViewer*> viewers = std::exchange(m_viewers, {});
    for (ShareViewer* viewer : viewers) {
        viewer->closeWith(1001, QStringLiteral("PanelSnap stopped sharing"));
        // Pushes the close message out now, since the viewer is deleted a few lines below and no
        // later turn of the event loop would send it.
        viewer->socket().flush();
        viewer->disconnect(this);
        // Now, not later: the connections go with the HTTP server.
        delete viewer;
    }
    // Lets go at the last known point, so that the instrument is not left with a finger held down.
    if (m_toucher) {
        m_session.live().release(m_touchAt, m_longPress);
        m_toucher = nullptr;
    }
    if (!viewers.isEmpty())
        emit viewersChanged(0);
    // Needs both m_serving false and the list empty; then live is stopped if this channel had
    // started it.
    updateLive();
}

qint64 ShareChannel::largestBacklog() const {
    qint64 largest = 0;
    for (ShareViewer* viewer : m_viewers)
        largest = std::max(largest, viewer->socket().bytesToWrite());
    return largest;
}

// An unchanged text returns early, so callers may repeat a notice without causing traffic.
void ShareChannel::setNotice(const QString& text) {
    if (text == m_notice)
        return;
    m_notice = text;
    broadcastStatus();
}

// Falls back to the caption of the chosen model as long as the instrument's family is unknown.
QString ShareChannel::instrumentName() const {
    const InstrumentIdentity& id = m_session.identity();
    return id.family != InstrumentFamily::Unknown ? id.statusText()
                                                  : QString::fromUtf8(modelAt(m_session.model()).caption);
}

void ShareChannel::addViewer(std::unique_ptr<QWebSocket> socket) {
    auto* viewer = new ShareViewer(std::move(socket), this);
    // With 32 viewers in the list the next one is refused. It is neither connected nor appended,
    // so the count, the status and live stay as they are, and deleteLater() leaves it alive until
    // control returns to the event loop.
    if (m_viewers.size() >= maxViewers) {
        viewer->closeWith(
            1008, QStringLiteral("Too many viewers: at most %1 at a time. Try again later.").arg(maxViewers));
        viewer->deleteLater();
        return;
    }
    connect(viewer, &ShareViewer::message, this, &ShareChannel::onMessage);
    connect(viewer, &ShareViewer::drained, this, &ShareChannel::scheduleFlush);
    connect(viewer, &ShareViewer::gone, this, &ShareChannel::removeViewer);
    m_viewers.append(viewer);
    // Marks the whole picture as owed to the newcomer. Later marks cover changed areas only, so
    // without this its page would stay blank wherever nothing changes.
    if (!m_frame.isNull())
        viewer->markNewScreen(m_frame.rect());
    viewer->sendText(statusJson(viewer));
    emit viewersChanged(viewerCount());
    broadcastStatus();
    updateLive();
    scheduleFlush();
}

void ShareChannel::removeViewer(ShareViewer* viewer) {
    // Makes a second report of the same viewer harmless: when it is no longer in the list, nothing
    // below runs again.
    if (!m_viewers.removeOne(viewer))
        return;
    // A viewer that leaves in mid-touch cannot send its own release, and while m_toucher stayed
    // set onMessage() would turn away every other viewer's press.
    if (m_toucher == viewer) {
        m_session.live().release(m_touchAt, m_longPress);
        m_toucher = nullptr;
    }
    viewer->disconnect(this);
    // Deleted later because this runs from the viewer's own signal, and its code is still on the
    // call stack.
    viewer->deleteLater();
    emit viewersChanged(viewerCount());
    broadcastStatus();
    updateLive();
}

// Brings live in line with whether anyone watches; it can be called after any change, as it acts
// only on a difference. m_startedLive remembers that this channel switched live on. If live was
// already on when the first viewer came, the flag stays false and the last viewer's leaving does
// not stop it.
void ShareChannel::updateLive() {
    if (!m_rules.drivesLive)
        return;
    const bool watched = m_serving && !m_viewers.isEmpty();
    if (watched && m_session.isOpen() && !m_session.isLive()) {
        m_startedLive = true;
        m_session.startLive();
    } else if (!watched && m_startedLive) {
        // The instrument is left as it was found: "refresh off" once nobody watches.
        m_startedLive = false;
        m_session.stopLive();
    }
}

void ShareChannel::tick() {
    // The timer runs at 1000 ms, so the plain count is the rate: 12 updates since the last tick
    // are shown as 12 per second.
    m_updatesPerSecond = m_updates;
    m_updates = 0;
    for (ShareViewer* viewer : std::as_const(m_viewers))
        if (viewer->stalledMs() > stalledViewerMs)
            viewer->socket().abort(); // never reads: its place goes to someone who does
    broadcastStatus();
}

QString ShareChannel::statusJson(ShareViewer* viewer) const {
    QString state;
    // The order of the tests matters: livePushes() is asked before isLive(), so "captures" means
    // live without pushes, and "paused" is what remains for an open session.
    if (!m_session.isOpen())
        state = QStringLiteral("absent");
    else if (m_session.livePushes())
        state = QStringLiteral("live");
    else if (m_session.isLive())
        state = QStringLiteral("captures");
    else
        state = QStringLiteral("paused");
    // A text given through setNotice() hides the capture problem, which shows again once the
    // notice is empty.
    QString notice = m_notice;
    if (notice.isEmpty())
        notice = m_problem;
    // The "touch" value combines the same two conditions onMessage() checks before it accepts a
    // press. "you" differs from viewer to viewer, so the text is built for each one and cannot be
    // shared.
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("status")},
                                  {QStringLiteral("state"), state},
                                  {QStringLiteral("instrument"), instrumentName()},
                                  {QStringLiteral("updatesPerSecond"), m_updatesPerSecond},
                                  {QStringLiteral("viewers"), viewerCount()},
                                  {QStringLiteral("touch"), !m_rules.viewOnly && m_session.livePushes()},
                                  {QStringLiteral("viewOnly"), m_rules.viewOnly},
                                  {QStringLiteral("you"), viewer == m_toucher},
                                  {QStringLiteral("notice"), notice}})
            .toJson(QJsonDocument::Compact));
}

// A viewer whose queue is full is passed over. While the channel serves, the next tick sends a
// fresh status, so a skipped one is made up for.
void ShareChannel::broadcastStatus() {
    for (ShareViewer* viewer : std::as_const(m_viewers))
        if (viewer->canTakeMore())
            viewer->sendText(statusJson(viewer));
}

void ShareChannel::serveScreenshot(QHttpServerResponder&& responder) {
    // Without viewers the command is not live: the picture is fetched fresh for the asker.
    const bool fetch = m_rules.drivesLive && !m_session.isLive() && m_session.isOpen();
    // An old picture of an instrument that has gone would pass for the current screen.
    if (!m_session.isOpen())
        return textResponse(503, "The instrument is not connected").write(std::move(responder));
    // Reached with the session open. The held picture will do when live keeps it current, or when
    // this channel does not drive live and so may not fetch one itself.
    if (!fetch && !m_frame.isNull())
        return response(200, "image/png", pngOf(m_frame)).write(std::move(responder));
    if (!fetch)
        return textResponse(503, "No picture from the instrument yet").write(std::move(responder));
    // Bounds the queue: with 8 askers waiting, the ninth is refused at once.
    if (m_waitingScreenshots.size() >= maxWaitingScreenshots)
        return textResponse(503, "Too many screenshots asked for at once").write(std::move(responder));
    // Read before the responder is moved. A braced list is evaluated from left to right, so asking
    // inside it would ask an object already moved from.
    QPointer<QTcpSocket> socket = responder.socket();
    m_waitingScreenshots.append(
        std::make_shared<WaitingScreenshot>(WaitingScreenshot{std::move(responder), socket}));
    // If a capture is already running, its picture answers this asker too; several askers can
    // share one capture.
    if (!m_session.isCapturing())
        m_session.requestCapture();
    // Restarts the deadline for the whole queue. With askers at 0 s and 6 s and no picture, both
    // are answered at 16 s.
    m_screenshotDeadline.start(screenshotTimeoutMs);
}

// Called with 200 after m_frame has been replaced, or with an error status and its text. An empty
// queue returns at once, which is the usual case when onFrame() calls it.
void ShareChannel::answerScreenshots(int status, const QByteArray& text) {
    if (m_waitingScreenshots.isEmpty())
        return;
    m_screenshotDeadline.stop();
    // The queue is emptied before anything is written, so each responder is used once even if
    // writing leads back here.
    const QList<std::shared_ptr<WaitingScreenshot>> waiting = std::exchange(m_waitingScreenshots, {});
    // Encoded once for all askers, and not at all for an error.
    const QByteArray png = status == 200 ? pngOf(m_frame) : QByteArray();
    for (const auto& w : waiting) {
        if (!w->socket)
            continue; // the asker has gone
        if (status == 200)
            response(200, "image/png", png).write(std::move(w->responder));
        else
            response(status, "text/plain; charset=utf-8", text + '\n').write(std::move(w->responder));
    }
}
