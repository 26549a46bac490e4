// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/livepush.h"
#include "capture/livepushparser.h"
#include "decode/rgb565.h"

#include <QtTest>

namespace {

// Feeds streams of screen pushes to LivePushParser and checks the picture, the counts and the
// changed rectangle that come out. Stream builds the bytes and the expected result side by side,
// and stream() replays each table row cut at each possible place. The other tests look at the
// moment a region is written, the check against the picture's size and the dropping of held bytes.
// Since the streams come from the encoders, a last test pins those to literal bytes.
constexpr int ScreenWidth = 96;
// At 96 x 64 the 32 x 32 cells used below fit three across and two down, and the last pixel on the
// screen is (95, 63).
constexpr int ScreenHeight = 64;
// The prompt "ch> " followed by CR LF, 6 bytes; Bare is the same prompt alone, 4 bytes.
const auto CrLf = PushTrailer::PromptCrLf;
const auto Bare = PushTrailer::Prompt;

// Colours that survive RGB565 unchanged, so expected pictures need no rounding.
QImage patternScreen(int width, int height, int seed) {
    // The cast to quint16 wraps large sums, which only changes the colour. Seeds 1 and 2 differ by
    // 7919 in every pixel's word, so a region copied from one pattern onto the other shows at each
    // pixel.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, rgb565ToRgb(quint16(x * 977 + y * 131 + seed * 7919)));
    return image;
}

// The pushes of a stream together with what they must do to the picture, worked out here
// with plain pixel loops rather than through the parser.
struct Stream {
    // Must hold its final pixels before bulk() is called, because the push is encoded from it at
    // that moment.
    QImage source = patternScreen(ScreenWidth, ScreenHeight, 2);
    // Starts from seed 1, the same picture stream() hands to the parser; the two must stay alike.
    QImage expected = patternScreen(ScreenWidth, ScreenHeight, 1);
    QByteArray bytes;
    // The union of the applied regions. It starts null, and uniting a null QRect with r gives r.
    QRect changed;
    int regions = 0;
    int skipped = 0;

    // Later pushes overwrite earlier ones here just as on the screen, so the order of the chained
    // calls is part of the expectation. QRect's right() and bottom() are the last pixel inside,
    // hence the <= in the loops.
    Stream& bulk(const QRect& r, PushTrailer t) {
        bytes += encodeBulkPush(r, source, t);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                expected.setPixel(x, y, source.pixel(x, y));
        return applied(r);
    }
    Stream& fill(const QRect& r, quint16 colour, PushTrailer t) {
        bytes += encodeFillPush(r, colour, t);
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                expected.setPixel(x, y, rgb565ToRgb(colour));
        return applied(r);
    }
    // Counts neither as a region nor as skipped: the parser has to pass over such bytes without
    // reporting a problem.
    Stream& text(const QByteArray& echoOrNoise) {
        bytes += echoOrNoise;
        return *this;
    }
    // For a push that must leave the picture alone and be reported as skipped exactly once.
    Stream& refused(const QByteArray& push) {
        bytes += push;
        ++skipped;
        return *this;
    }
    // Pixel words of the source that spell `word` at (x, y), two bytes a pixel.
    Stream& spell(int x, int y, const QByteArray& word) {
        // Pixel words travel high byte first, so "bu" becomes 0x6275 and appears as those two
        // letters in the payload. The uchar casts keep bytes above 0x7F from being sign-extended.
        // An odd last byte is left out: the 15 bytes of a touch echo with its prompt fill 7
        // pixels.
        for (int i = 0; i + 1 < word.size(); i += 2)
            source.setPixel(x + i / 2, y, rgb565ToRgb(quint16((uchar(word[i]) << 8) | uchar(word[i + 1]))));
        return *this;
    }

private:
    Stream& applied(const QRect& r) {
        changed |= r;
        ++regions;
        return *this;
    }
};

// The trailer must be the one the push was encoded with, as the two differ by two bytes.
QByteArray withoutTrailer(const QByteArray& push, PushTrailer t) {
    return push.left(push.size() - pushTrailerBytes(t).size());
}

// Empty when the images agree. Sizes are compared first, so that no pixel is read outside the
// smaller image.
QString firstDifference(const QImage& actual, const QImage& expected) {
    if (actual.size() != expected.size())
        return QStringLiteral("size differs");
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel (%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16)
                    .arg(expected.pixel(x, y), 8, 16);
    return {};
}

// Sums the updates of several feed() calls, since a push may be reported by a different call than
// the one that brought its first bytes.
struct Totals {
    QRect changed;
    int regions = 0;
    int skipped = 0;
    bool problemWithEverySkip = true;

    void add(const LiveUpdate& u) {
        changed |= u.changed;
        regions += u.regions;
        skipped += u.skipped;
        // Catches both mismatches: a skip with no problem text (true == true) and a problem text
        // with no skip (false == false). Once cleared, the flag stays cleared.
        if ((u.skipped > 0) == u.problem.isEmpty())
            problemWithEverySkip = false;
    }
};

} // namespace

// Lets whole streams sit in the data table; a row is copied in and fetched back by value.
Q_DECLARE_METATYPE(Stream)

class TestLivePushParser : public QObject {
    Q_OBJECT
private slots:
    void stream_data();
    void stream();
    void regionIsWrittenOnlyWhole();
    void screenSizeBoundsRegions_data();
    void screenSizeBoundsRegions();
    void resetDropsHeldPush();
    void encodersWriteFirmwareBytes_data();
    void encodersWriteFirmwareBytes();
};

void TestLivePushParser::stream_data() {
    QTest::addColumn<Stream>("stream");
    const QRect cell(32, 0, 32, 32);
    // The echoes contain the prompt too, so a prompt by itself must not be taken for the end of a
    // push.
    const QByteArray touch = "touch 120 88\r\nch> ";
    const QByteArray release = "release\r\nch> ";

    QTest::newRow("bulk cell, NanoVNA-D trailer") << Stream().bulk(cell, CrLf);
    QTest::newRow("bulk cell, tinySA trailer") << Stream().bulk(cell, Bare);
    QTest::newRow("fill, both trailers")
        << Stream().fill({0, 40, 96, 24}, 0xF800, CrLf).fill({5, 5, 1, 1}, 0x07E0, Bare);
    // With no CR LF in between, the next marker follows the prompt's space directly. The cells
    // also lie on top of the full-screen fill, so the picture is right only if the order is kept.
    QTest::newRow("tinySA pushes back to back") << Stream()
                                                       .fill({0, 0, 96, 64}, 0x001F, Bare)
                                                       .bulk(cell, Bare)
                                                       .bulk({0, 32, 32, 32}, Bare)
                                                       .fill({64, 32, 32, 32}, 0xFFFF, Bare);
    QTest::newRow("trailers alternating") << Stream()
                                                 .bulk(cell, CrLf)
                                                 .fill({1, 2, 3, 4}, 0x1234, Bare)
                                                 .bulk({64, 32, 32, 32}, CrLf)
                                                 .bulk({0, 0, 32, 32}, Bare);
    // The bulk region is the single last pixel. The fill after it covers columns 90 to 95 and rows
    // 60 to 63, both ending exactly at the screen's edge.
    QTest::newRow("text line across the screen, then the bottom-right corner")
        << Stream().bulk({0, 20, 96, 11}, CrLf).bulk({95, 63, 1, 1}, Bare).fill({90, 60, 6, 4}, 0x8410, CrLf);
    QTest::newRow("whole screen in one bulk") << Stream().bulk({0, 0, 96, 64}, CrLf);
    QTest::newRow("echoes between pushes") << Stream()
                                                  .text("refresh on\r\nch> ")
                                                  .bulk(cell, CrLf)
                                                  .text(touch)
                                                  .fill({0, 0, 8, 8}, 0xFFE0, Bare)
                                                  .text(release)
                                                  .text(touch)
                                                  .bulk({0, 32, 32, 32}, Bare)
                                                  .text("refresh off\r\nch> ");
    // Right where CR LF could follow the prompt comes the "t" of the echo, so the parser has to
    // leave that byte to the text.
    QTest::newRow("echo right after a bare prompt")
        << Stream().bulk(cell, Bare).text(touch).bulk({0, 0, 32, 32}, Bare);
    // The length is given because the text begins with a zero byte; 8 also takes in the literal's
    // closing zero, which breaks off "bul". The second piece of noise ends in "bu" just before a
    // real "fill", so a half-matched marker must not swallow the start of the true one.
    QTest::newRow("garbage and broken markers between pushes") << Stream()
                                                                      .text(QByteArray("\0\xff\x80 bul", 8))
                                                                      .bulk(cell, CrLf)
                                                                      .text("bulk\rfil\nfill\r ch>ch bu")
                                                                      .fill({10, 10, 20, 20}, 0xABCD, Bare)
                                                                      .text("ffff bbbb\r\n\r\n")
                                                                      .bulk({0, 0, 32, 32}, CrLf);
    // The words are spelled at columns 32 and up in rows 3 to 5, inside both bulk regions, so they
    // go over the wire twice as pixels. The fill colour 0x6368 is "ch", which puts the start of a
    // prompt right before the real one.
    QTest::newRow("marker, prompt and echo text inside pixel data") << Stream()
                                                                           .spell(32, 3, "bulk\r\nch> ")
                                                                           .spell(40, 4, "fill\r\n")
                                                                           .spell(32, 5, "touch 1 2\r\nch> ")
                                                                           .bulk(cell, CrLf)
                                                                           .bulk({32, 0, 16, 8}, Bare)
                                                                           .fill({0, 0, 4, 4}, 0x6368, Bare);

    Stream offScreen;
    // The refused regions cover each bound: columns 80 to 111 past column 95, a left edge at -1,
    // rows 60 to 64 past row 63, a zero width, a negative height and a huge size. The good fill at
    // the end shows that the parser is still in step.
    offScreen.bulk(cell, CrLf)
        .refused(encodeBulkPush({80, 0, 32, 32}, offScreen.source, CrLf))
        .refused(encodeFillPush({-1, 0, 8, 8}, 0xF800, Bare))
        .refused(encodeFillPush({0, 60, 8, 5}, 0xF800, CrLf))
        .refused(encodeFillPush({0, 0, 0, 8}, 0xF800, Bare))
        .refused(encodeFillPush({0, 0, 8, -3}, 0xF800, Bare))
        .refused(encodeFillPush({0, 0, 32767, 32767}, 0xF800, Bare))
        .fill({0, 40, 8, 8}, 0x07FF, Bare);
    QTest::newRow("regions not wholly on the screen skipped") << offScreen;

    Stream badPayload;
    const QByteArray cellPush = encodeBulkPush(cell, badPayload.source, CrLf);
    const QByteArray body = withoutTrailer(cellPush, CrLf);
    // A 32 x 32 cell announces 2048 payload bytes. This push carries 2046, so its prompt begins
    // inside the payload; the next refused one carries 2050, so 0x12 0x34 stands where the prompt
    // belongs. The good pushes in between must still be applied.
    badPayload.refused(body.chopped(2) + "ch> \r\n")
        .fill({0, 0, 8, 8}, 0x001F, Bare)
        .refused(body + "\x12\x34" + "ch> ")
        .bulk({0, 32, 32, 32}, CrLf)
        .refused(withoutTrailer(encodeFillPush({8, 8, 8, 8}, 0xFFFF, Bare), Bare) + "\0\0ch> ")
        .bulk({64, 32, 32, 32}, Bare);
    QTest::newRow("payload not matching w x h skipped") << badPayload;

    Stream cutShort;
    // 1000 bytes are the 14-byte header and 986 of the 2048 payload bytes, so the next push begins
    // inside the announced payload. It must still be applied, which means bytes already held for
    // the broken push have to be searched again for a marker.
    cutShort.refused(body.left(1000))
        .bulk({0, 0, 32, 32}, CrLf)
        .bulk({64, 0, 32, 32}, Bare)
        .text(touch)
        .bulk(cell, CrLf);
    QTest::newRow("push cut short by the next one") << cutShort;
}

// Every split of the stream in two, then one byte at a time: the same picture, counts and
// changed rectangle each time.
void TestLivePushParser::stream() {
    QFETCH(Stream, stream);
    // The same seed as Stream::expected begins with.
    const QImage start = patternScreen(ScreenWidth, ScreenHeight, 1);
    const QByteArray& bytes = stream.bytes;

    // Splits 0 and size() give one empty and one full feed; the extra value after them stands for
    // the byte-wise pass. One cell of 14 + 2048 + 6 = 2068 bytes makes 2070 passes.
    for (qsizetype split = 0; split <= bytes.size() + 1; ++split) {
        const bool byteWise = split == bytes.size() + 1;
        // A new parser and picture for each pass, so that nothing held over from one split can
        // hide a fault in the next.
        LivePushParser parser;
        QImage screen = start;
        Totals totals;
        if (byteWise) {
            // c is a copy that is gone after each turn, so this works only if the parser keeps its
            // own copy of the bytes it holds.
            for (char c : bytes)
                totals.add(parser.feed(&c, 1, screen));
        } else {
            totals.add(parser.feed(bytes.left(split), screen));
            totals.add(parser.feed(bytes.mid(split), screen));
        }
        const QString where =
            byteWise ? QStringLiteral("byte by byte") : QStringLiteral("split at %1").arg(split);
        if (screen != stream.expected)
            QFAIL(qPrintable(where + ": " + firstDifference(screen, stream.expected)));
        QVERIFY2(totals.regions == stream.regions,
                 qPrintable(where + QStringLiteral(": %1 regions applied").arg(totals.regions)));
        QVERIFY2(totals.skipped == stream.skipped,
                 qPrintable(where + QStringLiteral(": %1 pushes skipped").arg(totals.skipped)));
        QVERIFY2(totals.changed == stream.changed, qPrintable(where + ": changed rectangle"));
        QVERIFY2(totals.problemWithEverySkip, qPrintable(where + ": problem text"));
        // Holds for streams ending in a bare prompt as well: the parser may not keep bytes back to
        // see whether CR LF follows.
        QCOMPARE(parser.pendingBytes(), 0);
    }
}

void TestLivePushParser::regionIsWrittenOnlyWhole() {
    const QImage start = patternScreen(ScreenWidth, ScreenHeight, 1);
    const QImage source = patternScreen(ScreenWidth, ScreenHeight, 2);
    const QRect cell(32, 32, 32, 32);
    const QByteArray push = encodeBulkPush(cell, source, CrLf);
    // The CR LF is not counted: of 2068 bytes the prompt ends at 2066. The region must be written
    // on that very byte, since a push with the bare trailer brings nothing more to wait for.
    const qsizetype promptEnd = push.size() - 2;

    LivePushParser parser;
    QImage screen = start;
    for (qsizetype i = 0; i < push.size(); ++i) {
        const LiveUpdate u = parser.feed(push.constData() + i, 1, screen);
        // Holding back is allowed, but not more than the push itself.
        QVERIFY(parser.pendingBytes() <= push.size());
        if (i + 1 < promptEnd) {
            QVERIFY2(screen == start, qPrintable(QStringLiteral("written after %1 bytes").arg(i + 1)));
            QCOMPARE(u.regions, 0);
        } else if (i + 1 == promptEnd) {
            QCOMPARE(u.regions, 1);
            QCOMPARE(u.changed, cell);
        }
    }
    QCOMPARE(screen.copy(cell), source.copy(cell));
    // The last two bytes are not checked one by one; that nothing is pending shows the CR LF was
    // taken as part of the trailer.
    QCOMPARE(parser.pendingBytes(), 0);
}

void TestLivePushParser::screenSizeBoundsRegions_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("region");
    QTest::addColumn<bool>("applied");

    QTest::newRow("480 x 320, whole screen") << QSize(480, 320) << QRect(0, 0, 480, 320) << true;
    QTest::newRow("480 x 320, one column too wide") << QSize(480, 320) << QRect(0, 0, 481, 320) << false;
    // The region has the right size but starts at row 1, so its last row is 320, one past 319.
    QTest::newRow("480 x 320, one row too low") << QSize(480, 320) << QRect(0, 1, 480, 320) << false;
    QTest::newRow("320 x 240, whole screen") << QSize(320, 240) << QRect(0, 0, 320, 240) << true;
    QTest::newRow("320 x 240, a 480 x 320 region") << QSize(320, 240) << QRect(0, 0, 480, 320) << false;
    // Rows 229 to 239: the last row is still on the screen.
    QTest::newRow("320 x 240, text line at the bottom") << QSize(320, 240) << QRect(0, 229, 320, 11) << true;
}

// Regions checked against the picture handed in, fed in 64-byte chunks as from the port;
// the held push never grows past one screen.
void TestLivePushParser::screenSizeBoundsRegions() {
    QFETCH(QSize, screen);
    QFETCH(QRect, region);
    QFETCH(bool, applied);
    const QImage start = patternScreen(screen.width(), screen.height(), 1);
    // Just large enough for the region, so the encoder can read each pixel even where the region
    // reaches beyond the screen.
    const QImage source = patternScreen(region.right() + 1, region.bottom() + 1, 2);
    const QRect next(0, 0, 8, 8);
    // The small fill fits both screens, so it must be applied whether or not the region before it
    // was. That is why the expected counts below are 2 and 0, or 1 and 1.
    const QByteArray bytes = encodeBulkPush(region, source, CrLf) + encodeFillPush(next, 0xF81F, Bare);

    LivePushParser parser;
    QImage picture = start;
    Totals totals;
    for (qsizetype at = 0; at < bytes.size(); at += 64) {
        totals.add(parser.feed(bytes.mid(at, 64), picture));
        // For a 320 x 240 screen that is the header, 153600 pixel bytes and the 4-byte prompt. The
        // refused 480 x 320 region brings 307200 pixel bytes, so it cannot be collected whole
        // before it is turned down.
        QVERIFY(parser.pendingBytes() <= LivePush::HeaderSize + 2 * screen.width() * screen.height() + 4);
    }
    QCOMPARE(picture.size(), screen);
    QCOMPARE(totals.regions, applied ? 2 : 1);
    QCOMPARE(totals.skipped, applied ? 0 : 1);
    QCOMPARE(picture.pixel(0, 0), rgb565ToRgb(0xF81F));
    // A null rectangle contains no point, so after a refusal each sample must show the starting
    // picture. The samples avoid the 8 x 8 fill. With the text line at the bottom, (319, 239) must
    // come from the source and (100, 100) from the start.
    const QRect kept = applied ? region : QRect();
    for (const QPoint p : {QPoint(screen.width() - 1, screen.height() - 1), QPoint(100, 100), QPoint(9, 0)})
        QCOMPARE(picture.pixel(p), kept.contains(p) ? source.pixel(p) : start.pixel(p));
}

void TestLivePushParser::resetDropsHeldPush() {
    const QImage start = patternScreen(ScreenWidth, ScreenHeight, 1);
    const QImage source = patternScreen(ScreenWidth, ScreenHeight, 2);
    const QByteArray dropped = encodeBulkPush({0, 0, 32, 32}, source, CrLf);
    const QRect next(64, 0, 32, 32);

    LivePushParser parser;
    QImage screen = start;
    // The header and 1486 of 2048 payload bytes, so the parser is left waiting in the middle of
    // the pixels.
    parser.feed(dropped.left(1500), screen);
    QVERIFY(parser.pendingBytes() > 0);
    parser.reset();
    QCOMPARE(parser.pendingBytes(), 0);
    // The remaining 568 bytes now arrive without a header and must pass as noise. Had the parser
    // kept its state, they would complete the dropped push and two regions would be applied.
    const LiveUpdate u = parser.feed(dropped.mid(1500) + encodeBulkPush(next, source, Bare), screen);
    QCOMPARE(u.regions, 1);
    QCOMPARE(u.changed, next);
    QCOMPARE(screen.copy(0, 0, 32, 32), start.copy(0, 0, 32, 32));
    QCOMPARE(screen.copy(next), source.copy(next));
}

void TestLivePushParser::encodersWriteFirmwareBytes_data() {
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("wire");

    // Only the two pixels that the region at (258, 1) covers are set; the rest of the image has no
    // defined content and must not be compared.
    QImage two(300, 2, QImage::Format_RGB32);
    two.setPixel(258, 1, rgb565ToRgb(0xF800));
    two.setPixel(259, 1, rgb565ToRgb(0x001F));
    // Position and size are 16-bit words, low byte first, while colours go high byte first. The
    // length is spelled out because of the zero bytes: 6 for the marker, 8 for the header, 2 for
    // the colour and 6 for the trailer make 22. The literal is split before "ch>" because the hex
    // escape would otherwise take in the "c".
    QTest::newRow("fill, NanoVNA-D trailer") << encodeFillPush({1, 2, 3, 4}, 0xF81F, CrLf)
                                             << QByteArray("fill\r\n\1\0\2\0\3\0\4\0\xF8\x1F"
                                                           "ch> \r\n",
                                                           22);
    // 258 is 0x0102 and goes out as 2, 1, which a header with single-byte or swapped coordinates
    // would get wrong.
    QTest::newRow("bulk, x above 255, tinySA trailer") << encodeBulkPush({258, 1, 2, 1}, two, Bare)
                                                       << QByteArray("bulk\r\n\2\1\1\0\2\0\1\0\xF8\0\0\x1F"
                                                                     "ch> ",
                                                                     22);
}

void TestLivePushParser::encodersWriteFirmwareBytes() {
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, wire);
    // Compared as spaced hex, so a failure shows readable bytes instead of control characters.
    QCOMPARE(encoded.toHex(' '), wire.toHex(' '));
}

QTEST_GUILESS_MAIN(TestLivePushParser)
#include "tst_livepushparser.moc"
