// SPDX-License-Identifier: GPL-3.0-or-later
// Every way out of Live tells the instrument "refresh off" and lets what it still sends pass
// before anything else goes out: the next capture comes whole, even over a slow link.
#include "capture/capturesession.h"
#include "fake_instrument.h"
#include "standinfamily.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Works on a CaptureSession directly, with no window in between. goLive() brings the session to
// the point where the instrument is pushing; a test then leaves Live in one way and looks at what
// follows. The captured image must equal the instrument's screen, and m_heard must show the order
// in which the commands went out. For a closed port, a second QSerialPort listens instead.
constexpr int timeoutMs = 40000;

// Screenshot stands apart: it ends Live and is itself the next capture, while after the others the
// test has to ask for one.
enum class WayOut { LiveButton, Screenshot, OtherModel, ClosePort };
} // namespace
Q_DECLARE_METATYPE(WayOut)

class TestLiveExit : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeInstrument> m_vna;
    std::unique_ptr<CaptureSession> m_session;
    QStringList m_heard;
    // Kept beyond goLive() so that a test can open the same device again.
    SerialSettings m_settings;

    // Live by pushes on a NanoVNA-H 4 whose screen moves quickly over a slow link, so pushes
    // are still on their way when Live ends.
    void goLive(double byteRate) {
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.liveIntervalMs = 20;
        options.byteRate = byteRate;
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) { m_heard << l; });
        m_session->setModel(*standInFamilyInfo(StandInFamily::NanoVnaH4).model);
        m_settings.device = m_vna->DevicePath();
        m_session->open(m_settings);
        // The spy exists before startLive(), so a signal sent during that call is not missed.
        QSignalSpy started(m_session.get(), &CaptureSession::liveStarted);
        m_session->startLive();
        QVERIFY(started.wait(timeoutMs));
        QVERIFY2(started[0][0].toBool(), "live by pushes");
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
        // Gives the pushes time to pile up on the link before the test ends Live.
        QTest::qWait(500);
        QVERIFY(m_session->livePushes());
    }

private slots:
    void init() {
        m_heard.clear();
        m_session = std::make_unique<CaptureSession>();
    }
    void cleanup() {
        m_session.reset();
        m_vna.reset();
    }

    void nextCaptureComesWhole_data() {
        QTest::addColumn<WayOut>("way");
        QTest::newRow("Live off") << WayOut::LiveButton;
        QTest::newRow("Get screenshot") << WayOut::Screenshot;
        QTest::newRow("another model and back") << WayOut::OtherModel;
        QTest::newRow("port closed and opened again") << WayOut::ClosePort;
    }
    void nextCaptureComesWhole() {
        QFETCH(WayOut, way);
        goLive(40000);
        if (QTest::currentTestFailed())
            return;
        // Created only after goLive(), so these spies count what the way out causes and nothing
        // from the start of Live.
        QSignalSpy stopped(m_session.get(), &CaptureSession::liveStopped);
        QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
        QSignalSpy problems(m_session.get(), &CaptureSession::problem);
        switch (way) {
        case WayOut::LiveButton:
            m_session->stopLive();
            break;
        case WayOut::Screenshot:
            m_session->requestCapture();
            break;
        // Two model changes in a row, yet liveStopped may come only once: the second finds Live
        // already over.
        case WayOut::OtherModel:
            m_session->setModel(0);
            m_session->setModel(*standInFamilyInfo(StandInFamily::NanoVnaH4).model);
            break;
        case WayOut::ClosePort:
            // isOpen() is checked with no wait, so close() must have finished its work when it
            // returns.
            m_session->close();
            QVERIFY(!m_session->isOpen());
            m_session->open(m_settings);
            break;
        }
        QVERIFY(!m_session->isLive());
        QCOMPARE(stopped.count(), 1);
        if (way != WayOut::Screenshot)
            m_session->requestCapture();
        QVERIFY(frames.wait(timeoutMs));
        QVERIFY2(problems.isEmpty(), qPrintable(captureFailureFacts(problems.value(0).value(0).value<CaptureFailure>())));
        QCOMPARE(frames[0][0].value<QImage>(), m_vna->Screen());
        // The first "refresh off" is set against the last "capture rle", since a capture may also
        // have gone out while Live was starting. If no capture was heard, lastIndexOf gives -1 and
        // the check fails.
        const qsizetype off = m_heard.indexOf(QStringLiteral("refresh off"));
        QVERIFY2(off >= 0, qPrintable(m_heard.join('|')));
        QVERIFY2(m_heard.lastIndexOf(QStringLiteral("capture rle")) > off, qPrintable(m_heard.join('|')));
    }

    // Closing waits until the pushes stop: the next program to open the port meets silence.
    void closedPortIsQuiet() {
        goLive(0);
        if (QTest::currentTestFailed())
            return;
        m_session->close();
        QVERIFY(m_heard.contains(QStringLiteral("refresh off")));
        QSerialPort port(m_settings.device);
        QVERIFY(port.open(QIODevice::ReadWrite));
        // With a push due every 20 ms, these two waits of 400 ms would span about 40 of them, so a
        // single stray byte gives it away. qWait also runs the event loop, which QSerialPort needs
        // to receive.
        QTest::qWait(400);
        QByteArray got = port.readAll();
        QTest::qWait(400);
        got += port.readAll();
        QCOMPARE(got.size(), 0);
    }
};

QTEST_MAIN(TestLiveExit)
#include "tst_liveexit.moc"
