// SPDX-License-Identifier: GPL-3.0-or-later
// A capture given up half way, against the stand-in over a slow link: no picture and no
// problem come of it, what the instrument still sends is read and dropped before anything else
// goes out, and the next capture comes whole.
#include "capture/capturesession.h"
#include "capture/v2frameparser.h"
#include "fake_instrument.h"
#include "standinfamily.h"
#include "support/heardstandin.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
constexpr int timeoutMs = 30000;

int modelOf(StandInFamily family) {
    return *standInFamilyInfo(family).model;
}

// The shell's "capture" or "capture rle", or the binary protocol's screenshot request.
bool isCaptureRequest(const QString& line) {
    return line.startsWith(QLatin1String("capture")) ||
           line == QString::fromLatin1(V2Protocol::screenshotRequest.toHex(' '));
}
} // namespace
Q_DECLARE_METATYPE(StandInFamily)

class TestCaptureCancel : public QObject {
    Q_OBJECT

    std::unique_ptr<FakeInstrument> m_vna;
    std::unique_ptr<CaptureSession> m_session;
    QStringList m_heard;

    void connectTo(StandInFamily family, double byteRate, bool identify) {
        FakeInstrument::Options options;
        options.family = family;
        options.byteRate = byteRate;
        m_vna = startHeardStandIn(options, &m_heard);
        m_session->setModel(modelOf(family));
        SerialSettings settings;
        settings.device = m_vna->DevicePath();
        settings.identify = identify;
        m_session->open(settings);
        QVERIFY(m_session->isOpen());
    }

    int captureRequestsHeard() const {
        return int(std::count_if(m_heard.begin(), m_heard.end(), isCaptureRequest));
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

    void cancelDrainsTheRest_data() {
        QTest::addColumn<StandInFamily>("family");
        QTest::addColumn<bool>("identify");
        QTest::addColumn<double>("byteRate");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("askAgainAtOnce"); // "Get screenshot" pressed while the rest drains

        QTest::newRow("raw tinySA") << StandInFamily::TinySa << false << 100000.0 << false << false;
        QTest::newRow("raw tinySA, asked again while draining")
            << StandInFamily::TinySa << false << 100000.0 << false << true;
        QTest::newRow("compressed NanoVNA-H 4")
            << StandInFamily::NanoVnaH4 << true << 20000.0 << false << false;
        QTest::newRow("V2 binary") << StandInFamily::NanoVnaV2 << false << 100000.0 << false << true;
        QTest::newRow("Live's first capture") << StandInFamily::NanoVnaH4 << true << 20000.0 << true << false;
    }
    void cancelDrainsTheRest() {
        QFETCH(StandInFamily, family);
        QFETCH(bool, identify);
        QFETCH(double, byteRate);
        QFETCH(bool, live);
        QFETCH(bool, askAgainAtOnce);
        connectTo(family, byteRate, identify);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->state() == CaptureSession::State::Idle, timeoutMs);
        QSignalSpy frames(m_session.get(), &CaptureSession::frameReady);
        QSignalSpy problems(m_session.get(), &CaptureSession::problem);
        QSignalSpy progress(m_session.get(), &CaptureSession::progress);
        QSignalSpy underWay(m_session.get(), &CaptureSession::captureUnderWayChanged);
        QSignalSpy cancelled(m_session.get(), &CaptureSession::captureCancelled);
        QSignalSpy liveStopped(m_session.get(), &CaptureSession::liveStopped);

        if (live)
            m_session->startLive();
        else
            m_session->requestCapture();
        QVERIFY(m_session->captureUnderWay());
        QCOMPARE(underWay.count(), 1);
        QCOMPARE(underWay[0][0].toBool(), true);
        // A few kilobytes in: well short of the whole reply at this rate.
        QTRY_VERIFY_WITH_TIMEOUT(!progress.isEmpty() && progress.last()[0].toLongLong() > 3000, timeoutMs);
        QVERIFY(m_vna->PendingBytes() > 0);

        m_session->cancelCapture();
        QVERIFY(!m_session->captureUnderWay());
        QVERIFY(!m_session->isLive());
        QCOMPARE(m_session->state(), CaptureSession::State::Quieting);
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(underWay.last()[0].toBool(), false);
        QCOMPARE(progress.last()[1].toInt(), 0);
        QCOMPARE(liveStopped.count(), live ? 1 : 0);
        const int requestsBefore = captureRequestsHeard();
        QCOMPARE(requestsBefore, 1);
        if (askAgainAtOnce) {
            // Waits for the drain: it must not meet the rest of the abandoned reply.
            m_session->requestCapture();
            QVERIFY(m_session->captureUnderWay());
            QCOMPARE(m_session->state(), CaptureSession::State::Quieting);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_session->state() == CaptureSession::State::Idle, timeoutMs);
            // Ready only once the instrument has sent all it had.
            QCOMPARE(m_vna->PendingBytes(), 0);
            QCOMPARE(captureRequestsHeard(), requestsBefore);
            QVERIFY(frames.isEmpty());
            m_session->requestCapture();
        }
        QVERIFY(frames.wait(timeoutMs));
        QCOMPARE(frames.count(), 1);
        QCOMPARE(frames[0][0].value<QImage>(), m_vna->Screen());
        QVERIFY(problems.isEmpty());
        QCOMPARE(captureRequestsHeard(), requestsBefore + 1);
        QCOMPARE(cancelled.count(), 1);
        QVERIFY(!m_heard.contains(QStringLiteral("refresh on")));
        QCOMPARE(underWay.last()[0].toBool(), false);
    }

    // A request waiting for the port to be ready is dropped before it goes out; with nothing
    // under way, cancelling does nothing.
    void cancelBeforeTheRequestGoesOut() {
        connectTo(StandInFamily::TinySa, 0, true);
        QSignalSpy cancelled(m_session.get(), &CaptureSession::captureCancelled);
        QSignalSpy underWay(m_session.get(), &CaptureSession::captureUnderWayChanged);
        QVERIFY(m_session->isIdentifying());
        m_session->requestCapture();
        QVERIFY(m_session->captureUnderWay());
        m_session->cancelCapture();
        QVERIFY(!m_session->captureUnderWay());
        QCOMPARE(cancelled.count(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_session->state() == CaptureSession::State::Idle, timeoutMs);
        QTest::qWait(300);
        QCOMPARE(captureRequestsHeard(), 0);
        QVERIFY2(!m_heard.isEmpty(), "the probe still ran");

        m_session->cancelCapture();
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(underWay.count(), 2);
        QCOMPARE(m_session->state(), CaptureSession::State::Idle);
    }

    // Live by pushes is ended by its own button, not by a cancel.
    void runningLiveIsNotCancelled() {
        connectTo(StandInFamily::NanoVnaH4, 0, true);
        QSignalSpy started(m_session.get(), &CaptureSession::liveStarted);
        m_session->startLive();
        QVERIFY(started.wait(timeoutMs));
        QVERIFY(m_session->livePushes());
        QVERIFY(!m_session->captureUnderWay());
        m_session->cancelCapture();
        QVERIFY(m_session->livePushes());
    }
};

QTEST_MAIN(TestCaptureCancel)
#include "tst_capturecancel.moc"
