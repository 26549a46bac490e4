// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/shareserver.h"

#include "app/serve/accesstoken.h"
#include "app/serve/connectiongate.h"
#include "app/serve/httpreply.h"
#include "app/serve/requestgate.h"
#include "app/serve/screenupdate.h"
#include "app/serve/shareviewer.h"
#include "capture/capturefailure.h"
#include "capture/capturesession.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>
#include <cstring>

struct ShareServer::WaitingScreenshot {
    QHttpServerResponder responder;
    QPointer<QTcpSocket> socket;
};

using namespace HttpReply;

namespace {

constexpr int screenshotTimeoutMs = 10000;
constexpr int maxWaitingScreenshots = 8;
constexpr qint64 stalledViewerMs = 30000;

} // namespace

ShareServer::ShareServer(CaptureSession& session, QObject* parent) : QObject(parent), m_session(session) {
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, &ShareServer::tick);
    m_screenshotDeadline.setSingleShot(true);
    connect(&m_screenshotDeadline, &QTimer::timeout, this,
            [this] { answerScreenshots(503, "No picture came from the instrument in time"); });
    connect(&session, &CaptureSession::frameReady, this, [this](const QImage& picture) { onFrame(picture); });
    connect(&session.live(), &LiveMirror::updated, this, &ShareServer::onScreenChanged);
    connect(&session, &CaptureSession::problem, this, [this](const CaptureFailure& failure) {
        m_problem = captureFailureFacts(failure);
        answerScreenshots(503, "The instrument gave no picture");
        broadcastStatus();
    });
    connect(&session, &CaptureSession::liveStarted, this, [this] {
        m_problem.clear();
        // The pushes start just after this signal; the status tells of them.
        QTimer::singleShot(0, this, &ShareServer::broadcastStatus);
    });
    connect(&session, &CaptureSession::liveStopped, this, [this] {
        broadcastStatus();
        // Live that ended by itself (a silent instrument) is tried again while someone watches.
        QTimer::singleShot(2000, this, &ShareServer::updateLive);
    });
    connect(&session, &CaptureSession::opened, this, [this] {
        m_problem.clear();
        updateLive();
        broadcastStatus();
    });
    connect(&session, &CaptureSession::disconnected, this, [this] {
        if (m_toucher)
            m_toucher = nullptr;
        answerScreenshots(503, "The instrument is not connected");
        broadcastStatus();
    });
    connect(&session, &CaptureSession::identified, this, [this] { broadcastStatus(); });
}

ShareServer::~ShareServer() {
    stop();
}

void ShareServer::start(const Options& options) {
    stop();
    m_options = options;
    if (m_options.token.isEmpty())
        m_options.token = AccessToken::generate();
    m_http = std::make_unique<QHttpServer>();
    m_http->route(
        SharePaths::Page, [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            if (!tokenOk(request))
                return textResponse(403, "The token is wrong: open the whole link PanelSnap printed")
                    .write(std::move(responder));
            QHttpServerResponse page = response(200, "text/html; charset=utf-8", m_page.html());
            page.addHeader("Content-Security-Policy", m_page.contentSecurityPolicy());
            page.write(std::move(responder));
        });
    m_http->route(SharePaths::Screenshot,
                  [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      serveScreenshot(request, std::move(responder));
                  });
    // The upgrade is taken over by the WebSocket server only once a route has claimed the
    // request; nothing may be written to it here.
    m_http->route(SharePaths::Socket, [](const QHttpServerRequest&, QHttpServerResponder&&) {});
    m_http->setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        textResponse(404, "Not found").write(std::move(responder));
    });
    connect(m_http.get(), &QAbstractHttpServer::newWebSocketConnection, this, &ShareServer::addViewer);
    m_gate = new ConnectionGate(this);
    m_gate->setToken(m_options.token);
    try {
        m_gate->listen(*m_http, m_options.address, m_options.port, m_options.tls ? &*m_options.tls : nullptr);
    } catch (const PanelError&) {
        stop();
        throw;
    }
    m_tick.start();
}

void ShareServer::stop() {
    m_tick.stop();
    answerScreenshots(503, "The server is stopping");
    const QList<ShareViewer*> viewers = std::exchange(m_viewers, {});
    for (ShareViewer* viewer : viewers) {
        viewer->closeWith(1001, QStringLiteral("PanelSnap stopped sharing"));
        viewer->socket().flush();
        viewer->disconnect(this);
        // Now, not later: the connections go with the HTTP server below.
        delete viewer;
    }
    if (m_toucher) {
        m_session.live().release(m_touchAt);
        m_toucher = nullptr;
    }
    delete m_gate;
    m_gate = nullptr;
    m_http.reset();
    if (!viewers.isEmpty())
        emit viewersChanged(0);
    updateLive();
}

bool ShareServer::isRunning() const {
    return m_gate && m_gate->isListening();
}

quint16 ShareServer::port() const {
    return m_gate ? m_gate->port() : 0;
}

QString ShareServer::url() const {
    if (!isRunning())
        return {};
    QHostAddress shown = m_options.address;
    // "Any" is no address a browser can go to: the machine's own address on the network is.
    if (shown == QHostAddress::Any || shown == QHostAddress::AnyIPv4 || shown == QHostAddress::AnyIPv6) {
        shown = QHostAddress::LocalHost;
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal()) {
                shown = a;
                break;
            }
    }
    QString host = shown.toString();
    if (shown.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    return QStringLiteral("%1://%2:%3/?token=%4")
        .arg(m_gate->usesTls() ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(port())
        .arg(QString::fromLatin1(m_options.token));
}

qint64 ShareServer::largestBacklog() const {
    qint64 largest = 0;
    for (ShareViewer* viewer : m_viewers)
        largest = std::max(largest, viewer->socket().bytesToWrite());
    return largest;
}

void ShareServer::setNotice(const QString& text) {
    if (text == m_notice)
        return;
    m_notice = text;
    broadcastStatus();
}

bool ShareServer::tokenOk(const QHttpServerRequest& request) const {
    const QString given = request.query().queryItemValue(QStringLiteral("token"), QUrl::FullyEncoded);
    return AccessToken::matches(given.toLatin1(), m_options.token);
}

void ShareServer::addViewer() {
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (!socket)
            continue;
        // Checked again here: a kept-alive connection may ask for the upgrade after the gate.
        const QUrl url = socket->requestUrl();
        const QByteArray origin = socket->origin().toLatin1().toLower();
        const bool allowed =
            url.path() == QLatin1String(SharePaths::Socket) &&
            AccessToken::matches(
                QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyEncoded).toLatin1(),
                m_options.token) &&
            origin == servedOrigin(url.authority(QUrl::FullyEncoded).toLatin1(), m_gate->usesTls());
        auto* viewer = new ShareViewer(std::move(socket), this);
        if (!allowed) {
            viewer->closeWith(1008, QStringLiteral("Only the page PanelSnap serves may connect here"));
            viewer->deleteLater();
            continue;
        }
        if (m_viewers.size() >= maxViewers) {
            viewer->closeWith(
                1008,
                QStringLiteral("Too many viewers: at most %1 at a time. Try again later.").arg(maxViewers));
            viewer->deleteLater();
            continue;
        }
        connect(viewer, &ShareViewer::message, this, &ShareServer::onMessage);
        connect(viewer, &ShareViewer::drained, this, &ShareServer::scheduleFlush);
        connect(viewer, &ShareViewer::gone, this, &ShareServer::removeViewer);
        m_viewers.append(viewer);
        if (!m_frame.isNull())
            viewer->markNewScreen(m_frame.rect());
        viewer->sendText(statusJson(viewer));
        emit viewersChanged(viewerCount());
        broadcastStatus();
        updateLive();
        scheduleFlush();
    }
}

void ShareServer::removeViewer(ShareViewer* viewer) {
    if (!m_viewers.removeOne(viewer))
        return;
    if (m_toucher == viewer) {
        m_session.live().release(m_touchAt);
        m_toucher = nullptr;
    }
    viewer->disconnect(this);
    viewer->deleteLater();
    emit viewersChanged(viewerCount());
    broadcastStatus();
    updateLive();
}

void ShareServer::updateLive() {
    if (!m_options.drivesLive)
        return;
    const bool watched = isRunning() && !m_viewers.isEmpty();
    if (watched && m_session.isOpen() && !m_session.isLive()) {
        m_startedLive = true;
        m_session.startLive();
    } else if (!watched && m_startedLive) {
        // The instrument is left as it was found: "refresh off" once nobody watches.
        m_startedLive = false;
        m_session.stopLive();
    }
}

void ShareServer::tick() {
    m_updatesPerSecond = m_updates;
    m_updates = 0;
    for (ShareViewer* viewer : std::as_const(m_viewers))
        if (viewer->stalledMs() > stalledViewerMs)
            viewer->socket().abort(); // never reads: its place goes to someone who does
    broadcastStatus();
}

QString ShareServer::statusJson(ShareViewer* viewer) const {
    QString state;
    if (!m_session.isOpen())
        state = QStringLiteral("absent");
    else if (m_session.livePushes())
        state = QStringLiteral("live");
    else if (m_session.isLive())
        state = QStringLiteral("captures");
    else
        state = QStringLiteral("paused");
    const InstrumentIdentity& id = m_session.identity();
    const QString instrument = id.family != InstrumentFamily::Unknown
                                   ? id.statusText()
                                   : QString::fromUtf8(modelAt(m_session.model()).caption);
    QString notice = m_notice;
    if (notice.isEmpty())
        notice = m_problem;
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("status")},
                                  {QStringLiteral("state"), state},
                                  {QStringLiteral("instrument"), instrument},
                                  {QStringLiteral("updatesPerSecond"), m_updatesPerSecond},
                                  {QStringLiteral("viewers"), viewerCount()},
                                  {QStringLiteral("touch"), !m_options.viewOnly && m_session.livePushes()},
                                  {QStringLiteral("viewOnly"), m_options.viewOnly},
                                  {QStringLiteral("you"), viewer == m_toucher},
                                  {QStringLiteral("notice"), notice}})
            .toJson(QJsonDocument::Compact));
}

void ShareServer::broadcastStatus() {
    for (ShareViewer* viewer : std::as_const(m_viewers))
        if (viewer->canTakeMore())
            viewer->sendText(statusJson(viewer));
}

void ShareServer::serveScreenshot(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    if (!tokenOk(request))
        return textResponse(403, "The token is wrong: open the whole link PanelSnap printed")
            .write(std::move(responder));
    // Without viewers the command is not live: the picture is fetched fresh for the asker.
    const bool fetch = m_options.drivesLive && !m_session.isLive() && m_session.isOpen();
    if (!fetch && !m_frame.isNull())
        return response(200, "image/png", pngOf(m_frame)).write(std::move(responder));
    if (!m_session.isOpen() && m_frame.isNull())
        return textResponse(503, "The instrument is not connected").write(std::move(responder));
    if (!fetch)
        return textResponse(503, "No picture from the instrument yet").write(std::move(responder));
    if (m_waitingScreenshots.size() >= maxWaitingScreenshots)
        return textResponse(503, "Too many screenshots asked for at once").write(std::move(responder));
    QPointer<QTcpSocket> socket = responder.socket();
    m_waitingScreenshots.append(
        std::make_shared<WaitingScreenshot>(WaitingScreenshot{std::move(responder), socket}));
    if (!m_session.isCapturing())
        m_session.requestCapture();
    m_screenshotDeadline.start(screenshotTimeoutMs);
}

void ShareServer::answerScreenshots(int status, const QByteArray& text) {
    if (m_waitingScreenshots.isEmpty())
        return;
    m_screenshotDeadline.stop();
    const QList<std::shared_ptr<WaitingScreenshot>> waiting = std::exchange(m_waitingScreenshots, {});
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
