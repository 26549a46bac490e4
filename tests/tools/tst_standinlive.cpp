// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_instrument.h"
#include "wirereader.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

using namespace StandInTest;

class TestStandInLive : public QObject {
    Q_OBJECT
private slots:
    void livePushes_data();
    void livePushes();
    void touchMarkIsPushed();
    void pacedReplyOverPseudoTerminal();
    void liveScreenOverPseudoTerminal();
};

void TestStandInLive::livePushes_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QByteArray>("trailer");
    // The trailer is part of the framing: splitPushes rejects a stream whose pushes end in another
    // one, so the extra line break matters.
    QTest::newRow("NanoVNA-D ends pushes with a prompt line")
        << StandInFamily::NanoVnaH4 << QByteArray("ch> \r\n");
    QTest::newRow("tinySA ends pushes with the prompt") << StandInFamily::TinySa << QByteArray("ch> ");
    QTest::newRow("tinySA Ultra") << StandInFamily::TinySaUltra << QByteArray("ch> ");
}

void TestStandInLive::livePushes() {
    QFETCH(StandInFamily, family);
    QFETCH(QByteArray, trailer);
    InstrumentFirmware firmware(setupFor(family));
    QVERIFY(firmware.liveStep().empty());
    feed(firmware, "refresh on\r");
    // Taken before the first step that pushes, so that later changes to the screen can reach the
    // copy only through pushes.
    QImage mirror = firmware.screen().image();
    int bulks = 0, fills = 0;
    for (int step = 0; step < 20; ++step) {
        QVector<Push> pushes;
        QVERIFY(splitPushes(joined(firmware.liveStep()), trailer, &pushes));
        QVERIFY(!pushes.isEmpty());
        for (const Push& p : pushes) {
            // applyPush does not clip, so the region is checked before it is painted.
            QVERIFY(mirror.rect().contains(p.region));
            if (p.bulk)
                QVERIFY(p.region.width() <= 32 && p.region.height() <= 32);
            (p.bulk ? bulks : fills)++;
            applyPush(mirror, p);
        }
        // Compared after every step, so a change that is pushed a step late fails too.
        QCOMPARE(mirror, firmware.screen().image());
    }
    // That is more than one bulk a step on average over the 20 steps. With the check on fills it
    // proves that both kinds of push were exercised.
    QVERIFY(bulks > 20);
    QVERIFY(fills > 0);
    QCOMPARE(feed(firmware, "refresh off\r"), QByteArray("refresh off\r\nch> "));
    QVERIFY(firmware.liveStep().empty());
    QCOMPARE(firmware.takeCommands(), (QStringList{"refresh on", "refresh off"}));
}

void TestStandInLive::touchMarkIsPushed() {
    InstrumentFirmware firmware(setupFor(StandInFamily::NanoVnaH4));
    feed(firmware, "refresh on\r");
    QImage mirror = firmware.screen().image();
    const QRgb untouched = mirror.pixel(120, 88);
    const QByteArray reply = feed(firmware, "touch 120 88\r");
    const QByteArray head = "touch 120 88\r\nch> ";
    QVERIFY(reply.startsWith(head));
    QVector<Push> pushes;
    // The pushes that the touch causes come in the same reply, after its echo and prompt.
    QVERIFY(splitPushes(reply.mid(head.size()), "ch> \r\n", &pushes));
    QVERIFY(!pushes.isEmpty());
    for (const Push& p : pushes)
        applyPush(mirror, p);
    QCOMPARE(mirror, firmware.screen().image());
    // Equal images would also result from a push that repaints the old pixels, so the touched
    // point itself must have changed.
    QVERIFY(mirror.pixel(120, 88) != untouched);
    // Neither form of release, with or without a point, adds pushes to its reply.
    QCOMPARE(feed(firmware, "release 120 88\r"), QByteArray("release 120 88\r\nch> "));
    QCOMPARE(feed(firmware, "release\r"), QByteArray("release\r\nch> "));
    QCOMPARE(firmware.takeCommands(),
             (QStringList{"refresh on", "touch 120 88", "release 120 88", "release"}));
}

void TestStandInLive::pacedReplyOverPseudoTerminal() {
    FakeInstrument::Options options;
    options.family = StandInFamily::NanoVnaH;
    options.byteRate = 4'000'000;
    options.rowReadbackMs = 0.02;
    options.chunkSize = 700;
    FakeInstrument instrument(options);
    instrument.Start();
    QSignalSpy lines(&instrument, &FakeInstrument::LineReceived);

    // The same commands on a firmware called directly give the expected bytes: pacing and chunks
    // may change when bytes arrive, but not which.
    InstrumentFirmware unpaced(setupFor(StandInFamily::NanoVnaH));
    const QByteArray expected = joined(unpaced.receive("version\rcapture rle\r"));

    QSerialPort port(instrument.DevicePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    port.write("version\rcapture rle\r");
    // The stand-in answers from this thread's event loop, so wait by spinning it.
    QSignalSpy ready(&port, &QSerialPort::readyRead);
    QByteArray got;
    // Buffered bytes are read before waiting, because readyRead may already have fired for them
    // and a wait for another signal could run out. Five seconds of silence end the loop, and the
    // comparison then fails on the short reply.
    while (got.size() < expected.size() && (port.bytesAvailable() > 0 || ready.wait(5000)))
        got += port.readAll();
    QCOMPARE(got, expected);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).at(0).toString(), QStringLiteral("capture rle"));
}

void TestStandInLive::liveScreenOverPseudoTerminal() {
    FakeInstrument::Options options;
    options.family = StandInFamily::NanoVnaH4;
    options.liveIntervalMs = 5;
    FakeInstrument instrument(options);
    instrument.Start();
    QImage mirror = instrument.Screen();

    QSerialPort port(instrument.DevicePath());
    QVERIFY(port.open(QIODevice::ReadWrite));
    QSignalSpy ready(&port, &QSerialPort::readyRead);
    // done sees just the bytes read in this call. After five seconds of silence the loop gives up
    // and returns what it has, so the caller must check the result.
    const auto readUntil = [&](auto done) {
        QByteArray got;
        while (!done(got) && (port.bytesAvailable() > 0 || ready.wait(5000)))
            got += port.readAll();
        return got;
    };
    port.write("refresh on\r");
    // A full 32 by 32 bulk takes 14 + 2048 + 6 = 2068 bytes, so this many bytes hold at least 19
    // whole pushes.
    QByteArray got = readUntil([](const QByteArray& g) { return g.size() > 40000; });
    port.write("refresh off\r");
    const QByteArray off = "refresh off\r\nch> ";
    // The first read may stop in the middle of a push, whose rest then arrives here. The parts are
    // joined to look for the end.
    got += readUntil([&](const QByteArray& g) { return (got + g).endsWith(off); });

    const QByteArray on = "refresh on\r\nch> ";
    QVERIFY(got.startsWith(on));
    QVERIFY(got.endsWith(off));
    QVector<Push> pushes;
    // What lies between the two echoes must split into whole pushes, so a push cut short by the
    // reply to refresh off fails here.
    QVERIFY(splitPushes(got.mid(on.size(), got.size() - on.size() - off.size()), "ch> \r\n", &pushes));
    for (const Push& p : pushes)
        applyPush(mirror, p);
    QCOMPARE(mirror, instrument.Screen());
}

// The macro also creates the application object, which the waits on readyRead need for their event
// loop.
QTEST_MAIN(TestStandInLive)
#include "tst_standinlive.moc"
