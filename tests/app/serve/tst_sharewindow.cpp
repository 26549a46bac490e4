// SPDX-License-Identifier: GPL-3.0-or-later
// "Share" in the window: serves the window's own live session, puts the link on the clipboard,
// shows it with the viewers in the status bar, and stops with the window.
#include "fake_instrument.h"
#include "standinfamily.h"
#include "support/windowfixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

namespace {
constexpr int timeoutMs = 15000;

// The status line of an HTTP answer, or nothing when the connection was refused.
QByteArray statusLine(const QUrl& url) {
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    if (!socket.waitForConnected(3000))
        return {};
    socket.write("GET /?" + url.query(QUrl::FullyEncoded).toLatin1() +
                 " HTTP/1.1\r\nHost: " + url.authority().toLatin1() + "\r\n\r\n");
    QByteArray reply;
    for (int i = 0; i < 300 && !reply.contains("\r\n"); ++i) {
        QTest::qWait(10); // the server answers from this thread's event loop
        reply += socket.readAll();
    }
    return reply.left(reply.indexOf("\r\n"));
}
} // namespace

class TestShareWindow : public QObject {
    Q_OBJECT

private slots:
    void shareServesTheWindowsSession() {
        WindowFixture fx;
        fx.writeIni("[VNA type]\r\nType=H 4\r\n[Share]\r\nAddress=127.0.0.1:0\r\n");
        fx.create();
        QVERIFY(fx.show());
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        FakeInstrument vna(options);
        vna.Start();
        fx.openPort(vna.DevicePath());
        auto* share = fx.child<QPushButton>("shareButton");
        QVERIFY(share && !share->isChecked()); // off by default
        share->click();
        QVERIFY(share->isChecked());
        const QUrl url(QGuiApplication::clipboard()->text());
        QVERIFY2(url.scheme() == "http" && url.query().startsWith("token="), qPrintable(url.toString()));
        QTRY_VERIFY_WITH_TIMEOUT(fx.child<QPushButton>("liveButton")->isChecked(), timeoutMs);
        auto* label = fx.child<QLabel>("shareLabel");
        QVERIFY(label->isVisible() && label->text().contains(url.toString()) &&
                label->text().contains("0 viewers"));

        QWebSocket viewer(QStringLiteral("http://") + url.authority());
        QUrl socketUrl(url);
        socketUrl.setScheme("ws");
        socketUrl.setPath("/socket");
        viewer.open(socketUrl);
        QTRY_VERIFY_WITH_TIMEOUT(label->text().contains("1 viewer"), timeoutMs);
        QCOMPARE(statusLine(url), QByteArray("HTTP/1.1 200 OK"));

        fx.window().close();
        QTRY_VERIFY_WITH_TIMEOUT(viewer.state() == QAbstractSocket::UnconnectedState, timeoutMs);
        QCOMPARE(statusLine(url), QByteArray());
        QVERIFY(fx.errors.isEmpty());
    }
};

QTEST_MAIN(TestShareWindow)
#include "tst_sharewindow.moc"
