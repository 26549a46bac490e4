// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer page in a real browser (headless Chromium) against the stand-in: the canvas is the
// instrument's screen pixel for pixel, a click is a touch at the right pixel, two tabs see the
// same, and without the token or from another origin there is no picture.
#include "app/serve/shareserver.h"
#include "capture/capturesession.h"
#include "capture/livemirror.h"
#include "fake_instrument.h"
#include "standinfamily.h"
#include "webdriver.h"

#include <QJsonArray>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

namespace {

constexpr int timeoutMs = 20000;

// The canvas as RGB bytes in base64, with its size.
const QString canvasScript = QStringLiteral(R"(
  const c = document.getElementById('screen');
  if (!c) return null;
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let s = '';
  for (let i = 0; i < d.length; i += 4) s += String.fromCharCode(d[i], d[i + 1], d[i + 2]);
  return [c.width, c.height, btoa(s)];
)");

} // namespace

class TestShareBrowser : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeInstrument> m_vna;
    std::unique_ptr<CaptureSession> m_session;
    // Built on a reference to m_session, so it has to be destroyed before the session.
    std::unique_ptr<ShareServer> m_server;
    std::unique_ptr<WebDriver> m_browser;
    // Grows together with m_heardAt, entry for entry. Whoever clears one must clear the other, or
    // the times belong to the wrong lines.
    QStringList m_heard;
    QElapsedTimer m_clock;
    QList<qint64> m_heardAt; // when each line of m_heard arrived, on m_clock

    // Returns a null image when the page has no canvas or the data does not fit the size. Such a
    // result is simply unequal to the screen, so a repeated comparison tries again.
    QImage canvas() {
        const QJsonArray a = m_browser->run(canvasScript).toArray();
        if (a.size() != 3)
            return {};
        const QByteArray rgb = QByteArray::fromBase64(a[2].toString().toLatin1());
        QImage image(a[0].toInt(), a[1].toInt(), QImage::Format_RGB32);
        if (rgb.size() != qsizetype(image.width()) * image.height() * 3)
            return {};
        // The bytes come row by row, three to a pixel, and i runs on across the rows. On a canvas
        // 2 pixels wide, pixel (1, 0) is bytes 3 to 5 and pixel (0, 1) starts at byte 6.
        for (int y = 0, i = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x, i += 3)
                image.setPixel(x, y, qRgb(uchar(rgb[i]), uchar(rgb[i + 1]), uchar(rgb[i + 2])));
        return image;
    }
    // In the same format as canvas(), because QImage counts a different format as a different
    // image.
    QImage screen() const { return m_vna->Screen().convertToFormat(QImage::Format_RGB32); }
    QString state() {
        return m_browser->run("return document.getElementById('status').dataset.state;").toString();
    }
    void openPage() {
        // The address from url() already contains the token, so the page may connect at once.
        m_browser->open(m_server->url());
        QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("live"), timeoutMs);
    }

    // Clicks the middle of the instrument's pixel on the page's canvas, however it is scaled.
    void clickPixel(QPoint pixel, int button = 0) {
        const QJsonArray box =
            m_browser
                ->run("const r = document.getElementById('screen').getBoundingClientRect(); return [r.width, "
                      "r.height];")
                .toArray();
        const QSize size = screen().size();
        // Adding 0.5 aims at the middle, so rounding cannot slip to a neighbour. With a screen 480
        // wide shown at 960, pixel 150 covers 300 to 302 and the click goes to 150.5 * 960 / 480 =
        // 301.
        m_browser->click("#screen", (pixel.x() + 0.5) * box[0].toDouble() / size.width(),
                         (pixel.y() + 0.5) * box[1].toDouble() / size.height(), 80, button);
    }

private slots:
    void initTestCase() {
        m_clock.start();
        m_browser = std::make_unique<WebDriver>();
        // Skipping here skips all the tests of the class, so a machine without a usable browser
        // reports no failures.
        if (!m_browser->start())
            QSKIP(qPrintable(m_browser->error()));
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.liveIntervalMs = 60;
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        // Connecting after Start() loses nothing, because the session opens the device only at the
        // end of this function.
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) {
            m_heard << l;
            m_heardAt << m_clock.elapsed();
        });
        m_session = std::make_unique<CaptureSession>();
        m_server = std::make_unique<ShareServer>(*m_session);
        ShareServer::Options share;
        // The system picks the port; the tests read it back through url() and port().
        share.port = 0;
        share.drivesLive = true;
        m_server->start(share);
        SerialSettings serial;
        serial.device = m_vna->DevicePath();
        m_session->open(serial);
    }
    // Users go before what they use: the browser before the server, the server before its session,
    // the session before the device it has open.
    void cleanupTestCase() {
        m_browser.reset();
        m_server.reset();
        m_session.reset();
        m_vna.reset();
    }
    void init() { m_vna->SetLivePaused(false); }

    void canvasIsTheScreenPixelForPixel() {
        openPage();
        // Waits for several updates, so that the canvas compared below has been drawn over more
        // than once and is not just the first picture.
        QTRY_VERIFY_WITH_TIMEOUT(m_browser->run("return window.panelsnap.updates;").toInt() > 3, timeoutMs);
        m_vna->SetLivePaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(canvas(), screen(), timeoutMs);
    }

    void clickTouchesTheRightPixel() {
        openPage();
        // Lines from an earlier test would satisfy the searches below at once.
        m_heard.clear();
        m_heardAt.clear();
        const QImage before = screen();
        clickPixel(QPoint(150, 90));
        QTRY_VERIFY2_WITH_TIMEOUT(m_heard.contains(QStringLiteral("touch 150 90")),
                                  qPrintable(m_heard.join(" | ")), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.join('\n').contains("release"), timeoutMs);
        m_vna->SetLivePaused(true);
        QVERIFY(screen() != before); // the stand-in marked the touch
        QTRY_COMPARE_WITH_TIMEOUT(canvas(), screen(), timeoutMs);
    }

    // A brisk right click is a long press: the touch stays down for a second before it lifts,
    // and a click right after it is a touch of its own, not a drag from the first.
    void rightClickIsALongPress() {
        openPage();
        m_heard.clear();
        m_heardAt.clear();
        clickPixel(QPoint(40, 30), 2);
        // Sent with no wait in between, so that the second click comes while the first touch
        // should still be down.
        clickPixel(QPoint(200, 150));
        QTRY_VERIFY2_WITH_TIMEOUT(m_heard.filter(QStringLiteral("release")).size() == 2,
                                  qPrintable(m_heard.join(" | ")), timeoutMs);
        // Leaves out the other lines the session sends, so that the order of touches and releases
        // can be checked by position.
        const QStringList touches = m_heard.filter(QRegularExpression(QStringLiteral("^(touch|release) ")));
        QCOMPARE(touches.size(), 4);
        // Strict alternation is the proof: had the second click become a drag, its touch would
        // come before the first release.
        QVERIFY2(touches[0].startsWith(QLatin1String("touch ")) && touches[1].startsWith(QLatin1String("release ")) &&
                     touches[2].startsWith(QLatin1String("touch ")) && touches[3].startsWith(QLatin1String("release ")),
                 qPrintable(touches.join(" | ")));
        const int touch = int(m_heard.indexOf(touches[0]));
        const int release = int(m_heard.indexOf(touches[1]));
        const qint64 held = m_heardAt[release] - m_heardAt[touch];
        // The times are those of arrival, and delays can make the gap look shorter than it was, so
        // up to 100 ms less is accepted.
        QVERIFY2(held >= LiveMirror::longPressMs - 100, qPrintable(QString::number(held)));
    }

    void twoTabsSeeTheSame() {
        openPage();
        const QString first = m_browser->currentTab();
        const QString second = m_browser->newTab();
        m_browser->switchTo(second);
        openPage();
        // Two viewers are counted while only the second tab is in front, so the first has kept its
        // connection in the background.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->viewerCount(), 2, timeoutMs);
        m_vna->SetLivePaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(canvas(), screen(), timeoutMs);
        m_browser->switchTo(first);
        QTRY_COMPARE_WITH_TIMEOUT(canvas(), screen(), timeoutMs);
        m_browser->switchTo(second);
        // Leaves one tab for the tests that follow. The driver must then be sent back to the
        // first, since the tab it was working in is gone.
        m_browser->run("window.close();");
        m_browser->switchTo(first);
    }

    void noPictureWithoutTheToken_data() {
        QTest::addColumn<QString>("query");
        QTest::newRow("no token") << "";
        QTest::newRow("wrong token") << "?token=guess";
    }
    void noPictureWithoutTheToken() {
        QFETCH(QString, query);
        m_browser->open(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_server->port()).arg(query));
        // The checks below expect something to be absent, which would also hold for a page that
        // has not finished loading.
        QTRY_VERIFY_WITH_TIMEOUT(m_browser->run("return document.readyState;").toString() == "complete",
                                 timeoutMs);
        QVERIFY(m_browser->run("return document.getElementById('screen');").isNull());
        QVERIFY(m_browser->run("return document.body.innerText;").toString().contains("token"));
    }

    // With several instruments the index links to each page, and each page shows its own
    // instrument's screen over its own socket.
    void indexLeadsToEachInstrumentsOwnPage() {
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        FakeInstrument first(options);
        options.family = StandInFamily::NanoVnaH4;
        options.seed = 7;
        FakeInstrument second(options);
        first.Start();
        second.Start();
        // The server is declared after the sessions and the instruments, so at the end of the
        // function it is destroyed before them.
        CaptureSession firstSession, secondSession;
        ShareServer server({{&firstSession, first.DevicePath()}, {&secondSession, second.DevicePath()}});
        ShareServer::Options share;
        share.port = 0;
        share.drivesLive = true;
        server.start(share);
        for (auto [session, vna] : {std::pair{&firstSession, &first}, std::pair{&secondSession, &second}}) {
            SerialSettings serial;
            serial.device = vna->DevicePath();
            session->open(serial);
        }
        // Takes the second link first, so that a server which always showed the first instrument
        // would fail at once. The number serves both as the position of the link and as the index
        // for viewerCount().
        for (int link : {1, 0}) {
            FakeInstrument& vna = link == 0 ? first : second;
            m_browser->open(server.url());
            QTRY_COMPARE_WITH_TIMEOUT(m_browser->run("return document.querySelectorAll('a').length;").toInt(),
                                      2, timeoutMs);
            m_browser->run(QStringLiteral("document.querySelectorAll('a')[%1].click();").arg(link));
            QTRY_COMPARE_WITH_TIMEOUT(state(), QStringLiteral("live"), timeoutMs);
            QTRY_COMPARE_WITH_TIMEOUT(server.viewerCount(link), 1, timeoutMs);
            vna.SetLivePaused(true);
            QTRY_COMPARE_WITH_TIMEOUT(canvas(), vna.Screen().convertToFormat(QImage::Format_RGB32),
                                      timeoutMs);
        }
        // Leaves the page while its server still exists; the server is local and goes when the
        // function returns.
        m_browser->open(QStringLiteral("about:blank"));
    }

    // A page of another origin cannot connect, even knowing the token.
    void socketFromAnotherOriginIsRefused() {
        const QString url = m_server->url();
        // Six is the length of "token=". The rest of the address is taken as the token.
        const QString token = url.mid(url.indexOf("token=") + 6);
        m_browser->open(QStringLiteral("about:blank"));
        // A blank page has an opaque origin, which the browser sends as "null". The starting value
        // "pending" tells a connection not yet decided from one that was refused.
        m_browser->run(QStringLiteral("window.foreign = 'pending';"
                                      "const s = new WebSocket('ws://127.0.0.1:%1/socket?token=%2');"
                                      "s.onopen = () => { window.foreign = 'open'; };"
                                      "s.onerror = () => { window.foreign = 'refused'; };")
                           .arg(m_server->port())
                           .arg(token));
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->run("return window.foreign;").toString(),
                                  QStringLiteral("refused"), timeoutMs);
    }
};

QTEST_MAIN(TestShareBrowser)
#include "tst_sharebrowser.moc"
