// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a port drains what the instrument still sends from an earlier session before the
// instrument is identified: `panelsnap capture -m auto` right after an abandoned capture, or
// after a client that left the live screen on, asks "info" and gets its picture.
#include "fake_instrument.h"
#include "standinfamily.h"

#include <QImage>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

namespace {
constexpr int runTimeoutMs = 60000;
}

class TestPortDrain : public QObject {
    Q_OBJECT

private slots:
    void captureAfterAnAbandonedSession_data() {
        QTest::addColumn<QByteArray>("left");     // what the earlier client asked and never read
        QTest::addColumn<QString>("mustHear");    // besides "info"
        QTest::newRow("a raw capture's tail") << QByteArray("capture\r") << QString("capture rle");
        QTest::newRow("a live screen never ended") << QByteArray("refresh on\r") << QString("refresh off");
    }
    void captureAfterAnAbandonedSession() {
        QFETCH(QByteArray, left);
        QFETCH(QString, mustHear);
        FakeInstrument::Options options;
        options.family = StandInFamily::NanoVnaH4;
        options.byteRate = 300000; // the 307,200-byte tail takes about a second
        options.liveIntervalMs = 30;
        FakeInstrument vna(options);
        vna.Start();
        QStringList heard;
        connect(&vna, &FakeInstrument::LineReceived, this, [&heard](const QString& l) { heard << l; });
        {
            QSerialPort earlier(vna.DevicePath());
            QVERIFY(earlier.open(QIODevice::ReadWrite));
            earlier.write(left);
            QVERIFY(earlier.waitForBytesWritten(1000));
            QTest::qWait(300);
        }
        const int before = int(heard.size());

        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(QStringLiteral(PANELSNAP_EXECUTABLE),
                      {QStringLiteral("capture"), QStringLiteral("-m"), QStringLiteral("auto"), QStringLiteral("-p"),
                       vna.DevicePath(), QStringLiteral("-o"), QStringLiteral("shot.png")});
        QVERIFY(process.waitForStarted());
        // The stand-in answers from this event loop.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, runTimeoutMs);
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(process.exitCode(), 0);
        const QStringList later = heard.mid(before);
        QVERIFY2(later.contains(QStringLiteral("info")), qPrintable(later.join('|') + '\n' + err));
        QVERIFY2(later.contains(mustHear), qPrintable(later.join('|')));
        QCOMPARE(QImage(dir.filePath(QStringLiteral("shot.png"))).convertToFormat(QImage::Format_RGB32),
                 vna.Screen());
    }
};

QTEST_MAIN(TestPortDrain)
#include "tst_portdrain.moc"
