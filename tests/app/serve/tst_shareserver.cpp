// SPDX-License-Identifier: GPL-3.0-or-later
// The share server's rules over real sockets, against the stand-in on a pseudo-terminal: the
// token, the paths, the WebSocket's Origin, bad input, the viewer limit and slow viewers.
#include "app/serve/screenupdate.h"
#include "app/serve/connectiongate.h"
#include "app/serve/shareserver.h"
#include "app/serve/shareviewer.h"
#include "capture/capturesession.h"
#include "fake_instrument.h"
#include "standinfamily.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

namespace {

constexpr int timeoutMs = 15000;
// Known beforehand, so that the data functions can write whole requests before a server exists.
const QByteArray token = "test-token-0123456789abcdef";

// A page's view of the server: the screen it has drawn from the messages.
struct Viewer {
    QWebSocket socket;
    QImage screen;
    QStringList statuses;
    // Counts the binary messages received, including one that could not be applied.
    int regions = 0;
    // Stays set after the first region that did not fit, so one check at the end covers the whole
    // connection.
    bool bad = false;

    // The argument is sent as the Origin header, which is how the tests play a page of another
    // site. The slots capture this object, so it has to stay where it was made.
    explicit Viewer(const QString& origin) : socket(origin) {
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [this](const QString& text) {
            const QJsonObject m = QJsonDocument::fromJson(text.toUtf8()).object();
            if (m.value("type").toString() == "screen") {
                screen = QImage(m.value("width").toInt(), m.value("height").toInt(), QImage::Format_RGB32);
                // Filled with a colour of its own so that an area which no region has covered
                // stands out as a difference from the instrument's screen.
                screen.fill(Qt::magenta);
            } else {
                // Takes any text that is not a screen message as a status.
                statuses << m.value("state").toString();
            }
        });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived, &socket, [this](const QByteArray& m) {
            if (!ScreenUpdate::applyRegion(screen, m))
                bad = true;
            ++regions;
        });
    }
};

} // namespace

class TestShareServer : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeInstrument> m_vna;
    std::unique_ptr<CaptureSession> m_session;
    // Refers to m_session, so it must be gone before the session is.
    std::unique_ptr<ShareServer> m_server;
    QStringList m_heard;

    void startServer(bool viewOnly = false) {
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        // A short interval brings the several updates that some tests wait for quickly.
        options.liveIntervalMs = 40;
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) { m_heard << l; });
        m_session = std::make_unique<CaptureSession>();
        m_server = std::make_unique<ShareServer>(*m_session);
        ShareServer::Options share;
        share.port = 0;
        share.token = token;
        share.viewOnly = viewOnly;
        share.drivesLive = true;
        m_server->start(share);
        SerialSettings serial;
        serial.device = m_vna->DevicePath();
        // Opened last, when the server is already listening. A test can therefore reach the server
        // while the instrument is still being identified, and has to wait if that matters.
        m_session->open(serial);
    }
    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()); }
    QUrl socketUrl(const QByteArray& withToken = token) const {
        return QUrl(QStringLiteral("ws://127.0.0.1:%1/socket?token=%2")
                        .arg(m_server->port())
                        .arg(QString::fromLatin1(withToken)));
    }
    // Sends bytes as they are and returns the whole answer (headers and body).
    QByteArray exchange(const QByteArray& request) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->port());
        // This wait blocks, but it does not need the server's code: the system completes a
        // connection to a listening port before the program accepts it.
        if (!socket.waitForConnected(timeoutMs))
            return {};
        socket.write(request);
        QByteArray reply;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            // Turning the event loop here is what lets the server, on the same thread, read the
            // request and write its answer.
            QTest::qWait(5);
            reply += socket.readAll();
            const qsizetype end = reply.indexOf("\r\n\r\n");
            // The end of the answer is worked out from Content-Length and not from the connection
            // closing, because the server may keep the connection open.
            if (end >= 0) {
                // The search runs on a lower-case copy, whose positions are the same as in the
                // original. Fifteen is the length of "content-length:". If it is found at 30 in
                // "Content-Length: 42", the line ends at 48 and the three bytes from 45, " 42",
                // give 42.
                const qsizetype at = reply.toLower().indexOf("content-length:");
                const qsizetype length =
                    at < 0 ? 0
                           : reply.mid(at + 15, reply.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
                // Complete when the headers, the four bytes of the blank line and the body are
                // there. Without a Content-Length the body counts as empty.
                if (reply.size() >= end + 4 + length)
                    break;
            }
            // Whatever had arrived was read just above in the same turn, so leaving now loses
            // nothing.
            if (socket.state() == QAbstractSocket::UnconnectedState)
                break;
        }
        return reply;
    }
    // Nine characters, "HTTP/1.1 ", come before the code. An empty reply gives 0, which matches
    // none of the expected codes.
    static int statusOf(const QByteArray& reply) { return reply.mid(9, 3).toInt(); }
    static QByteArray bodyOf(const QByteArray& reply) { return reply.mid(reply.indexOf("\r\n\r\n") + 4); }
    QByteArray get(const QByteArray& target) {
        return exchange("GET " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_server->port()) + "\r\n\r\n");
    }

private slots:
    void init() { m_heard.clear(); }
    // The server refers to the session and the session has the device open, so they go in this
    // order.
    void cleanup() {
        m_server.reset();
        m_session.reset();
        m_vna.reset();
    }

    // Every refusal says nothing about the instrument and is sent with the safe headers.
    void httpRequestsAreJudged_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        const QByteArray t = "?token=" + token;
        const QByteArray host = "Host: 127.0.0.1\r\n";
        QTest::newRow("page with the token") << "GET /" + t + " HTTP/1.1\r\n" + host + "\r\n" << 200;
        QTest::newRow("page without a token") << "GET / HTTP/1.1\r\n" + host + "\r\n" << 401;
        QTest::newRow("page with a wrong token")
            << QByteArray("GET /?token=guess HTTP/1.1\r\n" + host + "\r\n") << 403;
        // A correct beginning of the token must not be enough.
        QTest::newRow("token one character short") << "GET /" + t.chopped(1) + " HTTP/1.1\r\n" + host + "\r\n"
                                                   << 403;
        QTest::newRow("screenshot without a token") << "GET /screenshot.png HTTP/1.1\r\n" + host + "\r\n"
                                                    << 401;
        // This row and the others that expect 404 carry the right token, so it is the path that is
        // refused. Here the dots must not be resolved into the screenshot's own path.
        QTest::newRow("dot-dot path") << "GET /../screenshot.png" + t + " HTTP/1.1\r\n" + host + "\r\n"
                                      << 404;
        // The same kind of path with the dots percent-encoded, which must not become valid by
        // decoding.
        QTest::newRow("encoded dot-dot") << "GET /%2e%2e/etc/passwd" + t + " HTTP/1.1\r\n" + host + "\r\n"
                                         << 404;
        QTest::newRow("a file of the disk") << "GET /etc/passwd" + t + " HTTP/1.1\r\n" + host + "\r\n" << 404;
        QTest::newRow("the page's own source") << "GET /page.js" + t + " HTTP/1.1\r\n" + host + "\r\n" << 404;
        QTest::newRow("POST") << "POST /" + t + " HTTP/1.1\r\n" + host + "Content-Length: 2\r\n\r\nhi" << 405;
        // Announces 100000 bytes and sends none of them, so the refusal has to come from the
        // header alone and not after waiting for the body.
        QTest::newRow("GET with a body")
            << "GET /" + t + " HTTP/1.1\r\n" + host + "Content-Length: 100000\r\n\r\n"
            << 413;
        // A chunked body does not announce its length, so it is refused for being a body at all.
        QTest::newRow("chunked body")
            << "GET /" + t + " HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n"
            << 413;
        QTest::newRow("huge header") << "GET /" + t + " HTTP/1.1\r\n" + host +
                                            "X: " + QByteArray(20000, 'a') + "\r\n\r\n"
                                     << 431;
        // No blank line ever ends this header. The server has to answer on size alone while the
        // request is still incomplete.
        QTest::newRow("endless header, never ended")
            << "GET /" + t + " HTTP/1.1\r\nX: " + QByteArray(100000, 'a') << 431;
        // A hundred headers of six bytes make only 600 bytes, far less than the 20000 above, so it
        // is their number that is refused.
        QTest::newRow("too many headers")
            << "GET /" + t + " HTTP/1.1\r\n" + QByteArray("A: b\r\n").repeated(100) + "\r\n"
            << 431;
        // The length is given because the bytes contain zeros, at the first of which a plain C
        // string would end.
        QTest::newRow("junk") << QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 15)
                              << 400;
        // A line that begins with a space continues the header before it in the old folded form,
        // which is answered as a bad request.
        QTest::newRow("folded header") << "GET /" + t + " HTTP/1.1\r\n" + host + " folded\r\n\r\n" << 400;
        QTest::newRow("socket path without upgrade") << "GET /socket" + t + " HTTP/1.1\r\n" + host + "\r\n"
                                                     << 400;
        // A complete upgrade request with the right token, so that the foreign Origin is the only
        // ground for the 403.
        QTest::newRow("socket from another site")
            << "GET /socket" + t + " HTTP/1.1\r\n" + host +
                   "Origin: http://evil.example\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                   "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n"
            << 403;
    }
    void httpRequestsAreJudged() {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        startServer();
        const QByteArray reply = exchange(request);
        QCOMPARE(statusOf(reply), status);
        // Checked for every row, so the refusals must carry these headers as well as the page.
        QVERIFY(reply.contains("Referrer-Policy: no-referrer"));
        QVERIFY(reply.toLower().contains("cache-control: no-store"));
        // A refused client must not learn the instrument's name or receive the viewer page.
        if (status != 200) {
            QVERIFY(!bodyOf(reply).contains("NanoVNA"));
            QVERIFY(!bodyOf(reply).contains("<canvas"));
        }
        // Whatever came before, the server goes on serving.
        QCOMPARE(statusOf(get("/?token=" + token)), 200);
    }

    void pageIsServedWithItsPolicy() {
        startServer();
        const QByteArray reply = get("/?token=" + token);
        QCOMPARE(statusOf(reply), 200);
        QVERIFY(bodyOf(reply).contains("<canvas id=\"screen\""));
        // Nothing may be loaded by default, and a script runs only if its hash is the one named
        // here.
        QVERIFY(reply.contains("Content-Security-Policy: default-src 'none'; script-src 'sha256-"));
        // The page names no outside address, so it needs nothing but this server.
        QVERIFY(!bodyOf(reply).contains("http://") && !bodyOf(reply).contains("https://"));
    }

    void screenshotIsTheExactPicture() {
        startServer();
        // While the instrument is still being identified there may be no screen to send.
        QTRY_VERIFY_WITH_TIMEOUT(!m_session->isIdentifying(), timeoutMs);
        // Paused before the request, so that the screen cannot change between the server's answer
        // and the comparison.
        m_vna->SetLivePaused(true);
        const QByteArray reply = get("/screenshot.png?token=" + token);
        QCOMPARE(statusOf(reply), 200);
        QVERIFY(reply.contains("Content-Type: image/png"));
        const QImage png = QImage::fromData(bodyOf(reply), "PNG");
        QCOMPARE(png.convertToFormat(QImage::Format_RGB32),
                 m_vna->Screen().convertToFormat(QImage::Format_RGB32));
        QVERIFY(!m_session->isLive()); // a screenshot alone does not leave the screen live
    }

    void socketNeedsOriginAndToken_data() {
        QTest::addColumn<QString>("originKind");
        QTest::addColumn<QByteArray>("withToken");
        QTest::addColumn<bool>("accepted");
        // "own" is replaced by origin() in the test, because the port is unknown when the rows are
        // made.
        QTest::newRow("the page itself") << "own" << token << true;
        QTest::newRow("another site") << "http://evil.example" << token << false;
        // The port is part of an origin, so the same host with another port counts as another
        // site.
        QTest::newRow("same host, other port") << "http://127.0.0.1:1" << token << false;
        QTest::newRow("no origin") << "" << token << false;
        QTest::newRow("wrong token") << "own" << QByteArray("nope") << false;
    }
    void socketNeedsOriginAndToken() {
        QFETCH(QString, originKind);
        QFETCH(QByteArray, withToken);
        QFETCH(bool, accepted);
        startServer();
        Viewer viewer(originKind == "own" ? origin() : originKind);
        // Set up before open(), so that a refusal cannot be missed however early it comes.
        QSignalSpy closed(&viewer.socket, &QWebSocket::disconnected);
        viewer.socket.open(socketUrl(withToken));
        if (accepted) {
            QTRY_VERIFY_WITH_TIMEOUT(!viewer.screen.isNull() && viewer.regions > 0, timeoutMs);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(closed.count() > 0, timeoutMs);
            // A refused socket must not have received even one region before it was closed.
            QCOMPARE(viewer.regions, 0);
            QCOMPARE(m_server->viewerCount(), 0);
        }
    }

    // The canvas follows the pushes exactly; the instrument gets "refresh off" once nobody watches.
    void viewerFollowsTheScreen() {
        startServer();
        auto viewer = std::make_unique<Viewer>(origin());
        viewer->socket.open(socketUrl());
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains("refresh on"), timeoutMs);
        // Several regions, so that the picture compared below has been put together from
        // successive changes and not from a single message.
        QTRY_VERIFY_WITH_TIMEOUT(viewer->regions > 5, timeoutMs);
        m_vna->SetLivePaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(viewer->screen, m_vna->Screen().convertToFormat(QImage::Format_RGB32),
                                  timeoutMs);
        QVERIFY(!viewer->bad);
        QVERIFY(viewer->statuses.contains("live"));
        viewer->socket.close();
        // This was the only viewer, so its leaving has to switch the live screen off.
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains("refresh off"), timeoutMs);
    }

    void touchReachesTheInstrument_data() {
        QTest::addColumn<bool>("viewOnly");
        QTest::newRow("touch allowed") << false;
        QTest::newRow("view only") << true;
    }
    void touchReachesTheInstrument() {
        QFETCH(bool, viewOnly);
        startServer(viewOnly);
        Viewer viewer(origin());
        viewer.socket.open(socketUrl());
        // Touches are sent only once the server reports the live state.
        QTRY_VERIFY_WITH_TIMEOUT(viewer.statuses.contains("live"), timeoutMs);
        viewer.socket.sendTextMessage("touch 123 45");
        viewer.socket.sendTextMessage("release 123 45");
        if (viewOnly) {
            // That something does not happen can only be checked after a while: half a second is
            // given for a touch to come through.
            QTest::qWait(500);
            QVERIFY(!m_heard.join('\n').contains("touch"));
            return;
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains("touch 123 45"), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.join('\n').contains("release"), timeoutMs);
        // The mark the instrument draws comes back.
        m_vna->SetLivePaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(viewer.screen, m_vna->Screen().convertToFormat(QImage::Format_RGB32),
                                  timeoutMs);
    }

    // Junk and oversized messages: the sender may be dropped, the others go on.
    void badMessagesLeaveTheServerServing() {
        startServer();
        Viewer good(origin());
        good.socket.open(socketUrl());
        // Both viewers are known to be receiving before any junk is sent, so a later silence would
        // be the junk's doing.
        QTRY_VERIFY_WITH_TIMEOUT(good.regions > 0, timeoutMs);
        Viewer rogue(origin());
        rogue.socket.open(socketUrl());
        QTRY_VERIFY_WITH_TIMEOUT(rogue.regions > 0, timeoutMs);
        // Forgets the lines from opening the instrument, so that the checks below see only what
        // came afterwards.
        m_heard.clear();
        for (const char* junk :
             {"touch -1 5", "touch 1 2 3", "refresh off", "touch 99999 1", "info\r", "\x00\x01"})
            rogue.socket.sendTextMessage(QString::fromLatin1(junk));
        // A burst of valid requests, to show that repeating a permitted message does not stop the
        // server either.
        for (int i = 0; i < 500; ++i)
            rogue.socket.sendTextMessage("screenshot");
        // One message of 100000 characters; after it the test expects the sender to be cut off.
        rogue.socket.sendTextMessage(QString(100000, u'x'));
        QTRY_VERIFY_WITH_TIMEOUT(rogue.socket.state() == QAbstractSocket::UnconnectedState, timeoutMs);
        // Nothing the rogue wrote reached the instrument.
        QVERIFY(!m_heard.contains("refresh off"));
        QVERIFY(!m_heard.contains("info"));
        QVERIFY(!m_heard.join('\n').contains("touch"));
        // Counted from here, so that only regions sent after the rogue was dropped can satisfy the
        // wait.
        const int before = good.regions;
        QTRY_VERIFY_WITH_TIMEOUT(good.regions > before + 3, timeoutMs);
        QCOMPARE(statusOf(get("/?token=" + token)), 200);
    }

    void thirtyThirdViewerIsRefused() {
        startServer();
        std::vector<std::unique_ptr<Viewer>> viewers;
        for (int i = 0; i < ShareServer::maxViewers; ++i) {
            viewers.push_back(std::make_unique<Viewer>(origin()));
            viewers.back()->socket.open(socketUrl());
        }
        // The sockets were opened without waiting for one another, so the full number is reached
        // only after a while.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->viewerCount(), ShareServer::maxViewers, timeoutMs);
        Viewer extra(origin());
        QSignalSpy closed(&extra.socket, &QWebSocket::disconnected);
        extra.socket.open(socketUrl());
        QTRY_VERIFY_WITH_TIMEOUT(closed.count() > 0, timeoutMs);
        // The number stands in the expected text, so a change of ShareServer::maxViewers has to be
        // followed here.
        QVERIFY2(extra.socket.closeReason().contains("at most 32"), qPrintable(extra.socket.closeReason()));
        // The newcomer was turned away and did not push out a viewer who was already there.
        QCOMPARE(m_server->viewerCount(), ShareServer::maxViewers);
        // Destroying a viewer closes its socket, and its place must then become free.
        viewers.pop_back();
        QTRY_COMPARE_WITH_TIMEOUT(m_server->viewerCount(), ShareServer::maxViewers - 1, timeoutMs);
    }

    // Viewers come and go (reloads, a phone that sleeps): each one that has gone gives its
    // connection back, so the server never runs out of them.
    void viewersThatLeaveFreeTheirConnections() {
        startServer();
        // Ten more than the limit, one after another. If each viewer that left kept its
        // connection, the limit would be reached within the loop and a later one could not
        // connect.
        for (int i = 0; i < ConnectionGate::maxConnections + 10; ++i) {
            Viewer viewer(origin());
            QSignalSpy connected(&viewer.socket, &QWebSocket::connected);
            viewer.socket.open(socketUrl());
            QVERIFY2(connected.wait(timeoutMs), qPrintable(QStringLiteral("viewer %1").arg(i + 1)));
            QSignalSpy closed(&viewer.socket, &QWebSocket::disconnected);
            viewer.socket.close();
            // The signal may already have come during close(). Waiting for another would then run
            // into the timeout, so the count is looked at first.
            QVERIFY(closed.count() > 0 || closed.wait(timeoutMs));
        }
        QCOMPARE(statusOf(get("/?token=" + token)), 200);
    }

    // Idle connections that never send a request cannot lock others out.
    void floodOfConnectionsLeavesTheServerServing() {
        startServer();
        // Keeps the sockets alive and open until the end of the test; they send nothing.
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        for (int i = 0; i < 200; ++i) {
            flood.push_back(std::make_unique<QTcpSocket>());
            flood.back()->connectToHost(QHostAddress::LocalHost, m_server->port());
        }
        // Gives the server time to take in the waiting connections before the real request joins
        // them.
        QTest::qWait(300);
        QCOMPARE(statusOf(get("/?token=" + token)), 200);
    }

    // A viewer that never reads stalls neither the instrument nor the other viewers.
    void viewerThatNeverReads() {
        startServer();
        QTcpSocket stuck;
        stuck.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 2048);
        stuck.connectToHost(QHostAddress::LocalHost, m_server->port());
        QVERIFY(stuck.waitForConnected(timeoutMs));
        // The handshake is written by hand because QWebSocket would read whatever arrives by
        // itself, and this client must leave it unread.
        stuck.write("GET /socket?token=" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                    QByteArray::number(m_server->port()) + "\r\nOrigin: " + origin().toLatin1() +
                    "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n");
        // Qt takes in at most one byte, so the rest stays with the system until its buffers are
        // full and the data piles up on the server's side.
        stuck.setReadBufferSize(1);
        Viewer good(origin());
        good.socket.open(socketUrl());
        // The stuck client counts as a full viewer, so the server does try to send it the screen.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->viewerCount(), 2, timeoutMs);
        for (int i = 0; i < 40; ++i) {
            QTest::qWait(50);
            // Checked forty times over about two seconds, so that a backlog that keeps growing is
            // caught on the way. The bound allows 460800 bytes for a screen of 480 by 320 at three
            // bytes a pixel, and 65536 more, above ShareViewer::backlogBytes.
            QVERIFY(m_server->largestBacklog() <= backlogBound());
        }
        m_vna->SetLivePaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(good.screen, m_vna->Screen().convertToFormat(QImage::Format_RGB32),
                                  timeoutMs);
    }

private:
    // The backlog a viewer may reach: its limit, plus one whole screen sent just under it.
    static qint64 backlogBound() { return ShareViewer::backlogBytes + 480 * 320 * 3 + 64 * 1024; }
};

QTEST_MAIN(TestShareServer)
#include "tst_shareserver.moc"
