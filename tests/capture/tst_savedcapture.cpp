// SPDX-License-Identifier: GPL-3.0-or-later
// "Open RAW" with a saved raw reply or a saved compressed one, through the window's own way in,
// and the compressed reply's endings in the core.
#include "capture/savedcapture.h"
#include "decode/compressedframe.h"
#include "decode/encode.h"
#include "decode/models.h"
#include "decode/types.h"
#include "support/testscreens.h"
#include "support/testutil.h"
#include "support/windowfixture.h"
#include "support/wirebytes.h"

#include <QFileDialog>
#include <QTest>

namespace {

using namespace WireBytes;

// A compressed 4 x 2 screen of two colours with the rows given.
QByteArray handMade(const QByteArrayList& rows) {
    // The header holds width and height as 16-bit little-endian numbers, then two single bytes and
    // the palette's length: 4 bytes for two colours. The palette's own length is passed explicitly
    // because its zero bytes would end a C string.
    QByteArray out =
        "BM" + le16(4) + le16(2) + char(8) + char(1) + le16(4) + QByteArray("\x00\x00\xFF\xFF", 4);
    // A row goes out behind its 16-bit length and is not checked, which lets the tests build rows
    // that decode wrongly.
    for (const QByteArray& row : rows)
        out += le16(int(row.size())) + row;
    return out;
}

// A row that fills the width of 4 with colour 0. The length 2 keeps the zero byte.
const QByteArray fourBlack("\xFD\x00", 2);

} // namespace

// Opens saved replies of both kinds through the window and compares the picture, or the error,
// with what is expected; the last test asks isSavedCompressedReply directly. A compressed reply
// may come with or without echo and prompt, and a malformed one must be refused by name without
// touching the picture.
class TestSavedCapture : public QObject {
    Q_OBJECT

    static void openRaw(WindowFixture& fx, const QString& file) {
        AnswerFileDialog(fx.child<QFileDialog>("openRawDialog"), file);
        QTest::keyClick(&fx.window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    }

private slots:
    void opensRawAndCompressed_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QImage>("expected");

        const QImage wide = builtInTestScreen(800, 480, 3);
        // Widened to 800 x 480 so that the raw file has the size a raw reply needs, while the rest
        // of the format stays that of the model.
        FrameFormat h4 = modelAt(2).frame;
        h4.width = 800;
        h4.height = 480;
        const QImage h4Screen = builtInPaletteScreen(480, 320);
        const QImage smallScreen = builtInPaletteScreen(320, 240);
        // The selected model only sets a raw file's byte order: a compressed one is its own.
        QTest::newRow("raw, F v3.1") << 0 << rawEcho + encodeFrame(modelAt(0).frame, wide) + prompt << wide;
        QTest::newRow("raw, H 4 byte order") << 2 << rawEcho + encodeFrame(h4, wide) + prompt << wide;
        // The selected model differs from the screen on purpose: the size must come from the
        // file's header.
        QTest::newRow("compressed 480 x 320 with echo and prompt, F selected")
            << 0 << rleEcho + compressed(h4Screen) + prompt << h4Screen;
        // Without an echo, the header alone has to identify the file as compressed.
        QTest::newRow("compressed 480 x 320 alone") << 2 << compressed(h4Screen) << h4Screen;
        QTest::newRow("compressed 320 x 240 with echo, no prompt")
            << 2 << rleEcho + compressed(smallScreen) << smallScreen;
        QTest::newRow("compressed with a cut prompt")
            << 2 << rleEcho + compressed(smallScreen) + "ch" << smallScreen;
        QTest::newRow("compressed, then the next prompt and more")
            << 2 << rleEcho + compressed(smallScreen) + prompt + "\r\nch> " << smallScreen;
    }
    void opensRawAndCompressed() {
        QFETCH(int, model);
        QFETCH(QByteArray, file);
        QFETCH(QImage, expected);
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        fx.selectModel(model);
        QVERIFY(WriteWholeFile(fx.path(QStringLiteral("saved.hex")), file));
        openRaw(fx, fx.path(QStringLiteral("saved.hex")));
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
        QCOMPARE(fx.picture().size(), expected.size());
        // QImage equality also compares the pixel format, so both sides are brought to the same
        // one first.
        QCOMPARE(fx.picture().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
        QCOMPARE(fx.shown().convertToFormat(QImage::Format_RGB32),
                 expected.convertToFormat(QImage::Format_RGB32));
    }

    void malformedCompressedIsRefused_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says");
        // Rows are counted from 0 here: the second row yields three pixels where the width asks
        // for four.
        QTest::newRow("a short row") << rleEcho + handMade({fourBlack, QByteArray("\xFE\x01", 2)}) + prompt
                                     << "row 1 decodes to 3 of its 4";
        // The row has its full four pixels, but the last one is colour 5 and the palette ends at
        // colour 1.
        QTest::newRow("a colour beyond the palette")
            << handMade({QByteArray("\x03\x00\x01\x01\x05", 5), fourBlack}) + prompt << "colour 5";
        // Dropping one byte leaves the second row shorter than its stated length. In this message
        // the 1 counts complete rows.
        QTest::newRow("truncated inside a row")
            << rleEcho + handMade({fourBlack, fourBlack}).chopped(1) << "stopped after row 1 of 2";
        QTest::newRow("truncated inside the header") << rleEcho + QByteArray("BM\x04\x00", 4) << "header";
        // Nothing follows the header, so the size has to be refused before any palette or row is
        // read.
        QTest::newRow("header too large")
            << "BM" + le16(2000) + le16(2) + char(8) + char(1) + le16(4) << "2000 x 2";
        // The echo settles the kind of file: 307200 raw bytes behind it must not fall back to the
        // raw reading.
        QTest::newRow("the echo of capture rle, then raw pixels")
            << rleEcho + QByteArray(2 * 480 * 320, '\0') + prompt << "no compressed screen";
    }
    void malformedCompressedIsRefused() {
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        const QImage before = fx.picture();
        QVERIFY(WriteWholeFile(fx.path(QStringLiteral("bad.hex")), file));
        openRaw(fx, fx.path(QStringLiteral("bad.hex")));
        QCOMPARE(fx.errors.size(), 1);
        const QString message = fx.errors.first();
        QVERIFY2(message.contains(QStringLiteral("bad.hex")) && message.contains(says), qPrintable(message));
        QCOMPARE(fx.picture(), before);
        QVERIFY(fx.window().isEnabled());
    }

    // A BMP picked by mistake is no compressed reply; the raw reading judges it as today.
    void recognisesOnlyTheCompressedHeader_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("compressed");
        QTest::newRow("echo of capture rle") << rleEcho << true;
        QTest::newRow("header alone") << "BM" + le16(480) + le16(320) + char(8) + char(1) << true;
        // "BM" alone is not enough. A BMP has its file size in the next four bytes and then
        // reserved zeros, where a compressed header has 8 and 1.
        QTest::newRow("BMP picture") << "BM" + le16(0x36) + le16(0x8C) + char(0) + char(0) << false;
        QTest::newRow("raw reply") << rawEcho + QByteArray(12, '\0') << false;
        // Ends after the width, before the bytes that tell the two kinds of header apart.
        QTest::newRow("header cut short") << QByteArray("BM\xE0\x01", 4) << false;
    }
    void recognisesOnlyTheCompressedHeader() {
        QFETCH(QByteArray, head);
        QFETCH(bool, compressed);
        QCOMPARE(isSavedCompressedReply(head), compressed);
    }
};

QTEST_MAIN(TestSavedCapture)
#include "tst_savedcapture.moc"
