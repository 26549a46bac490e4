/*
 * Checks that two bytes of a screen dump become the right colour for each model, which decides
 * both the byte order and whether red and blue change places. A table of hand-worked pixels pins
 * down the single-pixel DecodePixel, and DecodeDump is then held to DecodePixel for every possible
 * byte pair. The remaining tests cover the edges: how far DecodeDump reads and writes, arrays that
 * are too short, and model numbers outside the table.
 */
#include "decode/pixel.h"

#include <QTest>
#include <algorithm>

class TestPixelDecode : public QObject {
    Q_OBJECT
private slots:
    void decodePixel_data();
    void decodePixel();
    void decodeDumpMatchesDecodePixelForEveryWord_data();
    void decodeDumpMatchesDecodePixelForEveryWord();
    void decodeDumpKeepsToItsRange();
    void decodeDumpRejectsShortArrays_data();
    void decodeDumpRejectsShortArrays();
    void unknownModelIsRefused();
};

void TestPixelDecode::decodePixel_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<int>("red");
    QTest::addColumn<int>("green");
    QTest::addColumn<int>("blue");

    QTest::newRow("F v3.1 00 F8 is red") << 0 << 0x00 << 0xF8 << 248 << 0 << 0;
    QTest::newRow("H 4 F8 00 is red") << 2 << 0xF8 << 0x00 << 248 << 0 << 0;
    // The word is 0x00F8 with the first byte high. Its fields of 5, 6 and 5 bits are 0, 7 and 24,
    // and shifting them up to 8 bits gives 0, 28 and 192.
    QTest::newRow("H 4 00 F8 is blue with some green") << 2 << 0x00 << 0xF8 << 0 << 28 << 192;
    QTest::newRow("F v2.2 00 F8 is blue") << 1 << 0x00 << 0xF8 << 0 << 0 << 248;
    QTest::newRow("F v2.2 1F 00 is red") << 1 << 0x1F << 0x00 << 248 << 0 << 0;
    QTest::newRow("tinySA 00 1F is blue") << 4 << 0x00 << 0x1F << 0 << 0 << 248;
    QTest::newRow("F v3.1 E0 07 is green") << 0 << 0xE0 << 0x07 << 0 << 252 << 0;
    QTest::newRow("H 2.8 07 E0 is green") << 3 << 0x07 << 0xE0 << 0 << 252 << 0;
    QTest::newRow("F v3.1 34 12 is word 0x1234") << 0 << 0x34 << 0x12 << 16 << 68 << 160;
    QTest::newRow("H 4 34 12 is word 0x3412") << 2 << 0x34 << 0x12 << 48 << 128 << 144;
    QTest::newRow("F v2.2 34 12 exchanges red and blue") << 1 << 0x34 << 0x12 << 160 << 68 << 16;
    // Both words read the same in either byte order and with red and blue exchanged, so one pair
    // of rows serves all models. White stops at 248, 252, 248 because the low bits freed by the
    // shift stay zero.
    for (int model = 0; model < ModelCount; ++model) {
        const char* name = ModelAt(model).settingsName;
        QTest::addRow("%s FF FF is white", name) << model << 0xFF << 0xFF << 248 << 252 << 248;
        QTest::addRow("%s 00 00 is black", name) << model << 0x00 << 0x00 << 0 << 0 << 0;
    }
}

void TestPixelDecode::decodePixel() {
    QFETCH(int, model);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(int, red);
    QFETCH(int, green);
    QFETCH(int, blue);
    const Color c = DecodePixel(model, quint8(first), quint8(second));
    QCOMPARE(c, RgbColor(red, green, blue));
    QCOMPARE(c & 0xFF000000u, 0u);
}

void TestPixelDecode::decodeDumpMatchesDecodePixelForEveryWord_data() {
    QTest::addColumn<int>("model");
    for (int model = 0; model < ModelCount; ++model)
        QTest::newRow(ModelAt(model).settingsName) << model;
}

// The dump decoder has its own loop per byte order and channel order; every byte pair must
// come out as the single-pixel rule says, at its own index.
void TestPixelDecode::decodeDumpMatchesDecodePixelForEveryWord() {
    QFETCH(int, model);
    const int count = 65536 + 5; // the last five go through the tail of the vector loop
    TByteArr bytes(2 * size_t(count));
    // The high byte of k comes first, so k = 0x1234 stores 12 34, and from 65536 on the pairs
    // start again at 00 00.
    for (int k = 0; k < count; ++k) {
        bytes[2 * k] = quint8(k >> 8);
        bytes[2 * k + 1] = quint8(k);
    }
    // Decoded colours have a zero top byte, so an entry the decoder skips cannot pass for a right
    // one.
    ColorArr colors(size_t(count), 0xDEADBEEF);
    DecodeDump(model, count, bytes, colors);
    for (int k = 0; k < count; ++k)
        if (colors[size_t(k)] != DecodePixel(model, bytes[2 * k], bytes[2 * k + 1]))
            QFAIL(qPrintable(QStringLiteral("pixel %1 decodes to %2").arg(k).arg(colors[size_t(k)], 8, 16)));
}

void TestPixelDecode::decodeDumpKeepsToItsRange() {
    // A tinySA dump inside arrays sized as "Open RAW" leaves them: the last pixel uses the last
    // two of its 153600 bytes, nothing past PixelCount is written.
    const qint32 pixelCount = 76800;
    TByteArr bytes(768008, 0);
    bytes[2 * pixelCount - 2] = 0x00;
    bytes[2 * pixelCount - 1] = 0x1F;
    // White bytes right behind the range: decoding one pixel too many would change colors[76800].
    bytes[2 * pixelCount] = 0xFF;
    bytes[2 * pixelCount + 1] = 0xFF;
    ColorArr colors(768000, 0x00123456);
    DecodeDump(4, pixelCount, bytes, colors);
    QCOMPARE(colors[pixelCount - 1], RgbColor(0, 0, 248));
    QCOMPARE(colors[0], clBlack);
    QCOMPARE(colors[pixelCount], Color(0x00123456));
    QCOMPARE(colors.back(), Color(0x00123456));
    QCOMPARE(colors.size(), size_t(768000));
    QCOMPARE(bytes.size(), size_t(768008));
}

void TestPixelDecode::decodeDumpRejectsShortArrays_data() {
    QTest::addColumn<int>("byteCount");
    QTest::addColumn<int>("colorCount");
    // Minus binds tighter than the stream operator, so this row holds 199 bytes.
    QTest::newRow("one byte short") << 2 * 100 - 1 << 100;
    QTest::newRow("no bytes") << 0 << 100;
    QTest::newRow("one colour entry short") << 2 * 100 << 99;
}

void TestPixelDecode::decodeDumpRejectsShortArrays() {
    QFETCH(int, byteCount);
    QFETCH(int, colorCount);
    const TByteArr bytes(size_t(byteCount), 0xFF);
    ColorArr colors(size_t(colorCount), 0x00ABCDEF);
    QVERIFY_THROWS_EXCEPTION(PanelError, DecodeDump(0, 100, bytes, colors));
    // The sizes are checked before the first write, so a refused dump leaves no partly decoded
    // picture. Any decoded pixel would have shown up here as white, from the FF bytes.
    QVERIFY(std::all_of(colors.begin(), colors.end(), [](Color c) { return c == 0x00ABCDEF; }));
}

void TestPixelDecode::unknownModelIsRefused() {
    QVERIFY_THROWS_EXCEPTION(PanelError, DecodePixel(5, 0, 0));
    // The arrays are long enough for the one pixel, so only the model number can cause the
    // exception.
    TByteArr bytes(2, 0);
    ColorArr colors(1, 0);
    QVERIFY_THROWS_EXCEPTION(PanelError, DecodeDump(-1, 1, bytes, colors));
}

QTEST_GUILESS_MAIN(TestPixelDecode)
#include "tst_pixeldecode.moc"
