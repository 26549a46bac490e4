// SPDX-License-Identifier: GPL-3.0-or-later
// The reply to one screenshot request in each of its forms, fed in two pieces split at every
// byte position (at many positions for a full screen) and byte by byte.
#include "capture/screenreply.h"
#include "decode/compressedframe.h"
#include "decode/encode.h"
#include "decode/framedecoder.h"
#include "support/testscreens.h"
#include "support/wirebytes.h"

#include <QTest>
#include <set>

using Kind = ScreenReply::Kind;
using Result = ScreenReply::Result;

// Feeds canned replies to a ScreenReply and checks what it makes of them. One data-driven test
// holds the table of replies with the outcome each must give; its check runs a fresh ScreenReply
// over the reply cut in two at many positions and, for short replies, one byte at a time. The
// result, message, picture and byte count must not depend on how the bytes were cut up. The
// helpers build wire bytes by hand or with the encoder, and the smaller tests cover the kept raw
// frame, the request bytes and reuse after a failure.
Q_DECLARE_METATYPE(ScreenReply::Kind)
Q_DECLARE_METATYPE(ScreenReply::Result)

namespace {

using namespace WireBytes;

// The format handed to start() and to the encoder: only the size varies, the three flags stay off.
FrameFormat plainFormat(QSize size) {
    return FrameFormat{size.width(), size.height(), false, false, false};
}

// The pixels alone, with no echo ahead and no prompt behind; each table row adds what its reply
// form needs.
QByteArray rawFrame(const QImage& screen) {
    return encodeFrame(plainFormat(screen.size()), screen);
}

// Five bytes: width, height, then one byte of depth. The V2 rows that stop short count against
// this, as in "3 of 5 bytes" after left(3).
QByteArray v2Header(int width, int height, int bitsPerPixel = 16) {
    return le16(width) + le16(height) + char(bitsPerPixel);
}

// A compressed 4 x 2 screen written by hand: two palette entries, then the rows given.
QByteArray handMadeCompressed(const QByteArrayList& rows) {
    // Ten fixed bytes: BM, width 4, height 2, depth 8, the compression flag 1 and the palette's
    // length in bytes (two entries of two bytes make 4). Four palette bytes follow, so the first
    // row starts at offset 14.
    QByteArray out = "BM" + le16(4) + le16(2) + char(8) + char(1) + le16(4);
    // Colour 0 is 0x0000, black, and colour 1 is 0xFFFF, white. The length is given because the
    // zero bytes would otherwise end the string at once.
    out += QByteArray("\x00\x00\xFF\xFF", 4);
    // Each row carries its packed length in front, two bytes low byte first. fourBlack thus goes
    // out as 02 00 FD 00. The number of rows is not checked against the height of 2, so a test can
    // leave one out.
    for (const QByteArray& row : rows)
        out += le16(int(row.size())) + row;
    return out;
}

// A lead byte n above 128 repeats the next byte 257 - n times: FD gives 4, FE gives 3 and FC gives
// 5. A lead byte below 128 takes the n + 1 bytes that follow as they are, so 03 is followed by
// four colours.
const QByteArray fourBlack("\xFD\x00", 2); // PackBits: a run of four of colour 0

// Every position in a short reply; in a long one the ends, every boundary between the parts
// the reply is made of, and a stride through the pixels.
std::set<qsizetype> splitPositions(qsizetype size, const QList<qsizetype>& boundaries) {
    std::set<qsizetype> at;
    // Both ends count as positions: 0 makes the first piece empty and size makes the second one
    // empty, so append() also has to cope with no bytes. The boundaries are not needed here, since
    // each position is tried anyway.
    if (size <= 4096) {
        for (qsizetype p = 0; p <= size; ++p)
            at.insert(p);
        return at;
    }
    // The size is above 4096 here, so size - p cannot go below zero.
    for (qsizetype p = 0; p <= 64; ++p) {
        at.insert(p);
        at.insert(size - p);
    }
    // Six bytes to either side of a boundary, clamped to the reply so that left() and mid() get a
    // real position. A boundary of 9 gives 3 to 15.
    for (const qsizetype b : boundaries)
        for (qsizetype p = std::max<qsizetype>(0, b - 6); p <= std::min(size, b + 6); ++p)
            at.insert(p);
    // The stride is odd, so its positions fall by turns on even and odd offsets and cut between
    // pixels as well as through the middle of a two-byte one.
    for (qsizetype p = 0; p < size; p += 1021)
        at.insert(p);
    return at;
}

// What a whole feed came to: the first result other than Waiting, and whether later bytes left it
// alone.
struct Outcome {
    Result result = Result::Waiting;
    bool stable = true; // every append after the outcome gave it again
};

// Appends the chunks in order without stopping at the outcome, because bytes still arrive after a
// failure or a completed picture. stalled() is asked only while the reply is undecided, as a
// silent line matters only then.
Outcome feed(ScreenReply& reply, const QByteArrayList& chunks, bool thenStall) {
    Outcome out;
    for (const QByteArray& chunk : chunks) {
        const Result r = reply.append(chunk);
        // The first decided result is kept; from then on each append is compared with it, and a
        // single different answer clears stable for good.
        if (out.result == Result::Waiting)
            out.result = r;
        else
            out.stable = out.stable && r == out.result;
    }
    if (thenStall && out.result == Result::Waiting)
        out.result = reply.stalled();
    return out;
}

} // namespace

class TestScreenReply : public QObject {
    Q_OBJECT

private slots:
    // One row for each reply. The message is matched as a part of the real one, so an empty
    // QString matches any message. The boundaries matter only for replies longer than 4096 bytes,
    // where not every position is tried.
    void everySplitGivesTheSameOutcome_data() {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QSize>("modelSize");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("thenStall"); // the line falls silent after the last byte
        QTest::addColumn<Result>("expected");
        QTest::addColumn<QImage>("picture");      // for a completed reply
        QTest::addColumn<bool>("cameCompressed"); // for a completed reply
        QTest::addColumn<QString>("message");     // a part of the message of a failed one
        QTest::addColumn<QList<qsizetype>>("boundaries");

        const QImage small = builtInPaletteScreen(24, 6);
        const QImage h4 = builtInPaletteScreen(480, 320);
        const QByteArray smallRaw = rawFrame(small), h4Raw = rawFrame(h4);
        const QByteArray smallRle = compressed(small), h4Rle = compressed(h4);
        const QImage none;
        const QSize small4x2(4, 2);
        using Bounds = QList<qsizetype>;

        QTest::newRow("raw, small screen")
            << Kind::Raw << small.size() << rawEcho + smallRaw + prompt << false << Result::Completed << small
            << false << QString() << Bounds{};
        // The boundaries are the end of the nine-byte echo and the end of the pixels, where the
        // prompt begins.
        QTest::newRow("raw, H 4 screen")
            << Kind::Raw << h4.size() << rawEcho + h4Raw + prompt << false << Result::Completed << h4 << false
            << QString() << Bounds{9, 9 + h4Raw.size()};
        QTest::newRow("raw, stale prompt ahead of the echo")
            << Kind::Raw << small.size() << prompt + rawEcho + smallRaw + prompt << false << Result::Completed
            << small << false << QString() << Bounds{};
        // A firmware that does not know a command repeats it with a question mark. That text
        // stands where the pixels would start and must not be taken for them.
        QTest::newRow("raw, firmware without the command")
            << Kind::Raw << small.size() << rawEcho + "capture?\r\n" + prompt << false << Result::Failed
            << none << false << "capture" << Bounds{};

        QTest::newRow("compressed, small screen")
            << Kind::Compressed << small.size() << rleEcho + smallRle + prompt << false << Result::Completed
            << small << true << QString() << Bounds{};
        // 13 ends the echo and 13 + 8 ends the size, depth and compression flag. The third lies 64
        // bytes after the two-byte palette length, and the last is the end of the frame, ahead of
        // the prompt.
        QTest::newRow("compressed, H 4 screen")
            << Kind::Compressed << h4.size() << rleEcho + h4Rle + prompt << false << Result::Completed << h4
            << true << QString() << Bounds{13, 13 + 8, 13 + 10 + 64, 13 + h4Rle.size()};
        QTest::newRow("compressed, stale prompt ahead of the echo")
            << Kind::Compressed << small.size() << prompt + rleEcho + smallRle + prompt << false
            << Result::Completed << small << true << QString() << Bounds{};
        // The echo is that of the compressed request, yet plain pixels follow. The picture must
        // come out all the same, with cameCompressed() false.
        QTest::newRow("compressed asked, raw after all (old firmware)")
            << Kind::Compressed << small.size() << rleEcho + smallRaw + prompt << false << Result::Completed
            << small << false << QString() << Bounds{};
        QTest::newRow("compressed asked, H 4 raw after all")
            << Kind::Compressed << h4.size() << rleEcho + h4Raw + prompt << false << Result::Completed << h4
            << false << QString() << Bounds{13, 13 + h4Raw.size()};
        QTest::newRow("compressed asked, firmware without the command")
            << Kind::Compressed << small.size() << rleEcho + "capture?\r\n" + prompt << false
            << Result::Failed << none << false << "capture" << Bounds{};

        // The refusal settles the matter. A good frame follows it, and the check for a stable
        // result makes sure that those later bytes do not turn the failure into a success.
        QTest::newRow("compressed asked, a refusal ahead of the echo")
            << Kind::Compressed << small.size() << "capture?\r\n" + prompt + rleEcho + smallRle + prompt
            << false << Result::Failed << none << false << "capture" << Bounds{};
        QTest::newRow("compressed, 4000 bytes of noise ahead of the echo")
            << Kind::Compressed << small.size() << QByteArray(4000, 'x') + rleEcho + smallRle + prompt
            << false << Result::Completed << small << true << QString() << Bounds{4000, 4013};
        // Together with the row before, this pins the patience for an echo: 4000 bytes ahead of it
        // are skipped, 5000 end in a failure even though a good frame follows. The splits crowd
        // around 4096 and around the end of the noise.
        QTest::newRow("compressed, 5000 bytes of noise ahead of the echo")
            << Kind::Compressed << small.size() << QByteArray(5000, 'x') + rleEcho + smallRle + prompt
            << false << Result::Failed << none << false << "did not take the capture command"
            << Bounds{4096, 5000};
        // The empty picture stands for the 4 x 2 black one that the test fills in, as colour 0 is
        // black.
        QTest::newRow("compressed, hand-made, good")
            << Kind::Compressed << small4x2 << rleEcho + handMadeCompressed({fourBlack, fourBlack}) + prompt
            << false << Result::Completed << QImage() << true << QString() << Bounds{};
        // FE 01 is a run of three, one pixel short of the width of 4. Rows count from 0 in this
        // message, so the second one is row 1.
        QTest::newRow("compressed, a short row")
            << Kind::Compressed << small4x2
            << rleEcho + handMadeCompressed({fourBlack, QByteArray("\xFE\x01", 2)}) + prompt << false
            << Result::Failed << none << false << "row 1 decodes to 3 of its 4" << Bounds{};
        // FC 01 is a run of five in a row four pixels wide.
        QTest::newRow("compressed, a long row")
            << Kind::Compressed << small4x2
            << rleEcho + handMadeCompressed({QByteArray("\xFC\x01", 2), fourBlack}) + prompt << false
            << Result::Failed << none << false << "more than 4" << Bounds{};
        // A literal of four colours, 0, 1, 2 and 1. The palette holds only colours 0 and 1, so the
        // third pixel has nothing to show.
        QTest::newRow("compressed, a colour beyond the palette")
            << Kind::Compressed << small4x2
            << rleEcho + handMadeCompressed({fourBlack, QByteArray("\x03\x00\x01\x02\x01", 5)}) + prompt
            << false << Result::Failed << none << false << "colour 2 of a 2-colour palette" << Bounds{};
        // The prompt stands where the length of the second row belongs and must not be read as
        // one.
        QTest::newRow("compressed, the prompt after one row of two")
            << Kind::Compressed << small4x2 << rleEcho + handMadeCompressed({fourBlack}) + prompt << false
            << Result::Failed << none << false << "prompt came after row 1 of 2" << Bounds{};
        // The second row promises two packed bytes and brings one. No prompt ends the reply, so
        // the failure comes from stalled(), which counts only the row that is complete.
        QTest::newRow("compressed, truncated inside a row, then silence")
            << Kind::Compressed << small4x2 << rleEcho + handMadeCompressed({fourBlack, fourBlack}).chopped(1)
            << true << Result::Failed << none << false << "stopped after row 1 of 2" << Bounds{};
        // Nine of the ten fixed bytes, so the cut falls between the two bytes of the palette
        // length.
        QTest::newRow("compressed, truncated inside the header, then silence")
            << Kind::Compressed << small4x2 << rleEcho + handMadeCompressed({}).left(9) << true
            << Result::Failed << none << false << "inside the header" << Bounds{};
        QTest::newRow("compressed, the header disagrees with the model")
            << Kind::Compressed << QSize(8, 2)
            << rleEcho + handMadeCompressed({fourBlack, fourBlack}) + prompt << false << Result::Failed
            << none << false << "the model's is 8 x 2" << Bounds{};
        // "BM" and a size alone do not make a header: 8 bits and the compression flag must follow.
        QByteArray bmRaw = smallRaw;
        // The eight bytes replace the first four pixels, so the frame keeps its length. The size
        // and the flag are those of a real header; only the depth of 16 instead of 8 tells that
        // these are pixels.
        bmRaw.replace(0, 8, QByteArray("BM") + le16(24) + le16(6) + char(16) + char(1));
        QImage bmPicture;
        // The overwritten pixels no longer match the small screen, so the expected picture is
        // decoded from the altered bytes.
        decodeFrame(FrameFormat{24, 6, false, false, false}, bmRaw.constData(), bmRaw.size(), bmPicture);
        QTest::newRow("compressed asked, raw after all whose first pixels spell BM")
            << Kind::Compressed << small.size() << rleEcho + bmRaw + prompt << false << Result::Completed
            << bmPicture << false << QString() << Bounds{13 + 7, 13 + 8};

        // A V2 reply has neither echo nor prompt. The model's size given to start() differs on
        // purpose: the picture takes its size from the header.
        QTest::newRow("V2, small screen")
            << Kind::V2 << QSize(320, 240) << v2Header(24, 6) + smallRaw << false << Result::Completed
            << small << false << QString() << Bounds{};
        QTest::newRow("V2, H 4 sized screen")
            << Kind::V2 << QSize(320, 240) << v2Header(480, 320) + h4Raw << false << Result::Completed << h4
            << false << QString() << Bounds{5};
        QTest::newRow("V2, 8 bits per pixel") << Kind::V2 << QSize(320, 240) << v2Header(24, 6, 8) + smallRaw
                                              << false << Result::Failed << none << false << "8" << Bounds{};
        // 1025 is the first width past the limit; the next row does the same for the height. The
        // header alone decides, whatever pixels follow.
        QTest::newRow("V2, wider than 1024")
            << Kind::V2 << QSize(320, 240) << v2Header(1025, 2) + smallRaw << false << Result::Failed << none
            << false << "1025" << Bounds{};
        QTest::newRow("V2, taller than 1024")
            << Kind::V2 << QSize(320, 240) << v2Header(2, 1025) + smallRaw << false << Result::Failed << none
            << false << "1025" << Bounds{};
        QTest::newRow("V2, truncated inside the header, then silence")
            << Kind::V2 << QSize(320, 240) << v2Header(24, 6).left(3) << true << Result::Failed << none
            << false << "header (3 of 5 bytes)" << Bounds{};
        // With the header in and one pixel byte missing, silence is not a failure: the result
        // stays Waiting, with no picture.
        QTest::newRow("V2, truncated, then silence")
            << Kind::V2 << QSize(320, 240) << v2Header(24, 6) + smallRaw.chopped(1) << true << Result::Waiting
            << none << false << QString() << Bounds{};
    }

    // Runs one table row through every cut chosen for it. The reply is rebuilt from its pieces, so
    // all of them must lead to the same expected values.
    void everySplitGivesTheSameOutcome() {
        QFETCH(Kind, kind);
        QFETCH(QSize, modelSize);
        QFETCH(QByteArray, reply);
        QFETCH(bool, thenStall);
        QFETCH(Result, expected);
        QFETCH(QImage, picture);
        QFETCH(bool, cameCompressed);
        QFETCH(QString, message);
        QFETCH(QList<qsizetype>, boundaries);
        // Only the hand-made good frame completes without giving a picture in the table.
        if (expected == Result::Completed && picture.isNull()) {
            picture = QImage(4, 2, QImage::Format_RGB32);
            picture.fill(Qt::black);
        }
        // Expected and received pictures are brought to one pixel format, so that the comparison
        // is about the pixels and not how they are stored.
        picture = picture.convertToFormat(QImage::Format_RGB32);

        // Starts a new ScreenReply each time, so no cut can profit from the one before. A failing
        // QVERIFY2 leaves only this lambda, and `how` names the cut in the failure message.
        auto check = [&](const QByteArrayList& chunks, const QByteArray& how) {
            const qsizetype total = chunks.join().size();
            ScreenReply reply;
            reply.start(kind, plainFormat(modelSize));
            const Outcome out = feed(reply, chunks, thenStall);
            QVERIFY2(out.result == expected,
                     qPrintable(how + ": result " + QByteArray::number(int(out.result)) + ", " +
                                reply.message().toUtf8()));
            QVERIFY2(out.stable, how.constData());
            // All bytes count: echo, noise, prompt and whatever came after the outcome.
            QVERIFY2(reply.bytesReceived() == total, how.constData());
            if (expected == Result::Completed) {
                QVERIFY2(reply.picture().convertToFormat(QImage::Format_RGB32) == picture, how.constData());
                QVERIFY2(reply.cameCompressed() == cameCompressed, how.constData());
                QVERIFY2(reply.message().isEmpty(), how.constData());
            } else {
                QVERIFY2(reply.picture().isNull(), how.constData());
                QVERIFY2(reply.message().contains(message),
                         qPrintable(how + ": " + reply.message().toUtf8()));
            }
            if (expected == Result::Failed)
                QVERIFY2(!reply.message().isEmpty(), how.constData());
        };

        for (const qsizetype at : splitPositions(reply.size(), boundaries)) {
            check({reply.left(at), reply.mid(at)}, "split at " + QByteArray::number(at));
            // Without this the loop would go on after a failed check and report the same fault for
            // many more cuts.
            if (QTest::currentTestFailed())
                return;
        }
        // Longer replies are left out of the byte by byte run, which appends once for each byte.
        if (reply.size() <= 4096) {
            QByteArrayList bytes;
            for (const char c : reply)
                bytes << QByteArray(1, c);
            check(bytes, "byte by byte");
        }
    }

    // The NanoVNA-F layouts are told apart from the bytes as they came.
    void rawFrameIsKeptAsSent() {
        const QImage screen = builtInPaletteScreen(24, 6);
        const QByteArray frame = rawFrame(screen);
        ScreenReply reply;
        reply.start(Kind::Compressed, plainFormat(screen.size()));
        QCOMPARE(reply.append(rleEcho + frame + prompt), Result::Completed);
        // The kept frame has neither the echo nor the prompt, while the byte count below includes
        // both. It is kept even though the compressed form was asked for.
        QCOMPARE(reply.rawFrame().toByteArray(), frame);
        QCOMPARE(reply.bytesReceived(), rleEcho.size() + frame.size() + prompt.size());
    }

    void requestsAsTheFirmwareExpects() {
        QCOMPARE(ScreenReply::request(Kind::Raw), QByteArray("capture\r"));
        QCOMPARE(ScreenReply::request(Kind::Compressed), QByteArray("capture rle\r"));
        // The V2 request is binary and has no carriage return. The length is given because the
        // last byte is zero and would be lost from a plain string.
        QCOMPARE(ScreenReply::request(Kind::V2), QByteArray("\x20\xEE\x00", 3));
    }

    // A reply that starts over after a failure holds nothing of the one before.
    void startForgetsTheLastReply() {
        const QImage screen = builtInPaletteScreen(24, 6);
        ScreenReply reply;
        reply.start(Kind::Compressed, plainFormat(QSize(4, 2)));
        // The first row decodes to five pixels instead of four and fails the reply at once,
        // although the second row has not come.
        QCOMPARE(reply.append(rleEcho + handMadeCompressed({QByteArray("\xFC\x01", 2)})), Result::Failed);
        // The size changes too, from 4 x 2 to 24 x 6, so a format, row count or partial buffer
        // kept from the failed reply would spoil the second one.
        reply.start(Kind::Compressed, plainFormat(screen.size()));
        QVERIFY(reply.message().isEmpty());
        QCOMPARE(reply.append(rleEcho + compressed(screen) + prompt), Result::Completed);
        QCOMPARE(reply.picture().convertToFormat(QImage::Format_RGB32), screen);
    }
};

// QImage needs no QGuiApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestScreenReply)
#include "tst_screenreply.moc"
