// SPDX-License-Identifier: GPL-3.0-or-later
// The live screen through the real window and serial port, against the stand-in pushing its
// display as the firmware does.
#include "fake_instrument.h"
#include "standinfamily.h"
#include "image/upscale.h"
#include "app/ui/screenview.h"
#include "support/windowfixture.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {
constexpr int timeoutMs = 20000;
} // namespace

Q_DECLARE_METATYPE(StandInFamily)

class TestLiveFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    std::unique_ptr<FakeInstrument> m_vna;
    QStringList m_heard;

    // Opens the window on the stand-in and turns live on.
    void goLive(FakeInstrument::Options options, bool resize) {
        m_fx = std::make_unique<WindowFixture>();
        m_fx->writeIni(QByteArray("[VNA type]\r\nType=H 4\r\n[Picture]\r\nResize=") + (resize ? "1" : "0") + "\r\n");
        m_fx->create();
        QVERIFY(m_fx->show());
        m_fx->window().activateWindow(); // the F6 shortcut belongs to the active window
        QVERIFY(QTest::qWaitForWindowActive(&m_fx->window()));
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) { m_heard << l; });
        m_fx->openPort(m_vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QTest::keyClick(&m_fx->window(), Qt::Key_F6);
        QTRY_VERIFY(liveButton()->isChecked()); // a shortcut clicks its button a moment later
    }
    // Live on a NanoVNA-H 4 with a quickly moving screen, once its pushes have begun.
    void goLiveOnH4() {
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.liveIntervalMs = 40;
        goLive(options, false);
        if (!QTest::currentTestFailed())
            QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
    }
    QPushButton* liveButton() const { return m_fx->child<QPushButton>("liveButton"); }
    QImage expectedPicture(bool resize) const {
        return resize ? stretchNearest(m_vna->Screen(), 800, 480) : m_vna->Screen();
    }
    void touch(QPoint at) {
        QTest::mousePress(m_fx->view(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(m_fx->view(), Qt::LeftButton, Qt::NoModifier, at);
    }

private slots:
    void init() { m_heard.clear(); }
    void cleanup() {
        m_fx.reset();
        m_vna.reset();
    }

    // The pushes keep the view equal to the instrument's screen, enlarged or not.
    void viewFollowsThePushes_data() {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("resize");
        QTest::newRow("NanoVNA-D, own size") << "H4" << false;
        QTest::newRow("NanoVNA-D, enlarged") << "H4" << true;
        QTest::newRow("tinySA trailer, enlarged") << "tinySA" << true;
        // Its 0.9 number is no NanoVNA-D release older than the live screen.
        QTest::newRow("NanoVNA-X on the 4-inch board") << "X-H4" << false;
    }
    void viewFollowsThePushes() {
        QFETCH(QString, firmware);
        QFETCH(bool, resize);
        FakeInstrument::Options options;
        options.family = findStandInFamily(firmware);
        options.liveIntervalMs = 40;
        goLive(options, resize);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
        // The cursor walks on; held still, the view must show the same screen as the instrument.
        QTest::qWait(600);
        m_vna->SetLivePaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), expectedPicture(resize), timeoutMs);
        QTest::keyClick(&m_fx->window(), Qt::Key_F6);
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh off")), timeoutMs);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    // A click on the enlarged 800 x 480 view lands on the instrument's own pixel, and the mark
    // it leaves comes back as a push.
    void clickTouchesTheInstrument_data() {
        QTest::addColumn<StandInFamily>("family");
        QTest::newRow("NanoVNA-D") << StandInFamily::NanoVnaH4;
        QTest::newRow("NanoVNA-X") << StandInFamily::NanoVnaXH4;
    }
    void clickTouchesTheInstrument() {
        QFETCH(StandInFamily, family);
        FakeInstrument::Options options;
        options.family = family;
        options.liveIntervalMs = 100000; // a still screen: only the touch changes it
        goLive(options, true);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
        const QImage before = m_fx->picture();
        touch({500, 300});
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("release 300 200")), timeoutMs);
        QVERIFY2(m_heard.contains(QStringLiteral("touch 300 200")), qPrintable(m_heard.join('|')));
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->picture() != before, timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), expectedPicture(true), timeoutMs);
        // A press outside the picture sends nothing.
        const int touches = int(m_heard.filter(QStringLiteral("touch")).size());
        QTest::mousePress(m_fx->view(), Qt::LeftButton, Qt::NoModifier, QPoint(805, 485));
        QTest::qWait(100);
        QCOMPARE(int(m_heard.filter(QStringLiteral("touch")).size()), touches);
    }

    // Off: "refresh off" goes out, the picture stays still and the drawing tools work on it.
    void liveOffFreezesThePictureForDrawing() {
        goLiveOnH4();
        if (QTest::currentTestFailed())
            return;
        liveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh off")), timeoutMs);
        QTest::qWait(200);
        const QImage frozen = m_fx->picture();
        QTest::qWait(400);
        QCOMPARE(m_fx->picture(), frozen);
        QTest::mousePress(m_fx->view(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(m_fx->view(), QPoint(200, 10));
        QTest::mouseRelease(m_fx->view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 10));
        QCOMPARE(m_fx->picture().pixel(100, 10), qRgb(255, 0, 0));
        QVERIFY(m_heard.filter(QStringLiteral("touch")).isEmpty()); // a drawing, not a touch
    }

    void unplugWhileLive() {
        goLiveOnH4();
        if (QTest::currentTestFailed())
            return;
        m_vna->Hangup();
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->errors.size(), 1, timeoutMs);
        QVERIFY(m_fx->errors.first().contains(QStringLiteral("disconnected")));
        QVERIFY(!liveButton()->isChecked());
        QCOMPARE(m_fx->child<QPushButton>("openButton")->text(), QStringLiteral("Open COM port"));
        QTest::qWait(300);
        QCOMPARE(m_fx->errors.size(), 1);
    }

    // Closing the window is a way out of Live too: the instrument hears "refresh off".
    void closingTheWindowEndsLive() {
        goLiveOnH4();
        if (QTest::currentTestFailed())
            return;
        m_fx->window().close();
        QVERIFY2(m_heard.contains(QStringLiteral("refresh off")), qPrintable(m_heard.join('|')));
    }

    // Ctrl+I while Live inverts the mirror as it changes, and the box says so.
    void invertWhileLive_data() {
        QTest::addColumn<QString>("firmware");
        QTest::newRow("pushes") << "H4";
        QTest::newRow("repeated captures") << "F31";
    }
    void invertWhileLive() {
        QFETCH(QString, firmware);
        FakeInstrument::Options options;
        options.family = findStandInFamily(firmware);
        options.liveIntervalMs = 40;
        goLive(options, false);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(600);
        auto* box = m_fx->child<QCheckBox>("lightBackgroundBox");
        QVERIFY(!box->isChecked());
        QTest::keyClick(&m_fx->window(), Qt::Key_I, Qt::ControlModifier);
        QTest::qWait(600); // more updates arrive meanwhile
        m_vna->SetLivePaused(true);
        QImage inverted = expectedPicture(false);
        inverted.invertPixels();
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), inverted, timeoutMs);
        QVERIFY(box->isChecked());
        QVERIFY(liveButton()->isChecked());
    }

    // "[Live] TouchHoldMs=" sets how long a click holds the touch; the right button is a long
    // press. The tinySA stand-in feels only what is held long enough.
    void clicksHoldTheTouch() {
        FakeInstrument::Options options;
        options.family = StandInFamily::TinySa;
        options.liveIntervalMs = 100000;
        m_fx = std::make_unique<WindowFixture>();
        m_fx->writeIni("[VNA type]\r\nType=tinySA\r\n[Picture]\r\nResize=0\r\n[Live]\r\nTouchHoldMs=700\r\n");
        m_fx->create();
        QVERIFY(m_fx->show());
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        QElapsedTimer clock;
        clock.start();
        QList<qint64> touchedAt, releasedAt;
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [&](const QString& l) {
            m_heard << l;
            if (l.startsWith(QLatin1String("touch")))
                touchedAt << clock.elapsed();
            if (l.startsWith(QLatin1String("release")))
                releasedAt << clock.elapsed();
        });
        QSignalSpy felt(m_vna.get(), &FakeInstrument::TouchFelt);
        m_fx->openPort(m_vna->DevicePath());
        liveButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), timeoutMs);
        touch({100, 100});
        QTRY_COMPARE_WITH_TIMEOUT(felt.count(), 1, timeoutMs);
        QCOMPARE(releasedAt.size(), 1);
        // Lines are timed where they arrive, so a busy event loop may shorten a gap a little.
        QVERIFY2(releasedAt[0] - touchedAt[0] >= 600, qPrintable(QString::number(releasedAt[0] - touchedAt[0])));
        QCOMPARE(felt[0][2].toBool(), false);
        QTest::mousePress(m_fx->view(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        QTest::mouseRelease(m_fx->view(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        QTRY_COMPARE_WITH_TIMEOUT(felt.count(), 2, timeoutMs);
        QCOMPARE(felt[1][2].toBool(), true);
        QVERIFY(releasedAt[1] - touchedAt[1] >= 900);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    // Firmware without pushes: capture after capture, and no touch.
    void repeatedCapturesWhereNoPushes_data() {
        QTest::addColumn<StandInFamily>("family");
        QTest::newRow("NanoVNA-F") << StandInFamily::NanoVnaF31;
        QTest::newRow("NanoVNA-X on the 2.8-inch board: no refresh command") << StandInFamily::NanoVnaXH;
    }
    void repeatedCapturesWhereNoPushes() {
        QFETCH(StandInFamily, family);
        FakeInstrument::Options options;
        options.family = family;
        goLive(options, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.filter(QStringLiteral("capture")).size() >= 3, timeoutMs);
        QVERIFY(!m_heard.contains(QStringLiteral("refresh on")));
        touch({100, 100});
        QTest::keyClick(&m_fx->window(), Qt::Key_F6);
        QTRY_VERIFY(!liveButton()->isChecked());
        QTest::qWait(300);
        QVERIFY(m_heard.filter(QStringLiteral("touch")).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), m_vna->Screen(), timeoutMs);
    }
};

QTEST_MAIN(TestLiveFlow)
#include "tst_liveflow.moc"
