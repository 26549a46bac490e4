// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/encode.h"
#include "decode/types.h"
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

// The rows reach a family by different routes: a command-line name, a model number written as
// text, or a settings name. Upper case in the first row shows that case does not matter.
void TestStandIn::familyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<StandInFamily>("family");
    QTest::newRow("command-line name, any case") << "TINYSA-ULTRA" << StandInFamily::TinySaUltra;
    QTest::newRow("model number") << "2" << StandInFamily::NanoVnaH4;
    QTest::newRow("settings name") << "Tavro" << StandInFamily::NanoVnaH;
    QTest::newRow("F layout by settings name") << "F v2.2" << StandInFamily::NanoVnaF22;
    QTest::newRow("V2 has no model yet") << "V2" << StandInFamily::NanoVnaV2;
    QTest::newRow("a settings name plays the firmware made for it") << "H 4" << StandInFamily::NanoVnaH4;
    QTest::newRow("NanoVNA-X by its own name") << "x-h4" << StandInFamily::NanoVnaXH4;
    QTest::newRow("SV6301A by settings name") << "SV6301A" << StandInFamily::Sv6301a;
    QTest::newRow("tinyPFA by model number") << "10" << StandInFamily::TinyPfa;
}

void TestStandIn::familyNames() {
    QFETCH(QString, name);
    QFETCH(StandInFamily, family);
    // Comparing optionals makes an unknown name fail as a plain mismatch, with nothing
    // dereferenced.
    QCOMPARE(findStandInFamily(name), std::optional<StandInFamily>(family));
    QVERIFY(!findStandInFamily(QStringLiteral("H5")));
    // The model count itself is refused as a number, which pins the upper end of the accepted
    // range.
    QVERIFY(!findStandInFamily(QString::number(modelCount())));
}

// Rows on both sides of a limit pin it: compression starts between 1.2.37 and 1.2.38, and drawing
// the argument between 1.2.16 and 1.2.17. Live screen support is looser, as it may begin anywhere
// after 1.0.45 and up to 1.2.16. When adding a limit, add its two neighbours.
void TestStandIn::firmwareVersion_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("compressed");
    QTest::addColumn<bool>("drawsArgument");
    QTest::addColumn<bool>("live");
    QTest::newRow("current release") << "1.2.46" << true << true << false << true;
    QTest::newRow("first number with rle") << "1.2.38" << true << true << false << true;
    QTest::newRow("last number drawing the argument") << "1.2.37" << true << false << true << true;
    QTest::newRow("old release") << "1.2.29" << true << false << true << true;
    QTest::newRow("first number drawing the argument") << "1.2.17" << true << false << true << true;
    QTest::newRow("before the argument was drawn") << "1.2.16" << true << false << false << true;
    QTest::newRow("no live screen yet") << "1.0.45" << true << false << false << false;
    // What no NanoVNA-D build prints: its number is written into the source.
    QTest::newRow("a v in front") << "v1.2.46" << false << false << false << false;
    QTest::newRow("git describe") << "1.2.29-25-g87427bf" << false << false << false << false;
    QTest::newRow("tinySA text is no NanoVNA-D version")
        << "tinySA_v1.4-240-gf5d5bed" << false << false << false << false;
    QTest::newRow("trailing text") << "1.2.46x" << false << false << false << false;
}

void TestStandIn::firmwareVersion() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(bool, compressed);
    QFETCH(bool, drawsArgument);
    QFETCH(bool, live);
    // A text that is not a valid version must also answer false to the three capability questions,
    // as the rows with valid set to false expect.
    const FirmwareRelease v(text);
    QCOMPARE(v.isValid(), valid);
    QCOMPARE(v.sendsCompressedCapture(), compressed);
    QCOMPARE(v.drawsCaptureArgument(), drawsArgument);
    QCOMPARE(v.hasLiveScreen(), live);
    // A NanoVNA-D stand-in will not print what its firmware never does.
    if (!valid)
        QVERIFY_THROWS_EXCEPTION(PanelError, InstrumentFirmware(setupFor(StandInFamily::NanoVnaH4, text)));
}

// An answer is the echo of the line, CR LF, the reply if there is one, and the prompt. An empty
// version leaves the choice to setupFor(), which is why those rows expect 1.2.46 or 0.9.102.
void TestStandIn::shellExchange_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray p = "ch> ";
    // There is no text to echo here, so the answer is the line end and the prompt.
    QTest::newRow("empty line is the prompt alone")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("\r") << "\r\n" + p;
    QTest::newRow("NanoVNA-D version is a plain number")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("version\r") << "version\r\n1.2.46\r\n" + p;
    QTest::newRow("old NanoVNA-D") << StandInFamily::NanoVnaH << "1.2.29" << QByteArray("version\r")
                                   << "version\r\n1.2.29\r\n" + p;
    QTest::newRow("tinySA version, one line")
        << StandInFamily::TinySa << "" << QByteArray("version\r") << "version\r\ntinySA_v1.4-240-gf5d5bed\r\n" + p;
    QTest::newRow("tinySA Ultra version and hardware line")
        << StandInFamily::TinySaUltra << "" << QByteArray("version\r")
        << "version\r\ntinySA4_v1.4-240-gf5d5bed\r\nHW Version:V0.5.4 max2871\r\n" + p;
    QTest::newRow("NanoVNA-D knows pause") << StandInFamily::NanoVnaH4 << "" << QByteArray("pause\r")
                                           << "pause\r\n" + p;
    QTest::newRow("tinySA knows resume") << StandInFamily::TinySa << "" << QByteArray("resume\r")
                                         << "resume\r\n" + p;
    // The refusal repeats the command word alone, followed by a question mark; the arguments
    // appear in the echo only.
    QTest::newRow("unknown command named without its arguments")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("frobnicate 1 2\r")
        << "frobnicate 1 2\r\nfrobnicate?\r\n" + p;
    QTest::newRow("NanoVNA-F has no version")
        << StandInFamily::NanoVnaF31 << "" << QByteArray("version\r") << "version\r\nversion?\r\n" + p;
    QTest::newRow("NanoVNA-F has no live screen")
        << StandInFamily::NanoVnaF22 << "" << QByteArray("refresh on\r") << "refresh on\r\nrefresh?\r\n" + p;
    QTest::newRow("old NanoVNA-D has no live screen")
        << StandInFamily::NanoVnaH4 << "1.0.45" << QByteArray("refresh on\r")
        << "refresh on\r\nrefresh?\r\n" + p;
    QTest::newRow("refresh on answers the prompt")
        << StandInFamily::TinySa << "" << QByteArray("refresh on\r") << "refresh on\r\n" + p;
    // NanoVNA-D and tinySA end a line at CR only and drop other control bytes unechoed.
    QTest::newRow("NanoVNA-D: LF after CR is dropped")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("version\r\n") << "version\r\n1.2.46\r\n" + p;
    // The line is still open after the LF, so the echo is the whole answer: no line end, no reply
    // and no prompt.
    QTest::newRow("NanoVNA-D: LF alone ends no line")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("version\n") << QByteArray("version");
    // The LF, 0x01, TAB and second LF vanish from both the echo and the command, leaving "version"
    // for the CR to end.
    QTest::newRow("tinySA: LF and other control bytes dropped")
        << StandInFamily::TinySa << "" << QByteArray("\nver\x01si\ton\n\r")
        << "version\r\ntinySA_v1.4-240-gf5d5bed\r\n" + p;
    // Of the 50 characters sent, 47 are echoed and kept. The refusal repeats the same 47, so echo
    // and line buffer share one limit.
    QTest::newRow("tinySA: characters past 47 dropped")
        << StandInFamily::TinySa << "" << QByteArray(50, 'x') + "\r"
        << QByteArray(47, 'x') + "\r\n" + QByteArray(47, 'x') + "?\r\n" + p;
    QTest::newRow("NanoVNA-F: LF alone ends a line")
        << StandInFamily::NanoVnaF31 << "" << QByteArray("version\n") << "version\r\nversion?\r\n" + p;
    // NanoVNA-X: CR or LF ends a line, the LF of CR LF is none of its own; no "refresh" on F072.
    QTest::newRow("NanoVNA-X: LF alone ends a line")
        << StandInFamily::NanoVnaXH4 << "" << QByteArray("version\n") << "version\r\n0.9.102\r\n" + p;
    // If the LF counted as a line end of its own, a second empty line would add another CR LF and
    // prompt to this answer.
    QTest::newRow("NanoVNA-X: CR LF is one line end")
        << StandInFamily::NanoVnaXH << "0.9.90" << QByteArray("version\r\n") << "version\r\n0.9.90\r\n" + p;
    QTest::newRow("NanoVNA-X H4 has the live screen")
        << StandInFamily::NanoVnaXH4 << "" << QByteArray("refresh on\r") << "refresh on\r\n" + p;
    QTest::newRow("NanoVNA-X on the 2.8-inch board has none")
        << StandInFamily::NanoVnaXH << "" << QByteArray("refresh on\r") << "refresh on\r\nrefresh?\r\n" + p;
    QTest::newRow("nor touch") << StandInFamily::NanoVnaXH << "" << QByteArray("touch 10 10\r")
                               << "touch 10 10\r\ntouch?\r\n" + p;
    QTest::newRow("SV4401A has no version command")
        << StandInFamily::Sv4401a << "" << QByteArray("version\r") << "version\r\nversion?\r\n" + p;
    // Its firmware's own texts are not known: nothing is made up.
    QTest::newRow("tinyPFA refuses info")
        << StandInFamily::TinyPfa << "" << QByteArray("info\r") << "info\r\ninfo?\r\n" + p;
    // Both 0x08 and 0x7F erase. An erasure is echoed as backspace, space, backspace, which wipes
    // the character on a terminal, and the command that remains is "version".
    QTest::newRow("backspace takes back a character")
        << StandInFamily::NanoVnaH4 << "" << QByteArray("versionx\bx\x7f\r")
        << "versionx\b \bx\b \b\r\n1.2.46\r\n" + p;
}

void TestStandIn::shellExchange() {
    QFETCH(StandInFamily, family);
    QFETCH(QString, version);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, answer);
    // The same input goes to two new instances, once through feed() and once whole in a single
    // receive(). The answer must be the same, so it may not depend on how the bytes are cut up.
    InstrumentFirmware bytewise(setupFor(family, version));
    QCOMPARE(feed(bytewise, sent), answer);
    InstrumentFirmware whole(setupFor(family, version));
    QCOMPARE(joined(whole.receive(sent)), answer);
}

void TestStandIn::echoLeavesAsEachCharacterArrives() {
    InstrumentFirmware firmware(setupFor(StandInFamily::TinySa));
    // One command is spread over three calls. The echo comes back from the call that brought the
    // characters, and the reply follows from the call that brings the CR.
    QCOMPARE(joined(firmware.receive("ver")), QByteArray("ver"));
    QCOMPARE(joined(firmware.receive("s")), QByteArray("s"));
    // A line that has not ended is not yet a command, so the list is still empty here.
    QVERIFY(firmware.takeCommands().isEmpty());
    QCOMPARE(joined(firmware.receive("ion\r")),
             QByteArray("ion\r\ntinySA_v1.4-240-gf5d5bed\r\nch> "));
    QCOMPARE(firmware.takeCommands(), QStringList{QStringLiteral("version")});

    // With stalePrompt set, a leftover prompt arrives ahead of the echo. A reader that took the
    // first prompt as the end of the reply would stop too early.
    FirmwareSetup stale = setupFor(StandInFamily::NanoVnaH4);
    stale.stalePrompt = true;
    InstrumentFirmware leftover(stale);
    QCOMPARE(joined(leftover.receive("version\r")), QByteArray("ch> version\r\n1.2.46\r\nch> "));
}

// An empty versionLine is an expectation too: infoText() then requires that no line starts with
// "Board:" or "Version:".
void TestStandIn::infoText_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QString>("firstLine");
    QTest::addColumn<QString>("versionLine"); // empty: no such line
    QTest::newRow("NanoVNA-H 4") << StandInFamily::NanoVnaH4 << "Board: NanoVNA-H 4"
                                 << "Version: 1.2.46 [p:401, IF:12k, ADC:384k, Lcd:480x320]";
    QTest::newRow("NanoVNA-H 2.8 inch") << StandInFamily::NanoVnaH << "Board: NanoVNA"
                                        << "Version: 1.2.46 [p:101, IF:12k, ADC:192k, Lcd:320x240]";
    QTest::newRow("tinySA") << StandInFamily::TinySa << "tinySA v0.3ZS304"
                            << "Version: tinySA_v1.4-240-gf5d5bed";
    QTest::newRow("tinySA Ultra") << StandInFamily::TinySaUltra << "tinySA ULTRA+ ZS407"
                                  << "Version: tinySA4_v1.4-240-gf5d5bed";
    QTest::newRow("NanoVNA-F v3.1") << StandInFamily::NanoVnaF31 << "NanoVNA-F V3"
                                    << "";
    QTest::newRow("NanoVNA-F v2.2") << StandInFamily::NanoVnaF22 << "NanoVNA-F"
                                    << "";
    QTest::newRow("NanoVNA-X H4") << StandInFamily::NanoVnaXH4 << "Board: NanoVNA-H 4"
                                  << "Version: 0.9.102 [p:401, IF:12k, ADC:384k, Lcd:480x320]";
    QTest::newRow("NanoVNA-X 2.8 inch") << StandInFamily::NanoVnaXH << "Board: NanoVNA"
                                        << "Version: 0.9.102 [p:101, IF:12k, ADC:192k, Lcd:320x240]";
    QTest::newRow("NanoVNA-F V3") << StandInFamily::NanoVnaFV3 << "NanoVNA-F_V3"
                                  << "";
    QTest::newRow("SV4401A") << StandInFamily::Sv4401a << "SV4401A"
                             << "";
    QTest::newRow("SV6301A") << StandInFamily::Sv6301a << "SV6301A"
                             << "";
    QTest::newRow("JNCRadio VNA 3G") << StandInFamily::JncVna3g << "JNCRadio_VNA_3G"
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
    // Both ends are six bytes long: "info" with CR LF in front, and CR LF with the prompt behind.
    // The text between them is split into lines.
    const QStringList lines =
        QString::fromLatin1(reply.mid(6, reply.size() - 6 - 6)).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), firstLine);
    if (versionLine.isEmpty()) {
        for (const QString& line : lines)
            QVERIFY2(!line.startsWith(QLatin1String("Board:")) && !line.startsWith(QLatin1String("Version:")),
                     qPrintable(line));
    } else {
        QVERIFY(lines.contains(versionLine));
    }
    // NanoVNA-X prints four lines, its maintainer's second.
    if (standInFamilyInfo(family).firmware == FirmwareKind::NanoVnaX) {
        // The count is checked first because QCOMPARE leaves the test on a mismatch, so lines[1]
        // is read only when it exists.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[1], QStringLiteral("NanoVNA-X maintainer: @momentics <momentics@gmail.com>"));
    }

    FirmwareSetup without = setupFor(family);
    // Without info lines the NanoVNA-F firmware treats "info" as an unknown command and names it
    // back with a question mark. The other kinds are constructed here, but their answer is not
    // checked.
    without.infoLines = QStringList();
    InstrumentFirmware silent(without);
    if (standInFamilyInfo(family).firmware == FirmwareKind::NanoVnaF)
        QCOMPARE(feed(silent, "info\r"), QByteArray("info\r\ninfo?\r\nch> "));
}

// Rows that send "capture rle" belong to versions that take no notice of the argument: the echo
// shows it, but plain pixels follow. The version texts sit next to those in
// compressedCapture_data(), such as 0.9.91 here and 0.9.90 there.
void TestStandIn::rawCapture_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("NanoVNA-H 4") << StandInFamily::NanoVnaH4 << "" << QByteArray("capture");
    QTest::newRow("NanoVNA-H 2.8 inch") << StandInFamily::NanoVnaH << "" << QByteArray("capture");
    QTest::newRow("tinySA ignores an argument") << StandInFamily::TinySa << "" << QByteArray("capture rle");
    QTest::newRow("tinySA Ultra") << StandInFamily::TinySaUltra << "" << QByteArray("capture");
    QTest::newRow("NanoVNA-D before 1.2.17 ignores an argument")
        << StandInFamily::NanoVnaH4 << "1.2.16" << QByteArray("capture rle");
    QTest::newRow("NanoVNA-F v3.1 low byte first")
        << StandInFamily::NanoVnaF31 << "" << QByteArray("capture");
    QTest::newRow("NanoVNA-F v2.2 quadrants") << StandInFamily::NanoVnaF22 << "" << QByteArray("capture rle");
    QTest::newRow("NanoVNA-X from 0.9.91 ignores an argument")
        << StandInFamily::NanoVnaXH4 << "0.9.91" << QByteArray("capture rle");
    QTest::newRow("tinySA Ultra 1.4-240 ignores an argument")
        << StandInFamily::TinySaUltra << "tinySA4_v1.4-240-gf5d5bed" << QByteArray("capture rle");
    QTest::newRow("tinyPFA ignores an argument") << StandInFamily::TinyPfa << "" << QByteArray("capture rle");
    QTest::newRow("NanoVNA-F V3 low byte first") << StandInFamily::NanoVnaFV3 << "" << QByteArray("capture");
    QTest::newRow("SV4401A, 1024 x 600 low byte first")
        << StandInFamily::Sv4401a << "" << QByteArray("capture");
    QTest::newRow("SV6301A") << StandInFamily::Sv6301a << "" << QByteArray("capture");
    QTest::newRow("JNCRadio VNA 3G") << StandInFamily::JncVna3g << "" << QByteArray("capture");
}

void TestStandIn::rawCapture() {
    QFETCH(StandInFamily, family);
    QFETCH(QString, version);
    QFETCH(QByteArray, command);
    InstrumentFirmware firmware(setupFor(family, version));
    // The picture is taken before the command, so the last check can show that the capture did not
    // alter the screen.
    const QImage before = firmware.screen().image();
    const QByteArray reply = joined(firmware.receive(command + "\r"));
    const int w = before.width(), h = before.height();
    // The sum is the echo with CR LF, two bytes per pixel and the four-byte prompt. For "capture"
    // at 480 x 320 that is 7 + 2 + 307200 + 4 = 307213.
    QCOMPARE(reply.size(), command.size() + 2 + 2 * w * h + 4);
    QVERIFY(reply.startsWith(command + "\r\n"));
    QVERIFY(reply.endsWith("ch> "));
    const QByteArray pixels = reply.mid(command.size() + 2, 2 * w * h);
    const StandInFamilyInfo& info = standInFamilyInfo(family);
    // This kind has more than one pixel layout, so the expected bytes are encoded from the model
    // table's frame. That needs info.model to be set. The other kinds send the high byte first and
    // are decoded back into a picture instead.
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
    QTest::newRow("NanoVNA-H 4, current firmware") << StandInFamily::NanoVnaH4 << "1.2.46";
    QTest::newRow("NanoVNA-H 2.8 inch, first firmware with rle") << StandInFamily::NanoVnaH << "1.2.38";
    QTest::newRow("newest build") << StandInFamily::NanoVnaH4 << "1.2.52";
    QTest::newRow("NanoVNA-X 0.9.90, the last with rle") << StandInFamily::NanoVnaXH4 << "0.9.90";
    QTest::newRow("NanoVNA-X 0.9.1, 2.8 inch") << StandInFamily::NanoVnaXH << "0.9.1";
    QTest::newRow("tinySA Ultra 1.4-252") << StandInFamily::TinySaUltra << "tinySA4_v1.4-252-g2b4aa51";
}

void TestStandIn::compressedCapture() {
    QFETCH(StandInFamily, family);
    QFETCH(QString, version);
    FirmwareSetup setup = setupFor(family, version);
    // A delay other than zero lets the checks at the end tell the waiting rows from the echo.
    setup.rowReadbackMs = 0.8;
    InstrumentFirmware firmware(setup);
    const QImage screen = firmware.screen().image();
    const int w = screen.width(), h = screen.height();
    // The blocks are kept as well as joined, because their number and delays are checked after the
    // bytes.
    const auto output = firmware.receive("capture rle\r");
    const QByteArray reply = joined(output);

    QVERIFY(reply.startsWith("capture rle\r\nBM"));
    // "capture rle" and CR LF take 13 bytes, so at points to the "BM" that opens the header. From
    // here on it moves past whatever has been read.
    qsizetype at = 13;
    QCOMPARE(u16(reply, at + 2), quint16(w));
    QCOMPARE(u16(reply, at + 4), quint16(h));
    QCOMPARE(int(reply[at + 6]), 8);
    QCOMPARE(int(reply[at + 7]), 1);
    // These are the bytes of the palette that follows: 32 entries of two bytes.
    QCOMPARE(u16(reply, at + 8), quint16(64));
    at += 10;
    QVector<QRgb> palette;
    // The loop advances the entry number and the read position together, and builds the colour
    // words high byte first.
    for (int i = 0; i < 32; ++i, at += 2)
        palette << rgb565ToRgb(quint16((uchar(reply[at]) << 8) | uchar(reply[at + 1])));
    QImage decoded(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // A row is a two-byte length followed by that many packed bytes. The length is needed to
        // find the next row, since packed rows differ in size.
        const quint16 n = u16(reply, at);
        const auto row = unpackBits(reply.mid(at + 2, n));
        // A row that cannot be unpacked, or that gives another number of indices than the width,
        // stops the test here, before its pixels are read.
        QVERIFY2(row && row->size() == w, qPrintable(QStringLiteral("row %1").arg(y)));
        for (int x = 0; x < w; ++x) {
            // The index is checked before it is used to look up one of the 32 palette entries.
            QVERIFY(uchar(row->at(x)) < 32);
            decoded.setPixel(x, y, palette[uchar(row->at(x))]);
        }
        at += 2 + n;
    }
    // After h rows nothing but the prompt may be left, which also proves that the row lengths add
    // up.
    QCOMPARE(reply.mid(at), QByteArray("ch> "));
    QCOMPARE(decoded, screen);
    // The whole reply must be under a fifth of the raw pixel size. At 480 x 320 that means fewer
    // than 61440 bytes.
    QVERIFY2(reply.size() * 5 < 2 * w * h, "an instrument's screen compresses well");

    // The echo goes at once; each row waits for its read-back.
    QCOMPARE(output.size(), size_t(1 + h));
    QCOMPARE(output.front().delayMs, 0.0);
    QCOMPARE(output.back().delayMs, 0.8);
}

void TestStandIn::captureArgumentOnOlderFirmware_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("1.2.29 draws the argument") << "1.2.29" << true;
    QTest::newRow("1.2.37 draws the argument") << "1.2.37" << true;
    QTest::newRow("1.2.16 ignores it") << "1.2.16" << false;
}

void TestStandIn::captureArgumentOnOlderFirmware() {
    QFETCH(QString, version);
    QFETCH(bool, drawn);
    InstrumentFirmware firmware(setupFor(StandInFamily::NanoVnaH4, version));
    const QImage before = firmware.screen().image();
    const QByteArray reply = joined(firmware.receive("capture rle\r"));
    const int w = before.width(), h = before.height();
    QCOMPARE(reply.size(), 13 + 2 * w * h + 4);
    // The echo takes the first 13 bytes, as in compressedCapture(), but raw pixels follow it with
    // no header.
    const QImage sent = bigEndianPixels(reply.mid(13, 2 * w * h), w, h);
    // The pixels must match the screen as it is after the command. Where the firmware draws the
    // argument, it therefore does so before it reads the pixels, and the next check tells whether
    // the picture changed.
    QCOMPARE(sent, firmware.screen().image());
    QCOMPARE(sent != before, drawn);
}

// maxPacked is the largest size allowed. A run costs two bytes, a code and the value; a stretch of
// literals costs one code byte and its values.
void TestStandIn::packBitsRow_data() {
    QTest::addColumn<QByteArray>("indices");
    QTest::addColumn<int>("maxPacked");
    QTest::newRow("one index") << QByteArray(1, 3) << 2;
    QTest::newRow("a pair repeats") << QByteArray(2, 5) << 2;
    QTest::newRow("128 equal in one code") << QByteArray(128, 7) << 2;
    // A code covers 128 indices at most, so the 129th starts a new one: 2 + 2 = 4 bytes.
    QTest::newRow("129 equal need two") << QByteArray(129, 7) << 4;
    // 480 splits into runs of 128, 128, 128 and 96, which makes four pairs or 8 bytes.
    QTest::newRow("a 480-pixel flat row") << QByteArray(480, 0) << 8;
    QByteArray alternating;
    for (int i = 0; i < 300; ++i)
        alternating.append(char(i % 2 ? 1 : 2));
    // There is nothing to run together, so the row becomes literals of 128, 128 and 44 with three
    // code bytes: 300 + 3 = 303.
    QTest::newRow("300 alternating: literals of at most 128") << alternating << 303;
    // Five ones take 2 bytes, the three literals 4, the run of three 2 and the last index 2, which
    // adds up to 10.
    QByteArray mixed = QByteArray(5, 1) + QByteArray("\x02\x03\x04") + QByteArray(3, 31) + QByteArray("\x05");
    QTest::newRow("runs and literals mixed") << mixed << 10;
}

void TestStandIn::packBitsRow() {
    QFETCH(QByteArray, indices);
    QFETCH(int, maxPacked);
    const QByteArray packed =
        StandInWire::packBitsRow(reinterpret_cast<const uchar*>(indices.constData()), int(indices.size()));
    // The size is only bounded from above, so the packer may choose its own codes. The unpacked
    // row must match exactly.
    QVERIFY2(packed.size() <= maxPacked, qPrintable(QString::number(packed.size())));
    QCOMPARE(unpackBits(packed), std::optional<QByteArray>(indices));
}

// Red follows x and green follows y, so the 64 x 48 pixels have 3072 different colours, far more
// than a palette holds. The factors keep the channels at 252, 235 and 220 at most, within a byte.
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
    // The picture itself must have been reduced, not just the palette, or the indices could not
    // reproduce it.
    QVERIFY(used.size() <= 32);
    const auto c = StandInWire::compressedCapture(screen.image(), screen.palette());
    QCOMPARE(int(c.rows.size()), gradient.height());
}

void TestStandIn::v2BinaryProtocol_data() {
    QTest::addColumn<StandInFamily>("family");
    QTest::newRow("NanoVNA V2") << StandInFamily::NanoVnaV2;
    QTest::newRow("LiteVNA") << StandInFamily::LiteVna;
}

void TestStandIn::v2BinaryProtocol() {
    QFETCH(StandInFamily, family);
    InstrumentFirmware firmware(setupFor(family));
    const QImage screen = firmware.screen().image();
    const int w = screen.width(), h = screen.height();
    // In this protocol CR is a one-byte command with the answer "2"; there is no echo and no
    // prompt.
    QCOMPARE(feed(firmware, "\r"), QByteArray("2"));
    // Text is no command: an unknown opcode takes two argument bytes and does nothing.
    QCOMPARE(feed(firmware, "info\r\n"), QByteArray());
    // The six bytes of "info" with CR LF are consumed as two groups of three. The CR inside the
    // second group is an argument, so it does not bring another "2".
    QCOMPARE(firmware.takeCommands(), (QStringList{"0d", "69 6e 66", "6f 0d 0a"}));

    // Register reads as a client's auto-detection makes them: device variant, firmware version.
    const bool lite = family == StandInFamily::LiteVna;
    // The low digit of the opcode selects the width of a read: 0x10 returns one byte, 0x11 two,
    // 0x12 four and 0x13 eight. The second byte is the register address.
    QCOMPARE(joined(firmware.receive(QByteArray("\x10\xF0", 2))), QByteArray("\x02"));
    QCOMPARE(joined(firmware.receive(QByteArray("\x11\xF3", 2))),
             lite ? QByteArray("\x02\x02") : QByteArray("\x01\x03"));
    QCOMPARE(joined(firmware.receive(QByteArray("\x12\xF0", 2))).size(), 4);
    QCOMPARE(joined(firmware.receive(QByteArray("\x13\xD0", 2))).size(), 8);
    // A write that does not start at 0xEE sends nothing back, and reads back as written.
    QCOMPARE(joined(firmware.receive(QByteArray("\x21\x40\x34\x12", 4))), QByteArray());
    QCOMPARE(joined(firmware.receive(QByteArray("\x11\x40", 2))), QByteArray("\x34\x12"));
    // Emptying the list drops the register commands above, so that first() below sees the first
    // screen request.
    firmware.takeCommands();

    // Any write to 0xEE sends the screen, whatever its value or width.
    const QByteArrayList requests{QByteArray("\x20\xEE\x00", 3), QByteArray("\x20\xEE\x01", 3),
                                  QByteArray("\x21\xEE\x00\x00", 4)};
    for (const QByteArray& request : requests) {
        // The request is cut at every position, including before the first and after the last
        // byte. The firmware has to hold an incomplete command between calls and answer once,
        // wherever the cut falls.
        for (int split = 0; split <= request.size(); ++split) {
            QByteArray reply = joined(firmware.receive(request.left(split)));
            reply += joined(firmware.receive(request.mid(split)));
            // The reply is a five-byte header, with width, height and the byte 16, and then two
            // bytes per pixel. No prompt follows.
            QCOMPARE(reply.size(), 5 + 2 * w * h);
            QCOMPARE(u16(reply, 0), quint16(w));
            QCOMPARE(u16(reply, 2), quint16(h));
            QCOMPARE(int(reply[4]), 16);
            QCOMPARE(bigEndianPixels(reply.mid(5), w, h), screen);
        }
    }
    QCOMPARE(firmware.takeCommands().first(), QStringLiteral("20 ee 00"));
    // The same one-byte write to another register stays silent, so it is the address 0xEE that
    // sends the screen. The length is given because the zero byte would otherwise end the literal
    // early.
    QCOMPARE(joined(firmware.receive(QByteArray("\x20\x01\x00", 3))), QByteArray());
}

// The .moc file is included after this because the Q_OBJECT class is defined in a source file and
// not in a header.
QTEST_MAIN(TestStandIn)
#include "tst_standin.moc"
