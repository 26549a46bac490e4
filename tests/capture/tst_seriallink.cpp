// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturestream.h"
#include "capture/seriallink.h"
#include "decode/encode.h"
#include "decode/types.h"
#include "fake_instrument.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Drives a SerialLink against a FakeInstrument, which offers a terminal device that the link opens
// by path like a real port. The tests cover how a device name becomes a path, which signals
// opening and closing give, what a failed open throws, and that a capture reply passes through
// byte for byte. A test starts the fake first, opens the link on its device path, writes a command
// and collects the answer with receive(). The last test cuts the line during a reply and then uses
// the same link again.
FakeInstrument::Options modelOptions(int model) {
    FakeInstrument::Options o;
    o.model = model;
    return o;
}

// Everything but the device keeps its default, which startsClosedWithTheUsualSettings pins down.
SerialSettings settingsFor(const QString& device) {
    SerialSettings s;
    s.device = device;
    return s;
}

// Reads what arrives until `size` bytes are in or nothing more comes.
QByteArray receive(SerialLink& link, qsizetype size) {
    QByteArray got;
    QSignalSpy rx(&link, &SerialLink::readyRead);
    // readAll() takes all that is there, so the result can be longer than asked for, and surplus
    // bytes show up in the comparison.
    while (got.size() < size) {
        got += link.readAll();
        // The five seconds apply to each pause and not to the whole reply. After a timeout the
        // short result is returned, and the caller's comparison shows how much came.
        if (got.size() < size && !rx.wait(5000))
            break;
    }
    return got;
}
} // namespace

// Lets the reason travel through a test data column and QFETCH.
Q_DECLARE_METATYPE(CaptureFailure::Reason)

class TestSerialLink : public QObject {
    Q_OBJECT
private slots:
    void devicePath_data();
    void devicePath();
    void closedText();
    void startsClosedWithTheUsualSettings();
    void openAndCloseReportTheDevicePath();
    void failedOpenSaysWhy_data();
    void failedOpenSaysWhy();
    void captureReplyArrivesUnchanged_data();
    void captureReplyArrivesUnchanged();
    void discardInputDropsUnreadBytes();
    void pulledCableClosesTheLinkOnce();
};

// A name without a slash is looked up in /dev; one with a slash is a path, taken from the current
// folder unless it is absolute. An empty name stays empty and does not become "/dev/".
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
    QTest::newRow("./x is the current folder's") << "./ttyV0" << QDir::current().filePath(QStringLiteral("ttyV0"));
    QTest::newRow("a/x is the current folder's")
        << "links/ttyV0" << QDir::current().filePath(QStringLiteral("links/ttyV0"));
    // filePath() only joins the two parts and would leave the ".." in the middle, so the expected
    // path is cleaned first.
    QTest::newRow("../x too") << "../ttyV0" << QDir::cleanPath(QDir::current().filePath(QStringLiteral("../ttyV0")));
}

void TestSerialLink::devicePath() {
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(SerialLink::devicePath(name), path);
}

void TestSerialLink::closedText() {
    QCOMPARE(portClosedText(QStringLiteral("/dev/ttyACM0")), QStringLiteral("Port /dev/ttyACM0 closed"));
}

void TestSerialLink::startsClosedWithTheUsualSettings() {
    // A default-made SerialSettings, before any device is chosen: 115200 baud, eight data bits, no
    // parity, one stop bit and no flow control.
    const SerialSettings s;
    QCOMPARE(s.device, QStringLiteral("COM9"));
    QCOMPARE(s.baudRate, 115200);
    QCOMPARE(s.dataBits, QSerialPort::Data8);
    QCOMPARE(s.parity, QSerialPort::NoParity);
    QCOMPARE(s.stopBits, QSerialPort::OneStop);
    QCOMPARE(s.flowControl, QSerialPort::NoFlowControl);

    // Each call that needs an open port must be harmless on a closed one and must not emit a
    // signal.
    SerialLink link;
    QVERIFY(!link.isOpen());
    QSignalSpy opened(&link, &SerialLink::opened);
    QSignalSpy closed(&link, &SerialLink::closed);
    link.write(CaptureStream::request); // closed: nothing sent, nothing reported
    link.discardInput();
    link.close();
    QVERIFY(link.readAll().isEmpty());
    QCOMPARE(opened.count(), 0);
    QCOMPARE(closed.count(), 0);
}

// The signals are counted right after each call, with no event loop in between, so open() and
// close() must emit them before they return. Both carry the path of the device.
void TestSerialLink::openAndCloseReportTheDevicePath() {
    FakeInstrument instrument(modelOptions(4));
    instrument.Start();
    SerialLink link;
    QSignalSpy opened(&link, &SerialLink::opened);
    QSignalSpy closed(&link, &SerialLink::closed);

    link.open(settingsFor(instrument.DevicePath()));
    QVERIFY(link.isOpen());
    QCOMPARE(link.openPath(), instrument.DevicePath());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened[0][0].toString(), instrument.DevicePath());
    link.open(settingsFor(instrument.DevicePath())); // already open: nothing happens
    QCOMPARE(opened.count(), 1);

    link.close();
    QVERIFY(!link.isOpen());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed[0][0].toString(), instrument.DevicePath());

    // Closing a closed link is silent: the count stays at 1.
    link.close();
    QCOMPARE(closed.count(), 1);
    link.open(settingsFor(instrument.DevicePath())); // the same link opens again
    QVERIFY(link.isOpen());
    QCOMPARE(opened.count(), 2);
}

// Each row gives the device as typed, the full path the failure must name, and the reason. The
// names must not exist on the machine that runs the test.
void TestSerialLink::failedOpenSaysWhy_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("path");
    QTest::addColumn<CaptureFailure::Reason>("reason");
    QTest::newRow("no such device") << "/dev/panelsnap-no-such-port"
                                    << "/dev/panelsnap-no-such-port" << CaptureFailure::Reason::NoSuchDevice;
    QTest::newRow("bare name that does not exist")
        << "ttyPanelSnap9" << "/dev/ttyPanelSnap9" << CaptureFailure::Reason::NoSuchDevice;
    // A path with a slash is the user's, relative to the current folder, not a name in /dev.
    QTest::newRow("relative path") << "links/ttyPanelSnap9"
                                   << QDir::current().absoluteFilePath(QStringLiteral("links/ttyPanelSnap9"))
                                   << CaptureFailure::Reason::NoSuchDevice;
    // An empty name has a reason of its own and is not reported as a missing device.
    QTest::newRow("empty name") << "" << "" << CaptureFailure::Reason::NoDeviceName;
}

void TestSerialLink::failedOpenSaysWhy() {
    QFETCH(QString, device);
    QFETCH(QString, path);
    QFETCH(CaptureFailure::Reason, reason);
    SerialLink link;
    QSignalSpy opened(&link, &SerialLink::opened);
    // Stays empty if open() does not throw, and the QVERIFY after the block then fails.
    std::optional<CaptureFailure> failure;
    QString message;
    try {
        link.open(settingsFor(device));
    } catch (const CaptureFailureError& e) {
        // The failure is copied out because the exception object is gone once the handler ends.
        failure = e.failure();
        message = QString::fromStdString(e.what());
    }
    QVERIFY(failure);
    QCOMPARE(failure->reason, reason);
    QCOMPARE(failure->device, path);
    // Callers that only show the error still say which device and why.
    const QStringList lines = message.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // The path is the resolved one: ttyPanelSnap9 is reported as /dev/ttyPanelSnap9. For the empty
    // name the line ends after "device ".
    QCOMPARE(lines[0], QStringLiteral("Could not open device ") + path);
    QCOMPARE(lines[1], captureFailureFacts(*failure));
    QVERIFY(!link.isOpen());
    QCOMPARE(opened.count(), 0);
}

// The same exchange with two models and two ways of writing: a chunk size of 0 sets no limit,
// while 1000 makes the reply arrive in many pieces.
void TestSerialLink::captureReplyArrivesUnchanged_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("chunkSize");
    QTest::newRow("tinySA, as fast as the terminal takes") << 4 << 0;
    QTest::newRow("NanoVNA-F v2.2 in 1000-byte writes") << 1 << 1000;
}

// A terminal left in its line mode would rewrite line ends and act on control characters, and
// pixel bytes can have any value. Comparing the whole reply shows that the link passes them on as
// they are.
void TestSerialLink::captureReplyArrivesUnchanged() {
    QFETCH(int, model);
    QFETCH(int, chunkSize);
    FakeInstrument::Options o = modelOptions(model);
    o.chunkSize = chunkSize;
    FakeInstrument instrument(o);
    instrument.Start();
    SerialLink link;
    link.open(settingsFor(instrument.DevicePath()));

    // The echo, the pixels in the model's own frame format, and the prompt. The frame is encoded
    // here from the fake's screen instead of being taken from the fake's reply.
    const QByteArray expected =
        CaptureStream::echo + encodeFrame(modelAt(model).frame, instrument.Screen()) + "ch> ";
    link.write(CaptureStream::request);
    QCOMPARE(receive(link, expected.size()), expected);
}

void TestSerialLink::discardInputDropsUnreadBytes() {
    FakeInstrument instrument(modelOptions(4));
    instrument.Start();
    SerialLink link;
    link.open(settingsFor(instrument.DevicePath()));
    QSignalSpy rx(&link, &SerialLink::readyRead);
    link.write("version\r");
    QVERIFY(rx.wait(5000));
    QTest::qWait(100); // the whole reply is in
    // The version reply has arrived but has not been read, so there is something to drop.
    link.discardInput();
    QVERIFY(link.readAll().isEmpty());
    link.write("bogus\r");
    // The echo, the refusal and the prompt make 7 + 8 + 4 = 19 bytes. Asking for 20 keeps
    // receive() listening until its timeout, so a byte that followed, or one left from the version
    // reply, would show.
    QCOMPARE(receive(link, 20), QByteArray("bogus\r\nbogus?\r\nch> "));
}

void TestSerialLink::pulledCableClosesTheLinkOnce() {
    // Opened through a link of our own: once it is gone, no other terminal can take its name, as
    // a freed /dev/pts/N can.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("ttyVNA"));
    // The fake ends the connection by itself after 20000 bytes, sent in writes of 512, so the link
    // loses its device while data is coming in.
    FakeInstrument::Options o = modelOptions(0);
    o.chunkSize = 512;
    o.cutAfter = 20000;
    // Held by pointer so that the test can destroy the instrument, and its link with it, before it
    // tries to open the path again.
    auto instrument = std::make_unique<FakeInstrument>(o);
    instrument->Start();
    instrument->MakeLink(path);
    SerialLink link;
    link.open(settingsFor(path));
    // The link reports the path it was given and not the terminal that the symbolic link points
    // to.
    QCOMPARE(link.openPath(), path);
    QSignalSpy closed(&link, &SerialLink::closed);
    QSignalSpy gone(&link, &SerialLink::disconnected);
    // Reads and drops the reply so that unread input does not build up. It has to be disconnected
    // before receive() is used on this link, or it would take the bytes first.
    const auto drain = connect(&link, &SerialLink::readyRead, &link, [&link] { link.readAll(); });

    link.write(CaptureStream::request);
    // By the time disconnected arrives the link must already be closed and closed must have been
    // emitted, as the next checks do not wait.
    QVERIFY(gone.wait(5000));
    QVERIFY(!instrument->Connected());
    QVERIFY(!link.isOpen());
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed[0][0].toString(), path);
    QTest::qWait(200); // any late error report would land here
    // Losing the device can raise more than one error from the port; the user must still be told
    // only once.
    QCOMPARE(gone.count(), 1);
    QCOMPARE(closed.count(), 1);

    // The device is gone for good: opening it again fails with the usual message.
    instrument.reset();
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY_THROWS_EXCEPTION(PanelError, link.open(settingsFor(path)));
    QVERIFY(!link.isOpen());

    // Plugged in again (a new terminal under the same name): the same link works.
    disconnect(drain);
    // A different model from the one that was cut off, so its reply cannot be mistaken for the
    // rest of the first.
    FakeInstrument again(modelOptions(4));
    again.Start();
    again.MakeLink(path);
    link.open(settingsFor(path));
    link.write(CaptureStream::request);
    // Equality from the first byte also shows that nothing of the interrupted reply was left in
    // the link.
    QCOMPARE(receive(link, again.CaptureReply().size()), again.CaptureReply());
}

QTEST_MAIN(TestSerialLink)
#include "tst_seriallink.moc"
