// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/compressedframe.h"
#include "decode/encode.h"
#include "decode/framedecoder.h"
#include "decode/rgb565.h"
#include "decode/types.h"
#include "support/compressedencoder.h"
#include "support/testscreens.h"

#include <QTest>

using Result = CompressedFrameParser::Result;

namespace {

// Checks the compressed screen reply against the raw one: a screen goes through
// encodeCompressedFrame() and CompressedFrameParser, and the picture must equal what encodeFrame()
// and decodeFrame() give. A reply is an eight-byte header, a palette with its byte count, one
// length-prefixed row after another, and this prompt, without which the frame is not complete.
// Hand-built replies cover malformed data, and others that only resemble a header must come back
// untouched as raw bytes. The parser is reused throughout, so reset() precedes each reply.
const QByteArray prompt = QByteArrayLiteral("ch> ");

// The picture the raw capture of the same screen gives.
QImage rawDecoded(const QImage& screen) {
    const FrameFormat f{screen.width(), screen.height(), false, false, false};
    const QByteArray bytes = encodeFrame(f, screen);
    QImage out;
    decodeFrame(f, bytes.constData(), bytes.size(), out);
    return out;
}

// Runs of more than 128, literals of more than 128, single pixels and pairs in one screen.
QImage stripedScreen(int width, int height) {
    QImage img(width, height, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(0, 0, 0), qRgb(248, 252, 248), qRgb(248, 0, 0), qRgb(0, 0, 248)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Row 0 has two runs of half the width, 150 pixels each at width 300. In row 1, x * 7
            // moves the colour index by 3 modulo 4, giving 1, 0, 3, 2, so neighbours always
            // differ. In row 2 the divisor is 1 + 2 % 5 = 3, giving runs of three; in row 5 it is
            // 1, giving single pixels.
            int c = 0;
            if (y % 3 == 1)
                c = (x * 7 + y) % 4; // no repeats: literals only
            else if (y % 3 == 2)
                c = (x / (1 + y % 5)) % 4; // short runs
            else
                c = x < width / 2 ? 0 : 2;
            img.setPixel(x, y, colours[c]);
        }
    return img;
}

// Taking int lets callers write 0xFF in the list; a braced list of char would reject it as
// narrowing where char is signed.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Low byte first: 900 is 0x0384 and becomes 84 03. Bits above the sixteenth are dropped, so 65535
// is the largest value that survives.
QByteArray le16(int v) {
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

// Eight bytes in all: the two letters, width, height, bits per pixel and compression. The defaults
// are the combination the parser accepts; changing either makes the reply count as raw pixels.
QByteArray header(int width, int height, int bpp = 8, int compression = 1) {
    return "BM" + le16(width) + le16(height) + char(bpp) + char(compression);
}

// Two entries: black and white.
QByteArray twoColourPalette() {
    return le16(4) + bytes({0x00, 0x00, 0xFF, 0xFF});
}

// The first call's result is dropped because the right value depends on the cut; the second call
// must report the final one even when its chunk is empty or the parser had already finished.
Result feedSplit(CompressedFrameParser& parser, const QByteArray& bytes, qsizetype at) {
    parser.append(QByteArrayView(bytes).first(at));
    return parser.append(QByteArrayView(bytes).sliced(at));
}

} // namespace

class TestCompressedFrame : public QObject {
    Q_OBJECT
private slots:
    void sameAsRawCapture_data();
    void sameAsRawCapture();
    void everySplitGivesTheSamePicture();
    void malformedRepliesFail_data();
    void malformedRepliesFail();
    void replyThatStopsShortFails();
    void rawPixelsAreHandedBack_data();
    void rawPixelsAreHandedBack();
    void encoderRefusesColoursOutsideThePalette();
};

void TestCompressedFrame::sameAsRawCapture_data() {
    QTest::addColumn<QImage>("screen");
    QTest::newRow("H 4 instrument screen") << builtInPaletteScreen(480, 320);
    QTest::newRow("2.8-inch instrument screen") << builtInPaletteScreen(320, 240);
    QTest::newRow("long runs, long literals, pairs") << stripedScreen(300, 9);
    QTest::newRow("one pixel") << stripedScreen(1, 1);
    // Row 1 of this screen has no repeated neighbours, so its 129 pixels cannot fit one literal of
    // 128 and the coder has to start a second.
    QTest::newRow("129 wide: one pixel past the longest literal") << stripedScreen(129, 3);
}

void TestCompressedFrame::sameAsRawCapture() {
    QFETCH(QImage, screen);
    // The prompt is part of the reply: the rows alone leave the parser waiting.
    const QByteArray reply = encodeCompressedFrame(screen, paletteOfScreen(screen)) + prompt;
    CompressedFrameParser parser;
    parser.reset(screen.size());
    QCOMPARE(parser.append(reply), Result::Completed);
    QCOMPARE(parser.picture(), rawDecoded(screen));
    QCOMPARE(parser.rowsDecoded(), screen.height());
}

void TestCompressedFrame::everySplitGivesTheSamePicture() {
    const QImage screen = stripedScreen(140, 6);
    const QImage expected = rawDecoded(screen);
    // A 32-entry palette as the firmware sends it, most of it unused.
    QVector<quint16> palette = paletteOfScreen(screen);
    while (palette.size() < compressedPaletteEntries)
        palette.append(quint16(0x1234 + palette.size()));
    const QByteArray reply = encodeCompressedFrame(screen, palette) + prompt;
    // Byte 8 is the first after the header, the low byte of the palette length: 32 entries of two
    // bytes make 64.
    QCOMPARE(quint8(reply[8]), quint8(64));
    CompressedFrameParser parser;
    for (qsizetype at = 0; at <= reply.size(); ++at) {
        parser.reset(screen.size());
        QCOMPARE(feedSplit(parser, reply, at), Result::Completed);
        QCOMPARE(parser.picture(), expected);
    }
    // With no expected size given, the header alone decides the picture's size.
    parser.reset();
    for (char byte : reply)
        parser.append(QByteArrayView(&byte, 1));
    QCOMPARE(parser.result(), Result::Completed);
    QCOMPARE(parser.picture(), expected);
    // Bytes after the prompt change nothing.
    QCOMPARE(parser.append("garbage"), Result::Completed);
    QCOMPARE(parser.picture(), expected);
}

void TestCompressedFrame::malformedRepliesFail_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("says");
    // In the rows below, a count byte from 0x00 up introduces a literal of count + 1 indices, and
    // one from 0xFF down introduces a run of 257 - count copies of the next index. So FF 01 is two
    // pixels of colour 1 and a correct row here, FE 01 is three and too long, and 00 01 is a
    // single pixel and too short.
    const QByteArray ok2x2 = header(2, 2) + twoColourPalette();
    const QSize s2(2, 2);
    QTest::newRow("short row") << ok2x2 + le16(2) + bytes({0x00, 0x01}) + le16(2) + bytes({0xFF, 0x01}) +
                                      prompt
                               << s2 << "row 0 decodes to 1 of its 2 pixels";
    QTest::newRow("long row") << ok2x2 + le16(2) + bytes({0xFE, 0x01}) + le16(2) + bytes({0xFF, 0x01}) +
                                     prompt
                              << s2 << "row 0 decodes to more than 2 pixels";
    QTest::newRow("long literal") << ok2x2 + le16(4) + bytes({0x02, 0x00, 0x01, 0x00}) + prompt << s2
                                  << "more than 2 pixels";
    QTest::newRow("index beyond the palette")
        << ok2x2 + le16(2) + bytes({0xFF, 0x02}) + prompt << s2 << "colour 2 of a 2-colour palette";
    QTest::newRow("literal index beyond the palette")
        << ok2x2 + le16(3) + bytes({0x01, 0x00, 0x07}) + prompt << s2 << "colour 7";
    // Count 0x01 promises two indices but the row holds one. The parser must stop at the row's end
    // and not take the next row's length byte as the missing index.
    QTest::newRow("literal runs past the row's bytes")
        << ok2x2 + le16(2) + bytes({0x01, 0x00}) + le16(2) + bytes({0xFF, 0x01}) + prompt << s2
        << "ends inside a literal";
    QTest::newRow("run without its byte")
        << ok2x2 + le16(1) + bytes({0xFF}) + prompt << s2 << "ends inside a run";
    QTest::newRow("empty row") << ok2x2 + le16(0) + prompt << s2 << "row 0 is empty";
    // The length alone must be refused, before any row data: two pixels never need 900 bytes.
    QTest::newRow("row longer than any coding") << ok2x2 + le16(900) << s2 << "claims 900 bytes";
    // Read as a row length, the "ch" of the prompt would be 0x6863, or 26723. The message must
    // name the early prompt rather than an oversized row.
    QTest::newRow("prompt in place of a row")
        << ok2x2 + le16(2) + bytes({0xFF, 0x01}) + prompt << s2 << "prompt came after row 1 of 2";
    // This differs from the prompt only in its fourth byte, so matching the first three is not
    // enough to complete the frame.
    QTest::newRow("text after the last row")
        << ok2x2 + le16(2) + bytes({0xFF, 0x01}) + le16(2) + bytes({0xFF, 0x00}) + "ch>?" << s2
        << "after the last row";
    // The header is the whole reply: a size mismatch must fail at once, without waiting for a
    // palette.
    QTest::newRow("header disagrees with the model")
        << header(480, 320) << QSize(320, 240) << "480 x 320 screen; the model's is 320 x 240";
    QTest::newRow("zero width") << header(0, 2) << QSize() << "0 x 2 screen";
    QTest::newRow("absurd size") << header(60000, 60000) << QSize() << "60000 x 60000 screen";
    // Entries take two bytes, so an odd length cannot be a palette. The next row's 1024 bytes
    // would be 512 entries, far more than the 32 a palette may hold.
    QTest::newRow("odd palette size") << header(2, 2) + le16(3) << s2 << "palette of 3 bytes";
    QTest::newRow("huge palette") << header(2, 2) + le16(1024) << s2 << "palette of 1024 bytes";
}

void TestCompressedFrame::malformedRepliesFail() {
    QFETCH(QByteArray, reply);
    QFETCH(QSize, expected);
    QFETCH(QString, says);
    CompressedFrameParser parser;
    for (qsizetype at = 0; at <= reply.size(); ++at) {
        parser.reset(expected);
        QCOMPARE(feedSplit(parser, reply, at), Result::Failed);
        QVERIFY2(parser.message().contains(says), qPrintable(parser.message()));
        // Rows decoded before the fault must not leak out as a partial picture.
        QVERIFY(parser.picture().isNull());
    }
}

void TestCompressedFrame::replyThatStopsShortFails() {
    const QImage screen = stripedScreen(20, 4);
    const QByteArray reply = encodeCompressedFrame(screen, paletteOfScreen(screen)) + prompt;
    CompressedFrameParser parser;
    // Covers each proper prefix, from nothing at all to a reply lacking only the last byte of the
    // prompt. In that last case all rows are decoded, yet the frame still counts as unfinished.
    for (qsizetype size = 0; size < reply.size(); ++size) {
        parser.reset(screen.size());
        QCOMPARE(parser.append(reply.first(size)), Result::Waiting);
        // The parser cannot tell a pause from the end of the stream; the caller reports the
        // silence through stalled(), which turns waiting into failure.
        QCOMPARE(parser.stalled(), Result::Failed);
        QVERIFY(parser.message().contains(QLatin1String("stopped")));
        QVERIFY(parser.picture().isNull());
        // Late bytes do not revive it.
        QCOMPARE(parser.append(reply.sliced(size)), Result::Failed);
    }
}

void TestCompressedFrame::rawPixelsAreHandedBack_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qsizetype>("firstChunk");
    const QImage screen = builtInPaletteScreen(32, 24);
    const QByteArray raw = encodeFrame(FrameFormat{32, 24, false, false, false}, screen) + prompt;
    // The rows below rely on the first pixel byte ruling out a header. If the screen began with
    // 'B', a lone first byte would be held back as a possible header instead.
    QVERIFY(!raw.startsWith("B"));
    QTest::newRow("raw frame in one chunk") << raw << raw.size();
    QTest::newRow("raw frame, first byte alone") << raw << qsizetype(1);
    // A lone 'B' could still start a header, so the parser has to hold it and hand it back with
    // the second chunk.
    QTest::newRow("'B' then not 'M'") << "BX" + raw << qsizetype(1);
    QTest::newRow("'B' with the rest in the next chunk") << "B\x01" + raw << qsizetype(1);
    // A raw screen whose first pixels spell "BM" and a size: 8 bits and compression must follow.
    QTest::newRow("a header's start, then 16 bits per pixel") << header(32, 24, 16) + raw << qsizetype(3);
    // Eight bytes are exactly the header, so the compression byte settles the matter within the
    // first chunk and only those eight bytes come back.
    QTest::newRow("a header's start, then no compression") << header(32, 24, 8, 0) + raw << qsizetype(8);
    // The cut after five bytes falls between the two bytes of the height, so the parser has to
    // carry half a number across calls.
    QTest::newRow("a header split in two, then compression 2") << header(32, 24, 8, 2) + raw << qsizetype(5);
}

void TestCompressedFrame::rawPixelsAreHandedBack() {
    QFETCH(QByteArray, reply);
    QFETCH(qsizetype, firstChunk);
    CompressedFrameParser parser;
    // The size matches the one in the imitation headers, so only the bits or compression byte can
    // make them raw.
    parser.reset(QSize(32, 24));
    // The caller passes every later chunk on as raw pixels itself.
    if (parser.append(reply.first(firstChunk)) == Result::NotCompressed) {
        QCOMPARE(parser.rawBytes(), reply.first(firstChunk));
    } else {
        QCOMPARE(parser.append(reply.sliced(firstChunk)), Result::NotCompressed);
        // Bytes held while the answer was open must come back in front of the new chunk; a lost
        // byte would shift each pixel after it.
        QCOMPARE(parser.rawBytes(), reply);
    }
    QVERIFY(parser.picture().isNull());
}

void TestCompressedFrame::encoderRefusesColoursOutsideThePalette() {
    const QImage screen = stripedScreen(10, 3);
    // The palette holds black alone while row 1 of the screen uses all four colours, so the
    // encoder must throw rather than substitute another entry. The next check asks for at most
    // three colours and must throw as well.
    QVERIFY_THROWS_EXCEPTION(PanelError, encodeCompressedFrame(screen, {rgbToRgb565(qRgb(0, 0, 0))}));
    QVERIFY_THROWS_EXCEPTION(PanelError, paletteOfScreen(screen, 3));
    QCOMPARE(paletteOfScreen(screen).size(), 4);
}

QTEST_MAIN(TestCompressedFrame)
#include "tst_compressedframe.moc"
