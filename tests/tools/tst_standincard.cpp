// SPDX-License-Identifier: GPL-3.0-or-later
// The stand-in's SD card on the wire, byte for byte as each firmware words it, and its files in
// the firmware's own formats, read here with readers of their own.
#include "sdcard.h"
#include "wirereader.h"

#include <QtTest>

// Checks the SD card commands of InstrumentFirmware and the files its card holds. A data table
// gives a setup, the bytes sent and the whole reply, echo and prompt included, and each row runs
// on a firmware of its own, so a delete in one row can't empty the card of another. Further tests
// read a file back through the shell and compare it with the card's own copy, then parse the first
// screenshot and the start of the trace for three families. Those checks go by position: the
// screenshot is file 0 and the trace is file 2.
Q_DECLARE_METATYPE(FirmwareSetup)

using namespace StandInTest;

namespace {
// Little-endian, built from two u16 halves with the low one first: bytes 7A 00 00 00 give 122. The
// high half is widened before the shift, so a value of 0x8000 or more can't overflow a signed int.
quint32 u32(const QByteArray& b, qsizetype at) {
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

FirmwareSetup withoutCard(StandInFamily family) {
    FirmwareSetup s = setupFor(family);
    s.noCard = true;
    return s;
}
} // namespace

class TestStandInCard : public QObject {
    Q_OBJECT
private slots:
    void shellWords_data() {
        QTest::addColumn<FirmwareSetup>("setup");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray p = "ch> ";
        const FirmwareSetup h4 = setupFor(StandInFamily::NanoVnaH4),
                            ultra = setupFor(StandInFamily::TinySaUltra);
        // The size in the listing comes from a second firmware with the same setup, so the row
        // holds only while equal setups build equal cards.
        QTest::newRow("NanoVNA-D list")
            << h4 << QByteArray("sd_list *.s1p\r")
            << "sd_list *.s1p\r\nVNA_250102_101544.s1p " +
                   QByteArray::number(InstrumentFirmware(h4).card()->files()[2].bytes.size()) + "\r\n" + p;
        QTest::newRow("list, two patterns")
            << h4 << QByteArray("sd_list a b\r") << "sd_list a b\r\nusage: sd_list {pattern}\r\n" + p;
        QTest::newRow("NanoVNA-D, missing file")
            << h4 << QByteArray("sd_read X.BMP\r") << "sd_read X.BMP\r\nerr: no file\r\n" + p;
        QTest::newRow("tinySA, missing file")
            << ultra << QByteArray("sd_read X.BMP\r") << "sd_read X.BMP\r\nerr: (4) no file\r\n" + p;
        QTest::newRow("NanoVNA-D, no card") << withoutCard(StandInFamily::NanoVnaH) << QByteArray("sd_list\r")
                                            << "sd_list\r\nerr: no card\r\n" + p;
        QTest::newRow("tinySA, no card")
            << withoutCard(StandInFamily::TinySaUltra) << QByteArray("sd_read a\r")
            << "sd_read a\r\nerr: (3) no card\r\n" + p;
        QTest::newRow("tinySA doubles the word of its usage")
            << ultra << QByteArray("sd_read\r") << "sd_read\r\nusage: usage: sd_read {filename}\r\n" + p;
        // The card holds this file as VNA_250102_101112.bmp, so the row shows both that the match
        // ignores case and that the reply repeats the name as typed.
        QTest::newRow("NanoVNA-D deletes one file, named as given")
            << h4 << QByteArray("sd_delete vna_250102_101112.BMP\r")
            << "sd_delete vna_250102_101112.BMP\r\ndelete: vna_250102_101112.BMP OK\r\n" + p;
        // The card holds two .bmp files, yet the reply is a single err line that repeats the
        // pattern.
        QTest::newRow("NanoVNA-D takes no wildcard in a delete")
            << h4 << QByteArray("sd_delete *.bmp\r") << "sd_delete *.bmp\r\ndelete: *.bmp err\r\n" + p;
        QTest::newRow("tinySA deletes every match")
            << ultra << QByteArray("sd_delete *.bmp\r")
            << "sd_delete *.bmp\r\ndelete: SA_250102_101112.bmp OK\r\ndelete: SA_250102_101530.bmp OK\r\n" +
                   p;
        // The reply is just echo and prompt, so a missing OK line is the one sign that no file was
        // deleted.
        QTest::newRow("tinySA says nothing of no match")
            << ultra << QByteArray("sd_delete x.bmp\r") << "sd_delete x.bmp\r\n" + p;
        QTest::newRow("the basic tinySA has no card commands")
            << setupFor(StandInFamily::TinySa) << QByteArray("sd_list\r") << "sd_list\r\nsd_list?\r\n" + p;
        QTest::newRow("nor the NanoVNA-F") << setupFor(StandInFamily::NanoVnaF31) << QByteArray("sd_read a\r")
                                           << "sd_read a\r\nsd_read?\r\n" + p;
    }
    void shellWords() {
        QFETCH(FirmwareSetup, setup);
        QFETCH(QByteArray, sent);
        QFETCH(QByteArray, answer);
        InstrumentFirmware firmware(setup);
        QCOMPARE(feed(firmware, sent), answer);
    }

    // The u32 length, then the file, then the prompt; names in any letter case.
    void readSendsTheLengthAndTheFile() {
        InstrumentFirmware firmware(setupFor(StandInFamily::NanoVnaH4));
        const SdCard::File& file = firmware.card()->files().front();
        const QByteArray reply = joined(firmware.receive("sd_read " + file.name.toLower().toLatin1() + "\r"));
        const QByteArray echo = "sd_read " + file.name.toLower().toLatin1() + "\r\n";
        QVERIFY(reply.startsWith(echo));
        // The length is four raw bytes right after the echo, not text, so the file starts at
        // echo.size() + 4.
        QCOMPARE(u32(reply, echo.size()), quint32(file.bytes.size()));
        QCOMPARE(reply.mid(echo.size() + 4, file.bytes.size()), file.bytes);
        // Taking the rest up to the end of the reply also proves that nothing but the prompt
        // follows the file, not even a line break.
        QCOMPARE(reply.mid(echo.size() + 4 + file.bytes.size()), QByteArray("ch> "));
    }

    void cardsOfEachFamily_data() {
        QTest::addColumn<StandInFamily>("family");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("bmpBytes");
        // The sizes are a 122-byte header plus two bytes a pixel: 122 + 2 * 480 * 320 = 307322,
        // and 122 + 2 * 320 * 240 = 153722 for the smaller screen.
        QTest::newRow("H4: long names, a TIFF too")
            << StandInFamily::NanoVnaH4
            << QStringList{"VNA_250102_101112.bmp", "VNA_250102_101530.bmp", "VNA_250102_101544.s1p",
                           "VNA_250102_101602.tif"}
            << 307322;
        QTest::newRow("2.8-inch: 8.3 names in upper case")
            << StandInFamily::NanoVnaH << QStringList{"5A225166.BMP", "5A2251EF.BMP", "5A2251F6.S1P"}
            << 153722;
        QTest::newRow("tinySA Ultra: a CSV trace")
            << StandInFamily::TinySaUltra
            << QStringList{"SA_250102_101112.bmp", "SA_250102_101530.bmp", "SA_250102_101544.csv"} << 307322;
    }
    void cardsOfEachFamily() {
        QFETCH(StandInFamily, family);
        QFETCH(QStringList, names);
        QFETCH(int, bmpBytes);
        const InstrumentFirmware firmware(setupFor(family));
        QStringList got;
        for (const SdCard::File& f : firmware.card()->files())
            got << f.name;
        QCOMPARE(got, names);
        const QImage screen = firmware.screen().image().convertToFormat(QImage::Format_RGB32);
        const QByteArray bmp = firmware.card()->files().front().bytes;
        QCOMPARE(bmp.size(), bmpBytes);
        // The header as the firmware writes it.
        QCOMPARE(bmp.left(2), QByteArray("BM"));
        QCOMPARE(u32(bmp, 2), quint32(bmpBytes));
        // The pixels start after the 14-byte file header and the 108-byte info header: 14 + 108 =
        // 122.
        QCOMPARE(u32(bmp, 10), 122u);
        QCOMPARE(u32(bmp, 14), 108u);
        QCOMPARE(u32(bmp, 18), quint32(screen.width()));
        // A positive height means that rows are stored from the bottom up, which the pixel check
        // below relies on.
        QCOMPARE(u32(bmp, 22), quint32(screen.height()));
        QCOMPARE(u16(bmp, 26), 1);
        QCOMPARE(u16(bmp, 28), 16);
        // Compression 3 means bit fields: a reader takes the channel layout from the masks at 54,
        // 58 and 62, here five bits of red, six of green and five of blue.
        QCOMPARE(u32(bmp, 30), 3u);
        QCOMPARE(u32(bmp, 38), 0x0EC4u);
        QCOMPARE(u32(bmp, 54), 0xF800u);
        QCOMPARE(u32(bmp, 58), 0x07E0u);
        QCOMPARE(u32(bmp, 62), 0x001Fu);
        // The colour space tag is a number stored low byte first, so the letters of sRGB read
        // backwards.
        QCOMPARE(bmp.mid(70, 4), QByteArray("BGRs"));
        // Bottom row first, RGB565 low byte first.
        const int w = screen.width(), h = screen.height();
        for (const QPoint p : {QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(w / 2, h / 3)}) {
            // On a 480 by 320 screen the top left pixel lies in the last stored row, at 122 + 2 *
            // (319 * 480 + 0) = 306362, and the bottom right one at 122 + 2 * 479 = 1080. BMP pads
            // rows to a multiple of four bytes, which an even width already meets, so a row takes
            // exactly 2 * w bytes.
            const qsizetype at = 122 + 2 * (qsizetype(h - 1 - p.y()) * w + p.x());
            QCOMPARE(u16(bmp, at), rgbToRgb565(screen.pixel(p)));
        }
        // The trace's first lines, as the firmware prints them.
        const QByteArray trace = firmware.card()->files()[2].bytes;
        if (family == StandInFamily::TinySaUltra)
            QVERIFY(trace.startsWith("100000.000,"));
        else
            QVERIFY2(trace.startsWith(
                         "!File created by NanoVNA\r\n# Hz S RI R 50\r\n50000  0.998999945 -0.000333000\r\n"),
                     trace.left(80));
    }
};

QTEST_MAIN(TestStandInCard)
#include "tst_standincard.moc"
