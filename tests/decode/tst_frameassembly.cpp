/*
 * Checks the steps from an instrument's bytes to painted images: DecodeDump turns bytes into
 * colours, ReorderQuadrants puts a quadrant frame into screen order, and PaintDump draws the
 * colours on a screen image and an optional view. Reordering is tested alone with numbered pixels,
 * then through PaintDump with red areas and whole pictures. The images start out in a filler
 * colour, so a pixel that was wrongly painted or left out shows up. The last cases cover clipping
 * and the input that must be refused without touching the images.
 */
#include "decode/encode.h"
#include "decode/frame.h"
#include "decode/pixel.h"

#include <QTest>
#include <algorithm>
#include <functional>

using PixelRule = std::function<bool(int x, int y)>;
// Lets a test row carry the rule itself: QTest columns store their values through the meta-type
// system.
Q_DECLARE_METATYPE(PixelRule)

namespace {

// Marks pixels that were not painted. The top byte is FF because Format_RGB32 pixels are compared
// as opaque.
constexpr QRgb Filler = 0xFF204060;

QImage Filled(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Filler);
    return img;
}

// Decodes the picture's bytes exactly as the instrument would send them.
ColorArr DecodedFrame(DeviceModel model, const QImage& picture) {
    const QByteArray frame = EncodeFrame(model, picture);
    const TByteArr bytes(frame.begin(), frame.end());
    // The array needs its full size before DecodeDump runs, since the pixel count passed along is
    // taken from it.
    ColorArr colors(size_t(picture.width()) * size_t(picture.height()));
    DecodeDump(model, qint32(colors.size()), bytes, colors);
    return colors;
}

// The picture where it overlaps the image, the image's old filling elsewhere.
QImage Expected(const QImage& picture, int w, int h) {
    QImage img = Filled(w, h);
    for (int y = 0; y < std::min(h, picture.height()); ++y)
        for (int x = 0; x < std::min(w, picture.width()); ++x)
            img.setPixel(x, y, picture.pixel(x, y));
    return img;
}

} // namespace

class TestFrameAssembly : public QObject {
    Q_OBJECT
private slots:
    void reorderCornerTable_data();
    void reorderCornerTable();
    void reorderIsAPermutationWithinTheFrame();
    void quadrantLayouts_data();
    void quadrantLayouts();
    void roundTrip_data();
    void roundTrip();
    void nanoVnaH4LeavesTheViewAlone();
    void clipsToEachImage_data();
    void clipsToEachImage();
    void refusesShortFrameOrWrongImage();
};

void TestFrameAssembly::reorderCornerTable_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("row");
    // Screen pixels are dealt out in 2 x 2 blocks, one pixel to each quadrant of the frame buffer.
    // The source column is x / 2, plus 400 on odd y; the source row is y / 2, plus 240 on odd x.
    // So (799, 0) comes from column 399, row 0 + 240 = 240.
    QTest::newRow("top-left corner") << 0 << 0 << 0 << 0;
    QTest::newRow("right of it: lower half") << 1 << 0 << 0 << 240;
    QTest::newRow("below it: right half") << 0 << 1 << 400 << 0;
    QTest::newRow("diagonal: bottom-right quadrant") << 1 << 1 << 400 << 240;
    QTest::newRow("next block") << 2 << 0 << 1 << 0;
    QTest::newRow("top-right corner") << 799 << 0 << 399 << 240;
    QTest::newRow("bottom-left corner") << 0 << 479 << 400 << 239;
    QTest::newRow("bottom-right corner") << 799 << 479 << 799 << 479;
}

void TestFrameAssembly::reorderCornerTable() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, column);
    QFETCH(int, row);
    ColorArr fb(384000);
    // Each pixel holds its own index, so a value found after reordering names the place it came
    // from: 192000 at (1, 0) means row 240, column 0.
    for (size_t k = 0; k < fb.size(); ++k)
        fb[k] = Color(k);
    ColorArr reordered(ReorderedColorsSize, 0);
    ReorderQuadrants(800, 480, fb, reordered);
    QCOMPARE(reordered[size_t(y * 800 + x)], Color(row * 800 + column));
}

void TestFrameAssembly::reorderIsAPermutationWithinTheFrame() {
    ColorArr fb(384000);
    for (size_t k = 0; k < fb.size(); ++k)
        fb[k] = Color(k);
    // Larger than any index up to 383999, so a slot that was never written fails the range check
    // below, and a write past the frame shows in the tail.
    const Color untouched = 0xFFFFFFFF;
    ColorArr reordered(ReorderedColorsSize, untouched);
    ReorderQuadrants(800, 480, fb, reordered);
    std::vector<bool> seen(fb.size(), false);
    // 384000 values, all below 384000 and none seen twice, must take in every frame-buffer pixel
    // exactly once.
    for (size_t k = 0; k < fb.size(); ++k) {
        QVERIFY(reordered[k] < fb.size());
        QVERIFY2(!seen[reordered[k]], "a frame-buffer pixel is placed twice");
        seen[reordered[k]] = true;
    }
    QVERIFY(
        std::all_of(reordered.begin() + 384000, reordered.end(), [=](Color c) { return c == untouched; }));
}

void TestFrameAssembly::quadrantLayouts_data() {
    QTest::addColumn<QRect>("redPart");
    QTest::addColumn<PixelRule>("isRed");
    QTest::newRow("red top-left quadrant: even x and even y")
        << QRect(0, 0, 400, 240) << PixelRule([](int x, int y) { return x % 2 == 0 && y % 2 == 0; });
    // The left half holds columns below 400, which feed the even rows; by the same rule the top
    // half, rows below 240, feeds the even columns.
    QTest::newRow("red left half: even rows")
        << QRect(0, 0, 400, 480) << PixelRule([](int, int y) { return y % 2 == 0; });
    QTest::newRow("red top half: even columns")
        << QRect(0, 0, 800, 240) << PixelRule([](int x, int) { return x % 2 == 0; });
}

void TestFrameAssembly::quadrantLayouts() {
    QFETCH(QRect, redPart);
    QFETCH(PixelRule, isRed);
    const Color red = RgbColor(248, 0, 0);
    ColorArr fb(384000, clBlack);
    // QRect's bottom() and right() are the last row and column inside it, 239 and 399 for the
    // quadrant, hence <=.
    for (int row = redPart.top(); row <= redPart.bottom(); ++row)
        for (int col = redPart.left(); col <= redPart.right(); ++col)
            fb[size_t(row * 800 + col)] = red;
    ColorArr reordered(ReorderedColorsSize, 0);
    QImage screen = Filled(800, 480);
    QImage view = Filled(800, 480);
    PaintDump(1, 800, 480, fb, reordered, screen, &view);
    for (int y = 0; y < 480; ++y) {
        // Reading the stored 32-bit values directly brings the top byte into the comparison as
        // well as the colour.
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < 800; ++x)
            if (line[x] != ColorToRgb(isRed(x, y) ? red : clBlack))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(line[x], 8, 16)));
    }
    QCOMPARE(view, screen);
}

void TestFrameAssembly::roundTrip_data() {
    QTest::addColumn<int>("model");
    for (int model = 0; model < ModelCount; ++model)
        QTest::newRow(ModelAt(model).settingsName) << model;
}

void TestFrameAssembly::roundTrip() {
    QFETCH(int, model);
    const ModelInfo& m = ModelAt(model);
    // The number passed last differs from model to model.
    const QImage picture = BuiltInTestScreen(m.width, m.height, quint32(model + 7));
    const ColorArr colors = DecodedFrame(model, picture);
    ColorArr reordered(ReorderedColorsSize, 0);
    QImage screen = Filled(m.width, m.height);
    QImage view = Filled(m.width, m.height);
    PaintDump(model, m.width, m.height, colors, reordered, screen, &view);
    QCOMPARE(screen, picture);
    // A model without drawOnView is compared on the screen image alone; the next test checks that
    // its view stays as it was.
    if (m.drawOnView)
        QCOMPARE(view, picture);
}

void TestFrameAssembly::nanoVnaH4LeavesTheViewAlone() {
    const QImage picture = BuiltInTestScreen(480, 320);
    const ColorArr colors = DecodedFrame(2, picture);
    ColorArr reordered(ReorderedColorsSize, 0);
    QImage screen = Filled(480, 320);
    QImage view = Filled(480, 320);
    PaintDump(2, 480, 320, colors, reordered, screen, &view);
    QCOMPARE(screen, picture);
    QCOMPARE(view, Filled(480, 320));
}

void TestFrameAssembly::clipsToEachImage_data() {
    QTest::addColumn<QSize>("screenSize");
    QTest::addColumn<QSize>("viewSize");
    QTest::newRow("both larger than the frame") << QSize(800, 480) << QSize(800, 480);
    QTest::newRow("both smaller than the frame") << QSize(100, 50) << QSize(100, 50);
    // Screen and view must each be clipped to their own size. Were the screen's 201 columns used
    // for both, columns 201 to 319 of the view would keep the filler.
    QTest::newRow("view wider than the screen") << QSize(201, 240) << QSize(320, 240);
    QTest::newRow("view taller than the screen") << QSize(320, 100) << QSize(320, 300);
    QTest::newRow("view narrower than the screen") << QSize(320, 240) << QSize(43, 240);
    QTest::newRow("empty screen") << QSize(0, 0) << QSize(320, 240);
}

void TestFrameAssembly::clipsToEachImage() {
    QFETCH(QSize, screenSize);
    QFETCH(QSize, viewSize);
    const QImage picture = BuiltInTestScreen(320, 240);
    const ColorArr colors = DecodedFrame(4, picture);
    ColorArr reordered(ReorderedColorsSize, 0);
    // The empty case passes a null image, which has no pixels to compare; the view must still be
    // painted in full.
    QImage screen = screenSize.isEmpty() ? QImage() : Filled(screenSize.width(), screenSize.height());
    QImage view = Filled(viewSize.width(), viewSize.height());
    PaintDump(4, 320, 240, colors, reordered, screen, &view);
    if (!screenSize.isEmpty())
        QCOMPARE(screen, Expected(picture, screenSize.width(), screenSize.height()));
    QCOMPARE(view, Expected(picture, viewSize.width(), viewSize.height()));
}

void TestFrameAssembly::refusesShortFrameOrWrongImage() {
    // One colour short of the 76800 that 320 x 240 needs.
    ColorArr colors(320 * 240 - 1, clWhite);
    ColorArr reordered(ReorderedColorsSize, 0);
    QImage screen = Filled(320, 240);
    QVERIFY_THROWS_EXCEPTION(PanelError, PaintDump(4, 320, 240, colors, reordered, screen, nullptr));
    QCOMPARE(screen, Filled(320, 240));

    // The v2.2 frame is checked before it is reordered, not halfway through.
    colors.resize(384000 - 1, clWhite);
    QVERIFY_THROWS_EXCEPTION(PanelError, PaintDump(1, 800, 480, colors, reordered, screen, nullptr));
    QCOMPARE(screen, Filled(320, 240));
    // The colours are white, so even a partly done reorder would leave non-zero entries in this
    // table.
    QVERIFY(std::all_of(reordered.begin(), reordered.end(), [](Color c) { return c == 0; }));

    // With a full frame in place, the refusals below must come from the image format, the table
    // size or the width, not from a short frame.
    colors.resize(384000, clWhite);

    QImage indexed(320, 240, QImage::Format_Indexed8);
    QVERIFY_THROWS_EXCEPTION(PanelError, PaintDump(4, 320, 240, colors, reordered, indexed, nullptr));

    ColorArr tooSmallTable(1000, 0);
    QVERIFY_THROWS_EXCEPTION(PanelError, ReorderQuadrants(800, 480, colors, tooSmallTable));
    // -1 x 480 is -480 pixels, fewer than the buffer holds, so comparing lengths alone would not
    // catch it.
    QVERIFY_THROWS_EXCEPTION(PanelError, PaintDump(0, -1, 480, colors, reordered, screen, nullptr));
}

QTEST_MAIN(TestFrameAssembly)
#include "tst_frameassembly.moc"
