// SPDX-License-Identifier: GPL-3.0-or-later
// Cancelling a slow capture in the window: "Get screenshot" turns into "Cancel" while the
// screen is coming, Esc or the button gives it up, the picture stays as it was, and the next
// capture comes whole.
#include "capture/capturesession.h"
#include "fake_instrument.h"
#include "image/picture.h"
#include "standinfamily.h"
#include "support/heardstandin.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

namespace {
constexpr int timeoutMs = 30000;
} // namespace

class TestCancelWindow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    std::unique_ptr<FakeInstrument> m_vna;
    QStringList m_heard;

    QPushButton* captureButton() const { return m_fx->child<QPushButton>("captureButton"); }
    int capturesHeard() const { return int(m_heard.filter(QStringLiteral("capture")).size()); }

private slots:
    void init() {
        m_heard.clear();
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        options.byteRate = 100000; // a 153,600-byte screen in about 1.5 s
        m_vna = startHeardStandIn(options, &m_heard);
        m_fx = std::make_unique<WindowFixture>();
        m_fx->writeIni("[COM]\r\nIdentify=0\r\n[VNA type]\r\nType=tinySA\r\n[Picture]\r\nResize=0\r\n");
        m_fx->create();
        QVERIFY(m_fx->show());
        m_fx->openPort(m_vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }
    void cleanup() {
        m_fx.reset();
        m_vna.reset();
    }

    void cancelAndCaptureAgain_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("Esc") << true;
        QTest::newRow("the Cancel button") << false;
    }
    void cancelAndCaptureAgain() {
        QFETCH(bool, byEscape);
        const QImage before = m_fx->picture();
        auto* progress = m_fx->child<QProgressBar>("progressBar");
        QTest::mouseClick(captureButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(captureButton()->text(), QStringLiteral("Cancel"), timeoutMs);
        QVERIFY(captureButton()->toolTip().contains(QStringLiteral("Esc")));
        QTRY_VERIFY_WITH_TIMEOUT(progress->value() >= 10, timeoutMs);

        if (byEscape)
            QTest::keyClick(&m_fx->window(), Qt::Key_Escape);
        else
            QTest::mouseClick(captureButton(), Qt::LeftButton);
        QCOMPARE(captureButton()->text(), QStringLiteral("Get screenshot"));
        QCOMPARE(m_fx->statusText(), QStringLiteral("Capture cancelled: the picture stays as it was."));
        QCOMPARE(progress->value(), 0);
        QVERIFY(m_vna->PendingBytes() > 0);

        // Asked again at once: the request waits for the rest of the old reply to pass.
        QTest::mouseClick(captureButton(), Qt::LeftButton);
        QCOMPARE(captureButton()->text(), QStringLiteral("Cancel"));
        QVERIFY2(m_fx->statusText().contains(QStringLiteral("still sending")),
                 qPrintable(m_fx->statusText()));
        QCOMPARE(capturesHeard(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->picture() != before, timeoutMs);
        QCOMPARE(m_fx->picture(), m_vna->Screen());
        QCOMPARE(capturesHeard(), 2);
        QCOMPARE(captureButton()->text(), QStringLiteral("Get screenshot"));
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    // Given up for good: the picture is untouched after the instrument has finished, and the
    // window keeps no capture in hand.
    void cancelledCaptureLeavesThePicture() {
        const QImage before = m_fx->picture();
        QTest::keyClick(&m_fx->window(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->child<QProgressBar>("progressBar")->value() >= 10, timeoutMs);
        QTest::keyClick(&m_fx->window(), Qt::Key_Escape);
        QTRY_COMPARE_WITH_TIMEOUT(m_vna->PendingBytes(), 0, timeoutMs);
        QTest::qWait(CaptureSession::stallMs + 300); // long enough for a stall to be reported
        QCOMPARE(m_fx->picture(), before);
        QCOMPARE(m_fx->statusText(), QStringLiteral("Capture cancelled: the picture stays as it was."));
        QCOMPARE(captureButton()->text(), QStringLiteral("Get screenshot"));
        QCOMPARE(capturesHeard(), 1);
    }
};

QTEST_MAIN(TestCancelWindow)
#include "tst_cancelwindow.moc"
