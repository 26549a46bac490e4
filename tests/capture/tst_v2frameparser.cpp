// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/v2frameparser.h"
#include "decode/encode.h"
#include "support/testscreens.h"

#include <QTest>

using Result = V2FrameParser::Result;

namespace {

// Builds V2 screen replies and checks that V2FrameParser takes the picture size from the header,
// survives any cut and refuses unusable headers. A reply is five header bytes (width and height
// low byte first, then bits per pixel) followed by the encoded pixels, with no prompt to mark the
// end. The parser must therefore work out from the header when the frame is complete. Each
// exchange begins with reset(), which also clears a finished or failed state.
QByteArray v2Header(int width, int height, int bpp = 16) {
    QByteArray h;
    h.append(char(width & 0xFF)).append(char(width >> 8));
    h.append(char(height & 0xFF)).append(char(height >> 8));
    return h.append(char(bpp));
}

QByteArray v2Reply(const QImage& screen) {
    return v2Header(screen.width(), screen.height()) +
           encodeFrame(FrameFormat{screen.width(), screen.height(), false, false, false}, screen);
}

} // namespace

class TestV2FrameParser : public QObject {
    Q_OBJECT
private slots:
    void frameAtEverySplit();
    void sizeComesFromTheHeader_data();
    void sizeComesFromTheHeader();
    void refusesBadHeaders_data();
    void refusesBadHeaders();
};

void TestV2FrameParser::frameAtEverySplit() {
    const QImage screen = builtInPaletteScreen(24, 10);
    const QByteArray reply = v2Reply(screen);
    V2FrameParser parser;
    // A 24 x 10 screen gives 5 + 24 * 10 * 2 = 485 bytes. Only the cut at 485 completes in the
    // first call; the empty second chunk must then leave the result and picture alone.
    for (qsizetype at = 0; at <= reply.size(); ++at) {
        parser.reset();
        QCOMPARE(parser.append(QByteArrayView(reply).first(at)),
                 at == reply.size() ? Result::Completed : Result::Waiting);
        QCOMPARE(parser.append(QByteArrayView(reply).sliced(at)), Result::Completed);
        QCOMPARE(parser.picture(), screen);
    }
    parser.reset();
    for (char byte : reply)
        parser.append(QByteArrayView(&byte, 1));
    QCOMPARE(parser.result(), Result::Completed);
    QCOMPARE(parser.picture(), screen);
    // No prompt follows; whatever comes later is not part of the frame.
    QCOMPARE(parser.append("ch> "), Result::Completed);
    QCOMPARE(parser.picture(), screen);
}

void TestV2FrameParser::sizeComesFromTheHeader_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("NanoVNA V2 320 x 240") << QSize(320, 240);
    QTest::newRow("LiteVNA 480 x 320") << QSize(480, 320);
    QTest::newRow("largest taken, 1024 x 1024") << QSize(1024, 1024);
}

void TestV2FrameParser::sizeComesFromTheHeader() {
    QFETCH(QSize, size);
    const QImage screen = builtInPaletteScreen(size.width(), size.height());
    V2FrameParser parser;
    parser.reset();
    const QByteArray reply = v2Reply(screen);
    // Seven bytes are the five of the header and one pixel, so the size is known and two pixel
    // bytes are counted while the picture is still incomplete.
    QCOMPARE(parser.append(reply.first(7)), Result::Waiting);
    QCOMPARE(parser.size(), size);
    QCOMPARE(parser.pixelBytesReceived(), 2);
    QCOMPARE(parser.append(reply.sliced(7)), Result::Completed);
    QCOMPARE(parser.picture(), screen);
}

void TestV2FrameParser::refusesBadHeaders_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("says");
    QTest::newRow("8 bits per pixel") << v2Header(320, 240, 8) << "8 bits per pixel";
    QTest::newRow("24 bits per pixel") << v2Header(320, 240, 24) << "24 bits per pixel";
    // One more than the largest accepted side. 1025 is sent as 01 04, so a parser that used only
    // the low byte would see a width of 1.
    QTest::newRow("too wide") << v2Header(1025, 240) << "1025 x 240";
    QTest::newRow("too tall") << v2Header(320, 4000) << "320 x 4000";
    QTest::newRow("no width") << v2Header(0, 240) << "0 x 240";
}

void TestV2FrameParser::refusesBadHeaders() {
    QFETCH(QByteArray, header);
    QFETCH(QString, says);
    const QByteArray reply = header + QByteArray(64, '\x55');
    V2FrameParser parser;
    // For cuts inside the header the second call must fail; for later cuts the failure has already
    // happened and must persist. The 64 filler bytes must not turn into a picture or replace the
    // message.
    for (qsizetype at = 0; at <= reply.size(); ++at) {
        parser.reset();
        parser.append(QByteArrayView(reply).first(at));
        QCOMPARE(parser.append(QByteArrayView(reply).sliced(at)), Result::Failed);
        QVERIFY2(parser.message().contains(says), qPrintable(parser.message()));
        QVERIFY(parser.picture().isNull());
    }
}

QTEST_MAIN(TestV2FrameParser)
#include "tst_v2frameparser.moc"
