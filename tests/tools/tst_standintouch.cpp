// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in feels a remote touch as the firmware does: by reading a level when its UI loop
// comes round, so a touch released too soon is lost on tinySA.
#include "fake_instrument.h"
#include "wirereader.h"

#include <QtTest>

using namespace StandInTest;

class TestStandInTouch : public QObject {
    Q_OBJECT
private slots:
    void tapsAsTheFirmwareReadsThem_data();
    void tapsAsTheFirmwareReadsThem();
    void dragIsFeltAsMoves();
};

void TestStandInTouch::tapsAsTheFirmwareReadsThem_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<int>("holdMs"); // between "touch" and "release"
    QTest::addColumn<bool>("felt");
    QTest::addColumn<bool>("longPress");
    using F = StandInFamily;
    QTest::newRow("tinySA: back to back, lost") << F::TinySa << 0 << false << false;
    QTest::newRow("tinySA: 0.15 s, lost") << F::TinySa << 150 << false << false;
    QTest::newRow("tinySA: 0.4 s, felt") << F::TinySa << 400 << true << false;
    QTest::newRow("tinySA Ultra: 1 s, a long press") << F::TinySaUltra << 1000 << true << true;
    QTest::newRow("NanoVNA-D: back to back, felt at once") << F::NanoVnaH4 << 0 << true << false;
    QTest::newRow("NanoVNA-D: 1 s, no long press") << F::NanoVnaH4 << 1000 << true << false;
}

void TestStandInTouch::tapsAsTheFirmwareReadsThem() {
    QFETCH(StandInFamily, family);
    QFETCH(int, holdMs);
    QFETCH(bool, felt);
    QFETCH(bool, longPress);
    InstrumentFirmware firmware(setupFor(family));
    feed(firmware, "refresh on\r");
    const QImage before = firmware.screen().image();
    // The UI loop as the stand-in runs it: a pass whenever the firmware says one is due.
    double now = 1000;
    const auto runUntil = [&](double until) {
        while (const std::optional<double> due = firmware.nextTouchPassMs()) {
            if (*due > until)
                break;
            now = std::max(now, *due);
            firmware.touchPass(now);
        }
        now = until;
    };
    firmware.setClock(now);
    feed(firmware, "touch 100 80\r");
    runUntil(now + holdMs);
    firmware.setClock(now);
    feed(firmware, "release 100 80\r");
    runUntil(now + 2000);
    QVERIFY(!firmware.nextTouchPassMs());

    const QVector<RemoteTouch::Felt> touches = firmware.takeFeltTouches();
    QCOMPARE(touches.size(), felt ? 1 : 0);
    QCOMPARE(firmware.screen().image() != before, felt); // only a felt touch leaves its mark
    if (felt) {
        QCOMPARE(touches[0].at, QPoint(100, 80));
        QCOMPARE(touches[0].longPress, longPress);
    }
}

void TestStandInTouch::dragIsFeltAsMoves() {
    InstrumentFirmware firmware(setupFor(StandInFamily::TinySa));
    feed(firmware, "refresh on\r");
    double now = 0;
    firmware.setClock(now);
    feed(firmware, "touch 50 50\r");
    now = *firmware.nextTouchPassMs();
    QVERIFY(!joined(firmware.touchPass(now)).isEmpty()); // the press, pushed
    // Moves while held are seen at the next poll, each as a push of its mark.
    for (int x = 60; x <= 100; x += 20) {
        firmware.setClock(now);
        feed(firmware, QStringLiteral("touch %1 50\r").arg(x).toLatin1());
        now = *firmware.nextTouchPassMs();
        QVector<Push> pushes;
        QVERIFY(splitPushes(joined(firmware.touchPass(now)), "ch> ", &pushes));
        QVERIFY(!pushes.isEmpty());
        QVERIFY(std::any_of(pushes.cbegin(), pushes.cend(),
                            [x](const Push& p) { return p.region.contains(x, 50); }));
    }
    firmware.setClock(now);
    feed(firmware, "release\r");
    firmware.touchPass(*firmware.nextTouchPassMs());
    const QVector<RemoteTouch::Felt> touches = firmware.takeFeltTouches();
    QCOMPARE(touches.size(), 1);
    QCOMPARE(touches[0].at, QPoint(50, 50));
}

QTEST_MAIN(TestStandInTouch)
#include "tst_standintouch.moc"
