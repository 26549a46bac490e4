#include "capture/capture_stream.h"
#include "capture/serial_link.h"
#include "decode/encode.h"
#include "decode/types.h"
#include "fake_instrument.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
FakeInstrument::Options ModelOptions(DeviceModel model) {
    FakeInstrument::Options o;
    o.model = model;
    return o;
}

// Reads what arrives until `size` bytes are in or nothing more comes.
QByteArray Receive(SerialLink& link, qsizetype size) {
    QByteArray got;
    QSignalSpy rx(&link, &SerialLink::RxData);
    while (got.size() < size) {
        got += link.ReadAll();
        if (got.size() < size && !rx.wait(5000))
            break;
    }
    return got;
}
} // namespace

Q_DECLARE_METATYPE(THookSerialReason)

class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qRegisterMetaType<THookSerialReason>(); }
    void devicePath_data();
    void devicePath();
    void startsClosedWithTheUsualSettings();
    void openAndCloseReportTheDevicePath();
    void failedOpenSaysWhy_data();
    void failedOpenSaysWhy();
    void captureReplyArrivesUnchanged_data();
    void captureReplyArrivesUnchanged();
    void discardInputDropsUnreadBytes();
    void pulledCableClosesTheLinkOnce();
};

void TestSerialLink::devicePath_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("bare name lives in /dev") << "ttyACM0"
                                             << "/dev/ttyACM0";
    QTest::newRow("full path stays") << "/dev/ttyACM0"
                                     << "/dev/ttyACM0";
    QTest::newRow("pseudo-terminal path stays") << "/dev/pts/7"
                                                << "/dev/pts/7";
    QTest::newRow("empty name") << ""
                                << "";
}

void TestSerialLink::devicePath() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(SerialLink::DevicePath(name), path);
}

void TestSerialLink::startsClosedWithTheUsualSettings() {
    SerialLink link;
    QCOMPARE(link.Device, QStringLiteral("COM9"));
    QCOMPARE(link.BaudRate, 115200);
    QCOMPARE(link.DataBits, QSerialPort::Data8);
    QCOMPARE(link.Parity, QSerialPort::NoParity);
    QCOMPARE(link.StopBits, QSerialPort::OneStop);
    QCOMPARE(link.FlowControl, QSerialPort::NoFlowControl);
    QVERIFY(!link.Active());
    QSignalSpy status(&link, &SerialLink::Status);
    link.Write("capture\r\n"); // closed: nothing sent, nothing reported
    link.Close();
    QVERIFY(link.ReadAll().isEmpty());
    QCOMPARE(status.count(), 0);
}

void TestSerialLink::openAndCloseReportTheDevicePath() {
    FakeInstrument instrument(ModelOptions(4));
    instrument.Start();
    SerialLink link;
    link.Device = instrument.DevicePath();
    QSignalSpy status(&link, &SerialLink::Status);

    link.Open();
    QVERIFY(link.Active());
    QCOMPARE(status.count(), 1);
    QCOMPARE(status[0][0].value<THookSerialReason>(), HR_Connect);
    QCOMPARE(status[0][1].toString(), instrument.DevicePath());

    link.Close();
    QVERIFY(!link.Active());
    QCOMPARE(status.count(), 2);
    QCOMPARE(status[1][0].value<THookSerialReason>(), HR_SerialClose);
    QCOMPARE(status[1][1].toString(), instrument.DevicePath());

    link.Close();
    QCOMPARE(status.count(), 2);
    link.Open(); // the same link opens again
    QVERIFY(link.Active());
}

void TestSerialLink::failedOpenSaysWhy_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("advice");
    QTest::newRow("no such device") << "/dev/panelsnap-no-such-port"
                                    << "Could not open device /dev/panelsnap-no-such-port"
                                    << "plugged in";
    QTest::newRow("bare name that does not exist") << "ttyPanelSnap9"
                                                   << "Could not open device /dev/ttyPanelSnap9"
                                                   << "plugged in";
    QTest::newRow("empty name") << ""
                                << "Could not open device "
                                << "Configure";
}

void TestSerialLink::failedOpenSaysWhy() {
    QFETCH(QString, device);
    QFETCH(QString, firstLine);
    QFETCH(QString, advice);
    SerialLink link;
    link.Device = device;
    QSignalSpy status(&link, &SerialLink::Status);
    QString message;
    try {
        link.Open();
    } catch (const PanelError& e) {
        message = QString::fromStdString(e.what());
    }
    const QStringList lines = message.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], firstLine);
    QVERIFY2(lines[1].contains(advice), qPrintable(lines[1]));
    QVERIFY(!link.Active());
    QCOMPARE(status.count(), 0);
}

void TestSerialLink::captureReplyArrivesUnchanged_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("tinySA, as fast as the terminal takes") << 4 << 0;
    QTest::newRow("NanoVNA-F v2.2 in 1000-byte writes") << 1 << 1000;
}

void TestSerialLink::captureReplyArrivesUnchanged() {
    QFETCH(int, model);
    QFETCH(int, chunkSize);
    FakeInstrument::Options o = ModelOptions(model);
    o.chunkSize = chunkSize;
    FakeInstrument instrument(o);
    instrument.Start();
    SerialLink link;
    link.Device = instrument.DevicePath();
    link.Open();

    const QByteArray expected = CaptureStream::Echo + EncodeFrame(model, instrument.Screen()) + "ch> ";
    link.Write("capture\r\n");
    QCOMPARE(Receive(link, expected.size()), expected);
}

void TestSerialLink::discardInputDropsUnreadBytes() {
    FakeInstrument instrument(ModelOptions(4));
    instrument.Start();
    SerialLink link;
    link.Device = instrument.DevicePath();
    link.Open();
    QSignalSpy rx(&link, &SerialLink::RxData);
    link.Write("version\r\n");
    QVERIFY(rx.wait(5000));
    link.DiscardInput();
    QVERIFY(link.ReadAll().isEmpty());
    link.Write("info\r\n");
    QCOMPARE(Receive(link, 11), QByteArray("info?\r\nch> "));
}

void TestSerialLink::pulledCableClosesTheLinkOnce() {
    FakeInstrument::Options o = ModelOptions(0);
    o.chunkSize = 512;
    o.cutAfter = 20000;
    auto instrument = std::make_unique<FakeInstrument>(o);
    instrument->Start();
    const QString path = instrument->DevicePath();
    SerialLink link;
    link.Device = path;
    link.Open();
    QSignalSpy status(&link, &SerialLink::Status);
    QSignalSpy gone(&link, &SerialLink::Disconnected);
    const auto drain = connect(&link, &SerialLink::RxData, &link, [&link] { link.ReadAll(); });

    link.Write("capture\r\n");
    QVERIFY(gone.wait(5000));
    QVERIFY(!instrument->Connected());
    QVERIFY(!link.Active());
    QList<QVariantList> closes;
    for (const QVariantList& s : status)
        if (s[0].value<THookSerialReason>() == HR_SerialClose)
            closes << s;
    QCOMPARE(closes.size(), 1);
    QCOMPARE(closes[0][1].toString(), path);
    QTest::qWait(200); // any late error report would land here
    QCOMPARE(gone.count(), 1);

    // The device is gone for good: opening again fails with the usual message.
    instrument.reset();
    QVERIFY_THROWS_EXCEPTION(PanelError, link.Open());
    QVERIFY(!link.Active());

    // Plugged in again (a new terminal): the same link works.
    disconnect(drain);
    FakeInstrument again(ModelOptions(4));
    again.Start();
    link.Device = again.DevicePath();
    link.Open();
    link.Write("capture\r\n");
    QCOMPARE(Receive(link, again.CaptureReply().size()), again.CaptureReply());
}

QTEST_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
