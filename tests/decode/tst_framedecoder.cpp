// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/encode.h"
#include "decode/framedecoder.h"
#include "decode/rgb565.h"
#include "decode/types.h"
#include "support/testscreens.h"

#include <QRandomGenerator>
#include <QTest>
#include <functional>

using PixelRule = std::function<bool(int x, int y)>;
// Checks decodeFrame() from several sides: single words with known colours, a hand-filled quadrant
// buffer, round trips through encodeFrame(), and random bytes compared with frameWordAt() pixel by
// pixel. The tests take byte order and layout from the model table by index, and sized() changes
// only the dimensions, so small frames run the same paths as real ones. Registering PixelRule as a
// metatype lets a test table carry a rule as a column. Frames of the wrong length must be refused
// without touching the output image.
Q_DECLARE_METATYPE(PixelRule)

namespace {

// A frame of the model's byte order and layout, but of any size.
FrameFormat sized(int model, int width, int height) {
    FrameFormat f = modelAt(model).frame;
    f.width = width;
    f.height = height;
    return f;
}

QImage decoded(const FrameFormat& f, const QByteArray& bytes) {
    QImage out;
    decodeFrame(f, bytes.constData(), bytes.size(), out);
    return out;
}

} // namespace

class TestFrameDecoder : public QObject {
    Q_OBJECT
private slots:
    void wordByteOrder_data();
    void wordByteOrder();
    void quadrantLayouts_data();
    void quadrantLayouts();
    void roundTripEveryModel_data();
    void roundTripEveryModel();
    void oddSizesAgreeWithThePixelRule_data();
    void oddSizesAgreeWithThePixelRule();
    void refusesAFrameOfTheWrongSize();
};

void TestFrameDecoder::wordByteOrder_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("F v3.1 00 F8 is red") << 0 << 0x00 << 0xF8 << qRgb(248, 0, 0);
    QTest::newRow("H 4 F8 00 is red") << 2 << 0xF8 << 0x00 << qRgb(248, 0, 0);
    // High byte first gives the word 0x00F8: red 0, green 7 * 4 = 28, blue 24 * 8 = 192.
    QTest::newRow("H 4 00 F8 is blue with some green") << 2 << 0x00 << 0xF8 << qRgb(0, 28, 192);
    QTest::newRow("F v2.2 00 F8 is blue") << 1 << 0x00 << 0xF8 << qRgb(0, 0, 248);
    QTest::newRow("F v2.2 1F 00 is red") << 1 << 0x1F << 0x00 << qRgb(248, 0, 0);
    QTest::newRow("tinySA 00 1F is blue") << 4 << 0x00 << 0x1F << qRgb(0, 0, 248);
    QTest::newRow("F v3.1 E0 07 is green") << 0 << 0xE0 << 0x07 << qRgb(0, 252, 0);
    QTest::newRow("H 2.8 07 E0 is green") << 3 << 0x07 << 0xE0 << qRgb(0, 252, 0);
    // 0x1234 splits into red 2, green 17 and blue 20, which scale by 8, 4 and 8 to 16, 68 and 160.
    // The F v2.2 row below has the same word with red and blue exchanged.
    QTest::newRow("F v3.1 34 12 is word 0x1234") << 0 << 0x34 << 0x12 << qRgb(16, 68, 160);
    QTest::newRow("H 4 34 12 is word 0x3412") << 2 << 0x34 << 0x12 << qRgb(48, 128, 144);
    QTest::newRow("F v2.2 34 12 exchanges red and blue") << 1 << 0x34 << 0x12 << qRgb(160, 68, 16);
}

void TestFrameDecoder::wordByteOrder() {
    QFETCH(int, model);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QRgb, expected);
    // 18 columns: the eight-pixel path and the tail both see the word.
    const FrameFormat f = sized(model, 18, 2);
    QByteArray bytes;
    // All pixels hold the same word, so the quadrant layout of model 1 cannot affect this test;
    // only byte order and colour order can.
    for (int i = 0; i < 18 * 2; ++i)
        bytes.append(char(first)).append(char(second));
    const QImage out = decoded(f, bytes);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 18; ++x)
            QCOMPARE(out.pixel(x, y), expected);
}

void TestFrameDecoder::quadrantLayouts_data() {
    QTest::addColumn<QRect>("redPart");
    QTest::addColumn<PixelRule>("isRed");
    QTest::newRow("red top-left quadrant: even x and even y")
        << QRect(0, 0, 400, 240) << PixelRule([](int x, int y) { return x % 2 == 0 && y % 2 == 0; });
    // The left half of the buffer holds the even rows and the top half the even columns: the
    // horizontal half selects y's parity and the vertical half x's. The two half-screen cases
    // would catch an exchange of these, which the top-left case alone cannot.
    QTest::newRow("red left half: even rows")
        << QRect(0, 0, 400, 480) << PixelRule([](int, int y) { return y % 2 == 0; });
    QTest::newRow("red top half: even columns")
        << QRect(0, 0, 800, 240) << PixelRule([](int x, int) { return x % 2 == 0; });
}

void TestFrameDecoder::quadrantLayouts() {
    QFETCH(QRect, redPart);
    QFETCH(PixelRule, isRed);
    // The v2.2 frame buffer as it sits in the instrument: low byte first, red in the low bits.
    QByteArray fb(800 * 480 * 2, '\0');
    // QRect's bottom() and right() are inclusive, 239 and 399 for the quadrant, hence <= in both
    // loops.
    for (int row = redPart.top(); row <= redPart.bottom(); ++row)
        for (int col = redPart.left(); col <= redPart.right(); ++col)
            fb[2 * (row * 800 + col)] = char(0x1F);
    const QImage out = decoded(modelAt(1).frame, fb);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 800; ++x)
            if (out.pixel(x, y) != (isRed(x, y) ? qRgb(248, 0, 0) : qRgb(0, 0, 0)))
                QFAIL(qPrintable(
                    QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(out.pixel(x, y), 8, 16)));
}

void TestFrameDecoder::roundTripEveryModel_data() {
    QTest::addColumn<int>("model");
    for (int model = 0; model < modelCount(); ++model)
        QTest::newRow(modelAt(model).settingsName) << model;
}

void TestFrameDecoder::roundTripEveryModel() {
    QFETCH(int, model);
    const ModelInfo& m = modelAt(model);
    const QImage picture = builtInTestScreen(m.width(), m.height(), quint32(model + 7));
    // A picture of another size is replaced, not drawn into.
    QImage out(10, 10, QImage::Format_RGB32);
    const QByteArray bytes = encodeFrame(m.frame, picture);
    decodeFrame(m.frame, bytes.constData(), bytes.size(), out);
    // Exact equality needs test pictures whose colours survive 16-bit pixels. A misplacement
    // shared by encoder and decoder would cancel out here; the hand-written words and quadrants
    // above are what pin the layout.
    QCOMPARE(out, picture);
}

void TestFrameDecoder::oddSizesAgreeWithThePixelRule_data() {
    QTest::addColumn<int>("model");
    QTest::addColumn<QSize>("size");
    for (int model : {0, 1, 2}) {
        // Widths lie around the eight-pixel step: 1 and 7 are tail only, 17 and 33 leave one pixel
        // over, and 40 leaves none. Odd sizes also give model 1 halves of unequal length.
        for (QSize s : {QSize(1, 2), QSize(7, 3), QSize(17, 4), QSize(33, 6), QSize(40, 2)})
            QTest::addRow("%s %dx%d", modelAt(model).settingsName, s.width(), s.height()) << model << s;
    }
}

void TestFrameDecoder::oddSizesAgreeWithThePixelRule() {
    QFETCH(int, model);
    QFETCH(QSize, size);
    const FrameFormat f = sized(model, size.width(), size.height());
    // Seeding from the size repeats the same bytes on each run: 17 x 4 gives 17 * 31 + 4 = 531.
    QRandomGenerator rng(quint32(size.width() * 31 + size.height()));
    QByteArray bytes(f.pixelBytes(), '\0');
    for (char& b : bytes)
        b = char(rng.generate());
    const QImage out = decoded(f, bytes);
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x) {
            // frameWordAt() settles position and byte order but leaves red and blue as stored, so
            // the exchange is done here. Green stays in place under 0x07E0, and 0x001F becomes
            // 0xF800.
            quint16 w = frameWordAt(f, bytes.constData(), x, y);
            if (f.redBlueSwapped)
                w = quint16((w & 0x07E0) | (w >> 11) | ((w & 0x1F) << 11));
            QCOMPARE(out.pixel(x, y), rgb565ToRgb(w));
        }
}

void TestFrameDecoder::refusesAFrameOfTheWrongSize() {
    const FrameFormat f = modelAt(4).frame;
    QImage out(5, 5, QImage::Format_RGB32);
    out.fill(Qt::green);
    // The copy shares its pixels with out until one of them is written; a write to out detaches
    // it, so this one stays green for the final comparison.
    const QImage before = out;
    const QByteArray shortFrame(f.pixelBytes() - 1, '\0');
    QVERIFY_THROWS_EXCEPTION(PanelError, decodeFrame(f, shortFrame.constData(), shortFrame.size(), out));
    const QByteArray longFrame(f.pixelBytes() + 1, '\0');
    QVERIFY_THROWS_EXCEPTION(PanelError, decodeFrame(f, longFrame.constData(), longFrame.size(), out));
    // A negative width with a null pointer must be refused on the dimensions, before any data is
    // read.
    QVERIFY_THROWS_EXCEPTION(PanelError, decodeFrame(sized(4, -1, 240), nullptr, 0, out));
    QCOMPARE(out, before);
}

QTEST_MAIN(TestFrameDecoder)
#include "tst_framedecoder.moc"
