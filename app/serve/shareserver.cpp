// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/shareserver.h"

#include "app/serve/accesstoken.h"
#include "app/serve/connectiongate.h"
#include "app/serve/httpreply.h"
#include "app/serve/requestgate.h"
#include "app/serve/shareindex.h"
#include "capture/capturesession.h"
#include "decode/types.h"

#include <QHttpServer>
#include <QNetworkInterface>
#include <QWebSocket>

using namespace HttpReply;

namespace {

// Puts one HTTP server in front of a channel per instrument. start() sets up the routes, lets the
// gate listen and only then opens the channels. Page and screenshot requests pass tokenOk() in
// their route, while WebSocket upgrades arrive through addViewers(), which checks them and hands
// each to its channel. stop() takes this down in reverse and also serves start() as the clean-up
// before a restart or after a failure.
const char wrongToken[] = "The token is wrong: open the whole link PanelSnap printed";

} // namespace

// The channels keep references to the sessions, so a session must outlive the server.
ShareServer::ShareServer(CaptureSession& session, QObject* parent)
    : ShareServer(QList<Instrument>{{&session, QString()}}, parent) {}

ShareServer::ShareServer(const QList<Instrument>& instruments, QObject* parent) : QObject(parent) {
    for (const Instrument& instrument : instruments) {
        // m_channels owns the channel although it also has a parent. Members are destroyed before
        // the QObject base, and a deleted child leaves its parent's list, so it is deleted once.
        auto channel = std::make_unique<ShareChannel>(*instrument.session, this);
        connect(channel.get(), &ShareChannel::viewersChanged, this,
                [this] { emit viewersChanged(viewerCount()); });
        m_channels.push_back(std::move(channel));
        // Kept in step with m_channels: the same index means the same instrument in both.
        m_ports << instrument.port;
    }
}

ShareServer::~ShareServer() {
    stop();
}

void ShareServer::start(const Options& options) {
    stop();
    m_options = options;
    // Stored in m_options, so that the gate, link() and tokenOk() all use the same generated
    // token.
    if (m_options.token.isEmpty())
        m_options.token = AccessToken::generate();
    m_http = std::make_unique<QHttpServer>();
    const int count = instrumentCount();
    for (int i = 0; i < count; ++i)
        route(instrumentPrefix(i, count), i);
    // With a single instrument, its own route() call has already claimed the root, so the index is
    // added only for two or more.
    if (count > 1)
        m_http->route(SharePaths::Page,
                      [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                          if (!tokenOk(request))
                              return textResponse(403, wrongToken).write(std::move(responder));
                          QHttpServerResponse page = response(200, "text/html; charset=utf-8", indexHtml());
                          page.addHeader("Content-Security-Policy", ShareIndex::contentSecurityPolicy());
                          page.write(std::move(responder));
                      });
    m_http->setMissingHandler([](const QHttpServerRequest&, QHttpServerResponder&& responder) {
        textResponse(404, "Not found").write(std::move(responder));
    });
    connect(m_http.get(), &QAbstractHttpServer::newWebSocketConnection, this, &ShareServer::addViewers);
    // The gate gets its token and instrument count before it listens, so that the first connection
    // already meets them.
    m_gate = new ConnectionGate(this);
    m_gate->setToken(m_options.token);
    m_gate->setInstruments(count);
    try {
        m_gate->listen(*m_http, m_options.address, m_options.port, m_options.tls ? &*m_options.tls : nullptr);
    } catch (const PanelError&) {
        // Leaves the server stopped, with no gate and no HTTP server, before the same exception
        // goes on to the caller.
        stop();
        throw;
    }
    // Reached only when listening succeeded; after a failure no channel is serving and no tick
    // runs.
    for (const auto& channel : m_channels)
        channel->begin({m_options.viewOnly, m_options.drivesLive});
}

void ShareServer::route(const QByteArray& prefix, int instrument) {
    // A plain pointer is enough for the routes: channels live as long as this object, and stop()
    // destroys the routes with m_http earlier.
    ShareChannel* channel = m_channels[size_t(instrument)].get();
    m_http->route(QString::fromLatin1(prefix + SharePaths::Page),
                  [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      if (!tokenOk(request))
                          return textResponse(403, wrongToken).write(std::move(responder));
                      QHttpServerResponse page = response(200, "text/html; charset=utf-8", m_page.html());
                      page.addHeader("Content-Security-Policy", m_page.contentSecurityPolicy());
                      page.write(std::move(responder));
                  });
    m_http->route(QString::fromLatin1(prefix + SharePaths::Screenshot),
                  [this, channel](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
                      if (!tokenOk(request))
                          return textResponse(403, wrongToken).write(std::move(responder));
                      // The channel takes over the responder and may answer later, when a capture
                      // has come in.
                      channel->serveScreenshot(std::move(responder));
                  });
    // The upgrade is taken over by the WebSocket server only once a route has claimed the
    // request; nothing may be written to it here.
    m_http->route(QString::fromLatin1(prefix + SharePaths::Socket),
                  [](const QHttpServerRequest&, QHttpServerResponder&&) {});
}

// The order matters. Viewers hold sockets of the HTTP server's connections, so they go first, then
// the gate that was given the server, then the server itself. Calling it when nothing runs does no
// harm.
void ShareServer::stop() {
    for (const auto& channel : m_channels)
        channel->end();
    delete m_gate;
    m_gate = nullptr;
    m_http.reset();
}

bool ShareServer::isRunning() const {
    return m_gate && m_gate->isListening();
}

// Asks the gate instead of the options, and gives 0 when there is no gate.
quint16 ShareServer::port() const {
    return m_gate ? m_gate->port() : 0;
}

// Uses m_gate without a test, so callers check isRunning() first, as url() and instrumentUrl() do.
QString ShareServer::link(const QByteArray& path) const {
    QHostAddress shown = m_options.address;
    // "Any" is no address a browser can go to: the machine's own address on the network is.
    if (shown == QHostAddress::Any || shown == QHostAddress::AnyIPv4 || shown == QHostAddress::AnyIPv6) {
        // Stays in place if the search below finds no IPv4 address that is neither loopback nor
        // link-local. The first one that fits is taken.
        shown = QHostAddress::LocalHost;
        for (const QHostAddress& a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback() && !a.isLinkLocal()) {
                shown = a;
                break;
            }
    }
    QString host = shown.toString();
    // A URL needs brackets around an IPv6 host, or its colons would run into the one before the
    // port.
    if (shown.protocol() == QAbstractSocket::IPv6Protocol)
        host = u'[' + host + u']';
    return QStringLiteral("%1://%2:%3%4?token=%5")
        .arg(m_gate->usesTls() ? QStringLiteral("https") : QStringLiteral("http"), host)
        .arg(port())
        .arg(QString::fromLatin1(path), QString::fromLatin1(m_options.token));
}

QString ShareServer::url() const {
    return isRunning() ? link(SharePaths::Page) : QString();
}

QString ShareServer::instrumentUrl(int instrument) const {
    if (!isRunning() || instrument < 0 || instrument >= instrumentCount())
        return {};
    return link(instrumentPrefix(instrument, instrumentCount()) + SharePaths::Page);
}

int ShareServer::viewerCount() const {
    int count = 0;
    for (const auto& channel : m_channels)
        count += channel->viewerCount();
    return count;
}

// at() throws std::out_of_range for a bad index; a negative one becomes a huge size_t and throws
// as well.
int ShareServer::viewerCount(int instrument) const {
    return m_channels.at(size_t(instrument))->viewerCount();
}

qint64 ShareServer::largestBacklog() const {
    qint64 largest = 0;
    for (const auto& channel : m_channels)
        largest = std::max(largest, channel->largestBacklog());
    return largest;
}

void ShareServer::setNotice(int instrument, const QString& text) {
    m_channels.at(size_t(instrument))->setNotice(text);
}

// Takes the token in its encoded form, as addViewers() does. A request without one yields an empty
// text, which goes through the same comparison.
bool ShareServer::tokenOk(const QHttpServerRequest& request) const {
    const QString given = request.query().queryItemValue(QStringLiteral("token"), QUrl::FullyEncoded);
    return AccessToken::matches(given.toLatin1(), m_options.token);
}

// Built anew for each request, so the names, connection states and viewer counts are those of the
// moment.
QByteArray ShareServer::indexHtml() const {
    QList<ShareIndex::Entry> entries;
    for (int i = 0; i < instrumentCount(); ++i) {
        const ShareChannel& channel = *m_channels[size_t(i)];
        entries.append({channel.instrumentName(), m_ports.value(i), channel.session().isOpen(),
                        channel.viewerCount(),
                        // Relative, so the link works under whatever name the browser reached us.
                        QStringLiteral("%1/?token=%2")
                            .arg(QString::fromLatin1(instrumentPrefix(i, instrumentCount())),
                                 QString::fromLatin1(m_options.token))});
    }
    return ShareIndex::html(entries);
}

void ShareServer::addViewers() {
    // Takes every waiting connection, not just one per signal, and looks at m_http again on each
    // pass.
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (!socket)
            continue;
        // Checked again here: a kept-alive connection may ask for the upgrade after the gate.
        const QUrl url = socket->requestUrl();
        // Put in lower case before it is compared with the origin made from the address the
        // browser asked for.
        const QByteArray origin = socket->origin().toLatin1().toLower();
        const ShareTarget target = shareTarget(url.path(QUrl::FullyEncoded).toLatin1(), instrumentCount());
        // All three must hold: the path names a socket, the token matches, and the connecting page
        // came from this server under the same scheme and authority.
        const bool allowed =
            target.kind == ShareTarget::Kind::Socket &&
            AccessToken::matches(
                QUrlQuery(url).queryItemValue(QStringLiteral("token"), QUrl::FullyEncoded).toLatin1(),
                m_options.token) &&
            origin == servedOrigin(url.authority(QUrl::FullyEncoded).toLatin1(), m_gate->usesTls());
        if (!allowed) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                          QStringLiteral("Only the page PanelSnap serves may connect here"));
            // Released from the unique_ptr, which would delete the socket at the end of this pass.
            // It now lives until the event loop runs, so the close can go out, and the parent
            // deletes it if the server goes first.
            QWebSocket* closing = socket.release();
            closing->setParent(this);
            closing->deleteLater();
            continue;
        }
        // The target's instrument is used as an index only here, after its kind has been checked.
        m_channels[size_t(target.instrument)]->addViewer(std::move(socket));
    }
}
