/*
 * Checks the simulated instruments: name lookup, version rules, the text shell, screen captures
 * and the V2 binary protocol. Most tests build an InstrumentFirmware from setupFor, send it bytes
 * through receive or feed, and compare the joined output with literal bytes or with pixels decoded
 * again from the reply. The firmware's own screen image serves as the reference for captures.
 * takeCommands hands over the commands seen so far and empties the list, so what a test reads
 * depends on when it last called it.
 */
#include "decode/encode.h"
#include "wireformats.h"
#include "wirereader.h"

#include <QSet>
#include <QtTest>

using namespace StandInTest;

class TestStandIn : public QObject {
    Q_OBJECT
private slots:
    void familyNames_data();
    void familyNames();
    void firmwareVersion_data();
    void firmwareVersion();
    void shellExchange_data();
    void shellExchange();
    void echoLeavesAsEachCharacterArrives();
    void infoText_data();
    void infoText();
    void rawCapture_data();
    void rawCapture();
    void compressedCapture_data();
    void compressedCapture();
    void captureArgumentOnOlderFirmware_data();
    void captureArgumentOnOlderFirmware();
    void packBitsRow_data();
    void packBitsRow();
    void pictureWithManyColoursStillCompresses();
    void v2BinaryProtocol_data();
    void v2BinaryProtocol();
};

void TestStandIn::familyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<StandInFamily>("family");
    QTest::newRow("command-line name, any case") << "TINYSA-ULTRA" << StandInFamily::TinySaUltra;
    QTest::newRow("model number") << "2" << StandInFamily::NanoVnaH4;
    QTest::newRow("settings name") << "Tavro" << StandInFamily::NanoVnaH;
    QTest::newRow("F layout by settings name") << "F v2.2" << StandInFamily::NanoVnaF22;
    QTest::newRow("V2 has no model yet") << "V2" << StandInFamily::NanoVnaV2;
}

// A name is looked up in one call whatever kind it is; unknown text and a number equal to the
// model count must both find nothing.
void TestStandIn::familyNames() {
    QFETCH(QString, name);
    QFETCH(StandInFamily, family);
    QCOMPARE(findStandInFamily(name), std::optional<StandInFamily>(family));
    QVERIFY(!findStandInFamily(QStringLiteral("H5")));
    QVERIFY(!findStandInFamily(QString::number(modelCount())));
}

// The rows sit on both sides of two boundaries: compressed capture starts at 1.2.40, and the
// argument is drawn from 1.2.20 up to 1.2.39, so no row has both flags set. A build such as
// v1.2.29-25-g87427bf counts as 1.2.29. Text that is not a valid version has every capability off.
void TestStandIn::firmwareVersion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("drawsArgument");
    QTest::addColumn<bool>("live");
    QTest::newRow("current release") << "v1.2.46" << true << true << false << true;
    QTest::newRow("first release with rle") << "v1.2.40" << true << true << false << true;
    QTest::newRow("last release drawing the argument") << "v1.2.39" << true << false << true << true;
    QTest::newRow("build between releases counts as the one it names")
        << "v1.2.29-25-g87427bf" << true << false << true << true;
    QTest::newRow("release without the v") << "1.2.20" << true << false << true << true;
    QTest::newRow("before the argument was drawn") << "v1.2.19" << true << false << false << true;
    QTest::newRow("no live screen yet") << "v1.1.01" << true << false << false << false;
    QTest::newRow("tinySA text is no NanoVNA-D version")
        << "tinySA_v1.4-240-gf5d5bed" << false << false << false << false;
    QTest::newRow("trailing text") << "v1.2.46x" << false << false << false << false;
}

void TestStandIn::firmwareVersion() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, compressed);
    QFETCH(bool, drawsArgument);
    QFETCH(bool, live);
    const FirmwareRelease v(text);
    QCOMPARE(v.isValid(), valid);
    QCOMPARE(v.sendsCompressedCapture(), compressed);
    QCOMPARE(v.drawsCaptureArgument(), drawsArgument);
    QCOMPARE(v.hasLiveScreen(), live);
}

void TestStandIn::shellExchange_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray p = "ch> ";
    QTest::newRow("empty line is the prompt alone")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("\r") << "\r\n" + p;
    QTest::newRow("NanoVNA-D version")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("version\r") << "version\r\nv1.2.46\r\n" + p;
    QTest::newRow("build between releases")
        << StandInFamily::NanoVnaH << "v1.2.29-25-g87427bf" << QByteArray("version\r")
        << "version\r\nv1.2.29-25-g87427bf\r\n" + p;
    QTest::newRow("tinySA version and hardware line")
        << StandInFamily::TinySa << "" << QByteArray("version\r")
        << "version\r\ntinySA_v1.4-240-gf5d5bed\r\nHW Version:v0.3ZS304\r\n" + p;
    QTest::newRow("tinySA Ultra version")
        << StandInFamily::TinySaUltra << "" << QByteArray("version\r")
        << "version\r\ntinySA4_v1.4-240-gf5d5bed\r\nHW Version:ZS407\r\n" + p;
    // The refusal is the first word and a question mark; the arguments show up in the echo only.
    QTest::newRow("unknown command named without its arguments")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("frobnicate 1 2\r")
        << "frobnicate 1 2\r\nfrobnicate?\r\n" + p;
    QTest::newRow("NanoVNA-F has no version")
        << StandInFamily::NanoVnaF31 << "" << QByteArray("version\r") << "version\r\nversion?\r\n" + p;
    QTest::newRow("NanoVNA-F has no live screen")
        << StandInFamily::NanoVnaF22 << "" << QByteArray("refresh on\r") << "refresh on\r\nrefresh?\r\n" + p;
    QTest::newRow("old NanoVNA-D has no live screen")
        << StandInFamily::NanoVnaH4 << "v1.1.01" << QByteArray("refresh on\r")
        << "refresh on\r\nrefresh?\r\n" + p;
    QTest::newRow("refresh on answers the prompt")
        << StandInFamily::TinySa << "" << QByteArray("refresh on\r") << "refresh on\r\n" + p;
    QTest::newRow("LF after CR is no second line")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("version\r\n") << "version\r\nv1.2.46\r\n" + p;
    QTest::newRow("LF alone ends a line")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("version\n") << "version\r\nv1.2.46\r\n" + p;
    // Each backspace is echoed as backspace, space, backspace, which wipes the character on a
    // terminal. Both x characters are taken back, so the line that runs is plain version.
    QTest::newRow("backspace takes back a character")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("versionx\bx\b\r")
        << "versionx\b \bx\b \b\r\nv1.2.46\r\n" + p;
}

void TestStandIn::shellExchange() {
    QFETCH(StandInFamily, family);
    QFETCH(QString, version);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, answer);
    // The same bytes go to two fresh firmwares, once through feed and once in a single receive
    // call, and both must give the same answer.
    InstrumentFirmware bytewise(setupFor(family, version));
    QCOMPARE(feed(bytewise, sent), answer);
    InstrumentFirmware whole(setupFor(family, version));
    QCOMPARE(joined(whole.receive(sent)), answer);
}

void TestStandIn::echoLeavesAsEachCharacterArrives() {
    // The word arrives in three pieces. Each is echoed at once, but no command is recorded until
    // the CR, and the recorded text leaves the CR out.
    InstrumentFirmware firmware(setupFor(StandInFamily::TinySa));
    QCOMPARE(joined(firmware.receive("ver")), QByteArray("ver"));
    QCOMPARE(joined(firmware.receive("s")), QByteArray("s"));
    QVERIFY(firmware.takeCommands().isEmpty());
    QCOMPARE(joined(firmware.receive("ion\r")),
             QByteArray("ion\r\ntinySA_v1.4-240-gf5d5bed\r\nHW Version:v0.3ZS304\r\nch> "));
    QCOMPARE(firmware.takeCommands(), QStringList{QStringLiteral("version")});

    FirmwareSetup stale = setupFor(StandInFamily::NanoVnaH4);
    // A leftover prompt comes out ahead of the first echo, so the reply begins with ch> before the
    // command.
    stale.stalePrompt = true;
    InstrumentFirmware leftover(stale);
    QCOMPARE(joined(leftover.receive("version\r")), QByteArray("ch> version\r\nv1.2.46\r\nch> "));
}

void TestStandIn::infoText_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("versionLine"); // empty: no such line
    QTest::newRow("NanoVNA-H 4") << StandInFamily::NanoVnaH4 << "Board: NanoVNA-H 4"
                                 << "Version: v1.2.46 [p:401, IF:12k, ADC:192k, Lcd:480x320]";
    QTest::newRow("NanoVNA-H 2.8 inch") << StandInFamily::NanoVnaH << "Board: NanoVNA-H"
                                        << "Version: v1.2.46 [p:101, IF:12k, ADC:192k, Lcd:320x240]";
    QTest::newRow("tinySA") << StandInFamily::TinySa << "tinySA v0.3ZS304"
                            << "Version: tinySA_v1.4-240-gf5d5bed";
    QTest::newRow("tinySA Ultra") << StandInFamily::TinySaUltra << "tinySA ULTRA+ ZS407"
                                  << "Version: tinySA4_v1.4-240-gf5d5bed";
    QTest::newRow("NanoVNA-F v3.1") << StandInFamily::NanoVnaF31 << "NanoVNA-F V3"
                                    << "";
    QTest::newRow("NanoVNA-F v2.2") << StandInFamily::NanoVnaF22 << "NanoVNA-F"
                                    << "";
}

void TestStandIn::infoText() {
    QFETCH(StandInFamily, family);
    QFETCH(QString, firstLine);
    QFETCH(QString, versionLine);
    InstrumentFirmware firmware(setupFor(family));
    const QByteArray reply = feed(firmware, "info\r");
    QVERIFY(reply.startsWith("info\r\n"));
    QVERIFY(reply.endsWith("\r\nch> "));
    // Cuts off 6 bytes at each end: info with its CR LF in front, and CR LF with the four-byte
    // prompt behind.
    const QStringList lines =
        QString::fromLatin1(reply.mid(6, reply.size() - 6 - 6)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), firstLine);
    if (versionLine.isEmpty()) {
        // Without an expected version line, no line may be mistakable for a Board: or Version:
        // line.
        for (const QString& line : lines)
            QVERIFY2(!line.startsWith(QLatin1String("Board:")) && !line.startsWith(QLatin1String("Version:")),
                     qPrintable(line));
    } else {
        QVERIFY(lines.contains(versionLine));
    }

    // With its info lines removed, an F family treats info as an unknown command. The other
    // families are built here too but not checked.
    FirmwareSetup without = setupFor(family);
    without.infoLines = QStringList();
    InstrumentFirmware silent(without);
    if (family == StandInFamily::NanoVnaF31 || family == StandInFamily::NanoVnaF22)
        QCOMPARE(feed(silent, "info\r"), QByteArray("info\r\ninfo?\r\nch> "));
}

void TestStandIn::rawCapture_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("NanoVNA-H 4") << StandInFamily::NanoVnaH4 << "" << QByteArray("capture");
    QTest::newRow("NanoVNA-H 2.8 inch") << StandInFamily::NanoVnaH << "" << QByteArray("capture");
    QTest::newRow("tinySA ignores an argument") << StandInFamily::TinySa << "" << QByteArray("capture rle");
    QTest::newRow("tinySA Ultra") << StandInFamily::TinySaUltra << "" << QByteArray("capture");
    QTest::newRow("NanoVNA-D before 1.2.20 ignores an argument")
        << StandInFamily::NanoVnaH4 << "v1.1.01" << QByteArray("capture rle");
    QTest::newRow("NanoVNA-F v3.1 low byte first")
        << StandInFamily::NanoVnaF31 << "" << QByteArray("capture");
    QTest::newRow("NanoVNA-F v2.2 quadrants") << StandInFamily::NanoVnaF22 << "" << QByteArray("capture rle");
}

// Sends one capture and checks the reply's length, frame and pixels. The length is echo, CR LF,
// two bytes per pixel and a four-byte prompt: plain capture on a 480x320 screen gives 7 + 2 +
// 307200 + 4 = 307213 bytes.
void TestStandIn::rawCapture() {
    QFETCH(StandInFamily, family);
    QFETCH(QString, version);
    QFETCH(QByteArray, command);
    InstrumentFirmware firmware(setupFor(family, version));
    const QImage before = firmware.screen().image();
    const QByteArray reply = joined(firmware.receive(command + "\r"));
    const int w = before.width(), h = before.height();
    QCOMPARE(reply.size(), command.size() + 2 + 2 * w * h + 4);
    QVERIFY(reply.startsWith(command + "\r\n"));
    QVERIFY(reply.endsWith("ch> "));
    const QByteArray pixels = reply.mid(command.size() + 2, 2 * w * h);
    const StandInFamilyInfo& info = standInFamilyInfo(family);
    // F families have layouts of their own, so the expected bytes come from encoding the screen
    // with their model's frame description; that needs info.model to be set. The others send
    // pixels high byte first, which are decoded and compared as an image.
    if (info.firmware == FirmwareKind::NanoVnaF)
        QCOMPARE(pixels,
                 encodeFrame(modelAt(*info.model).frame, before)); // the layouts are the model table's
    else
        QCOMPARE(bigEndianPixels(pixels, w, h), before);
    QCOMPARE(firmware.screen().image(), before);
}

void TestStandIn::compressedCapture_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QString>("version");
    QTest::newRow("NanoVNA-H 4, current firmware") << StandInFamily::NanoVnaH4 << "v1.2.46";
    QTest::newRow("NanoVNA-H 2.8 inch, first firmware with rle") << StandInFamily::NanoVnaH << "v1.2.40";
    QTest::newRow("build past 1.2.40") << StandInFamily::NanoVnaH4 << "v1.2.45-3-gabcdef0";
}

// Decodes a compressed capture by hand, moving at through the reply: echo, 10-byte header, 64-byte
// palette, one packed row per screen line, prompt. A wrong length anywhere shifts the rest and
// fails a later check.
void TestStandIn::compressedCapture() {
    QFETCH(StandInFamily, family);
    QFETCH(QString, version);
    FirmwareSetup setup = setupFor(family, version);
    setup.rowReadbackMs = 0.8;
    InstrumentFirmware firmware(setup);
    const QImage screen = firmware.screen().image();
    const int w = screen.width(), h = screen.height();
    const auto output = firmware.receive("capture rle\r");
    const QByteArray reply = joined(output);

    QVERIFY(reply.startsWith("capture rle\r\nBM"));
    // capture rle with its CR LF is 13 bytes, so the header starts there, the palette at 23 and
    // the first row at 87.
    qsizetype at = 13;
    QCOMPARE(u16(reply, at + 2), quint16(w));
    QCOMPARE(u16(reply, at + 4), quint16(h));
    QCOMPARE(int(reply[at + 6]), 8);
    QCOMPARE(int(reply[at + 7]), 1);
    // 64 is the palette size in bytes: 32 colours of two bytes each.
    QCOMPARE(u16(reply, at + 8), quint16(64));
    at += 10;
    QVector<QRgb> palette;
    for (int i = 0; i < 32; ++i, at += 2)
        palette << rgb565ToRgb(quint16((uchar(reply[at]) << 8) | uchar(reply[at + 1])));
    QImage decoded(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // Each row starts with its packed length in two bytes, so at moves on by 2 + n after the
        // row.
        const quint16 n = u16(reply, at);
        const auto row = unpackBits(reply.mid(at + 2, n));
        QVERIFY2(row && row->size() == w, qPrintable(QStringLiteral("row %1").arg(y)));
        for (int x = 0; x < w; ++x) {
            // The cast keeps an index of 128 or more from turning negative; the check keeps the
            // lookup inside the 32 colours.
            QVERIFY(uchar(row->at(x)) < 32);
            decoded.setPixel(x, y, palette[uchar(row->at(x))]);
        }
        at += 2 + n;
    }
    QCOMPARE(reply.mid(at), QByteArray("ch> "));
    QCOMPARE(decoded, screen);
    QVERIFY2(reply.size() * 5 < 2 * w * h, "an instrument's screen compresses well");

    // The echo goes at once; each row waits for its read-back.
    QCOMPARE(output.size(), size_t(1 + h));
    // The size check leaves no chunk for the palette or the prompt alone: a 320-row screen gives
    // 321 chunks. The delays are per chunk, 0.8 ms as set up above, not running totals.
    QCOMPARE(output.front().delayMs, 0.0);
    QCOMPARE(output.back().delayMs, 0.8);
}

void TestStandIn::captureArgumentOnOlderFirmware_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("1.2.29 build draws the argument") << "v1.2.29-25-g87427bf" << true;
    QTest::newRow("1.2.39 draws the argument") << "v1.2.39" << true;
    QTest::newRow("1.2.19 ignores it") << "v1.2.19" << false;
}

// These versions answer capture rle with a raw picture, so the reply has the raw length after the
// 13-byte echo. The picture sent must equal the screen afterwards; whether that differs from the
// screen before tells if the argument was drawn onto it.
void TestStandIn::captureArgumentOnOlderFirmware() {
    QFETCH(QString, version);
    QFETCH(bool, drawn);
    InstrumentFirmware firmware(setupFor(StandInFamily::NanoVnaH4, version));
    const QImage before = firmware.screen().image();
    const QByteArray reply = joined(firmware.receive("capture rle\r"));
    const int w = before.width(), h = before.height();
    QCOMPARE(reply.size(), 13 + 2 * w * h + 4);
    const QImage sent = bigEndianPixels(reply.mid(13, 2 * w * h), w, h);
    QCOMPARE(sent, firmware.screen().image());
    QCOMPARE(sent != before, drawn);
}

// maxPacked is the largest size allowed. A run costs two bytes and covers up to 128 equal indices,
// so 129 need two runs and 4 bytes, and 480 need 128 + 128 + 128 + 96, four runs and 8 bytes.
void TestStandIn::packBitsRow_data() {
    QTest::addColumn<QByteArray>("indices");
    QTest::addColumn<int>("maxPacked");
    QTest::newRow("one index") << QByteArray(1, 3) << 2;
    QTest::newRow("a pair repeats") << QByteArray(2, 5) << 2;
    QTest::newRow("128 equal in one code") << QByteArray(128, 7) << 2;
    QTest::newRow("129 equal need two") << QByteArray(129, 7) << 4;
    QTest::newRow("a 480-pixel flat row") << QByteArray(480, 0) << 8;
    QByteArray alternating;
    for (int i = 0; i < 300; ++i)
        alternating.append(char(i % 2 ? 1 : 2));
    // No two neighbours are equal, so literals of 128, 128 and 44 each add one length byte: 300 +
    // 3 = 303.
    QTest::newRow("300 alternating: literals of at most 128") << alternating << 303;
    QByteArray mixed = QByteArray(5, 1) + QByteArray("\x02\x03\x04") + QByteArray(3, 31) + QByteArray("\x05");
    // Five equal take 2 bytes, three literals 4, three equal 2 and the last one 2, which makes 10.
    QTest::newRow("runs and literals mixed") << mixed << 10;
}

void TestStandIn::packBitsRow() {
    QFETCH(QByteArray, indices);
    QFETCH(int, maxPacked);
    const QByteArray packed =
        StandInWire::packBitsRow(reinterpret_cast<const uchar*>(indices.constData()), int(indices.size()));
    QVERIFY2(packed.size() <= maxPacked, qPrintable(QString::number(packed.size())));
    QCOMPARE(unpackBits(packed), std::optional<QByteArray>(indices));
}

// Red follows x and green follows y, so all 3072 pixels differ in colour. The screen must bring
// them down to at most 32 before the picture can be packed with palette indices.
void TestStandIn::pictureWithManyColoursStillCompresses() {
    QImage gradient(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            gradient.setPixel(x, y, qRgb(x * 4, y * 5, (x + y) * 2));
    const InstrumentScreen screen(gradient);
    QCOMPARE(screen.palette().size(), 32);
    QSet<QRgb> used;
    for (int y = 0; y < gradient.height(); ++y)
        for (int x = 0; x < gradient.width(); ++x)
            used.insert(screen.image().pixel(x, y));
    QVERIFY(used.size() <= 32);
    const auto c = StandInWire::compressedCapture(screen.image(), screen.palette());
    QCOMPARE(int(c.rows.size()), gradient.height());
}

void TestStandIn::v2BinaryProtocol_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::newRow("NanoVNA V2") << StandInFamily::NanoVnaV2;
    QTest::newRow("LiteVNA") << StandInFamily::LiteVna;
}

// This protocol has no echo, prompt or lines. The replies are a single 2 for CR, nothing for the
// letters of info, and a whole picture for one three-byte request.
void TestStandIn::v2BinaryProtocol() {
    QFETCH(StandInFamily, family);
    InstrumentFirmware firmware(setupFor(family));
    const QImage screen = firmware.screen().image();
    const int w = screen.width(), h = screen.height();
    QCOMPARE(feed(firmware, "\r"), QByteArray("2"));
    QCOMPARE(feed(firmware, "info"), QByteArray());
    // Each of these bytes is recorded separately as two hex digits, and taking them here empties
    // the list for the check after the loop.
    QCOMPARE(firmware.takeCommands(), (QStringList{"0d", "69", "6e", "66", "6f"}));

    // The length is given because the request ends in a zero byte, where a plain C string would
    // stop.
    const QByteArray request("\x20\xEE\x00", 3);
    // Splits after 0, 1, 2 and 3 bytes, so the request must be recognised across two receive
    // calls, one of which may be empty.
    for (int split = 0; split <= request.size(); ++split) {
        QByteArray reply = joined(firmware.receive(request.left(split)));
        reply += joined(firmware.receive(request.mid(split)));
        QCOMPARE(reply.size(), 5 + 2 * w * h);
        QCOMPARE(u16(reply, 0), quint16(w));
        QCOMPARE(u16(reply, 2), quint16(h));
        QCOMPARE(int(reply[4]), 16);
        QCOMPARE(bigEndianPixels(reply.mid(5), w, h), screen);
    }
    QCOMPARE(firmware.takeCommands().first(), QStringLiteral("20 ee 00"));
    // Same first byte but a different second one: this request gets no reply.
    QCOMPARE(joined(firmware.receive(QByteArray("\x20\x01\x00", 3))), QByteArray());
}

QTEST_MAIN(TestStandIn)
#include "tst_standin.moc"
