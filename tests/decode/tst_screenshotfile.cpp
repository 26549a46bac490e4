// SPDX-License-Identifier: GPL-3.0-or-later
// The SD card's screenshots decoded: the firmware's BMP through Qt, its TIFF (and NanoVNA-X's
// variant of it) through our own reader, and what either does with damaged bytes.
#include "decode/screenshotfile.h"
#include "decode/types.h"
#include "instrumentscreen.h"
#include "sdcard.h"
#include "support/testscreens.h"

#include <QTest>
#include <QtEndian>

// Encodes generated screens as BMP and TIFF bytes, decodes them with ScreenshotFile::decode() and
// compares the result with the screen as savedAs565() gives it. Each _data() function fills the
// rows that the test of the same name fetches one at a time. The first pair covers good files,
// which must decode without a message. The second passes bytes that hold no whole picture, most of
// them a damaged copy of a good file, and there decode() must give both a null image and a reason.
class TestScreenshotFile : public QObject {
    Q_OBJECT
private slots:
    void firmwareFilesShowTheScreen_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("screen");
        // Three screens in three encodings each give nine rows.
        for (const auto& [name, w, h, spectrum] :
             {std::tuple{"H4", 480, 320, false}, std::tuple{"2.8-inch", 320, 240, false},
              std::tuple{"tinySA Ultra", 480, 320, true}}) {
            const QImage screen = InstrumentScreen(w, h, spectrum, 3).image();
            const QByteArray tiff = StandInFiles::screenshotTiff(screen);
            QTest::addRow("%s BMP", name) << StandInFiles::screenshotBmp(screen) << savedAs565(screen);
            QTest::addRow("%s TIFF", name) << tiff << savedAs565(screen);
            QTest::addRow("%s, NanoVNA-X TIFF", name)
                << StandInFiles::nanoVnaXTiff(screen) << savedAs565(screen);
        }
    }
    void firmwareFilesShowTheScreen() {
        QFETCH(QByteArray, file);
        QFETCH(QImage, screen);
        QString why;
        const QImage image = ScreenshotFile::decode(file, &why);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // Images of different formats do not compare equal, hence the conversion before the
        // comparison.
        QCOMPARE(image.convertToFormat(QImage::Format_RGB32), screen);
    }

    void damagedFilesAreRefused_data() {
        QTest::addColumn<QByteArray>("file");
        const QImage screen = InstrumentScreen(320, 240, false, 1).image();
        const QByteArray tiff = StandInFiles::screenshotTiff(screen);
        const QByteArray bmp = StandInFiles::screenshotBmp(screen);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a Touchstone file") << QByteArray("!File created by NanoVNA\r\n# Hz S RI R 50\r\n");
        QTest::newRow("TIFF cut in its pixels") << tiff.left(tiff.size() / 2);
        // The entries start at byte 10 and take 12 bytes each, so 40 bytes end inside the third
        // one.
        QTest::newRow("TIFF cut in its header") << tiff.left(40);
        QByteArray huge = tiff;
        // An entry's value is 8 bytes into it, so this overwrites the first entry's value, at byte
        // 18.
        qToLittleEndian<quint16>(60000, huge.data() + 10 + 8);
        QTest::newRow("TIFF of an absurd width") << huge;
        QByteArray gray = tiff;
        // The seventh entry's value: 10 + 12 * 6 + 8 = byte 90.
        qToLittleEndian<quint16>(1, gray.data() + 10 + 12 * 6 + 8);
        QTest::newRow("TIFF with one sample a pixel") << gray;
        QTest::newRow("BMP cut in its header") << bmp.left(30);
        QByteArray lying = bmp;
        // A BMP's width is 4 bytes into the info header that follows the 14-byte file header: byte
        // 18.
        qToLittleEndian<qint32>(1 << 20, lying.data() + 18);
        QTest::newRow("BMP whose header claims a million columns") << lying;
    }
    void damagedFilesAreRefused() {
        QFETCH(QByteArray, file);
        QString why;
        QVERIFY(ScreenshotFile::decode(file, &why).isNull());
        QVERIFY(!why.isEmpty());
    }
};

QTEST_MAIN(TestScreenshotFile)
#include "tst_screenshotfile.moc"
