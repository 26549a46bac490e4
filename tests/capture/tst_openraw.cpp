#include "app/u_controls.h"
#include "decode/encode.h"
#include "image/u_paintbox.h"
#include "support/testutil.h"
#include "support/windowfixture.h"

#include <QFile>
#include <QFileDialog>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

namespace {

QByteArray SavedStream(const QByteArray& frame) {
    return "capture\r\n" + frame + "ch> ";
}

} // namespace

class TestOpenRaw : public QObject {
    Q_OBJECT

private slots:
    void loadsWithTheSelectedModel_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("trailing"); // bytes after the frame: 4 for the prompt
        QTest::newRow("F v3.1, complete stream") << 0 << "capture.hex" << 4;
        QTest::newRow("F v2.2 interleaved") << 1 << "capture.hex" << 4;
        QTest::newRow("H 4 byte order, view drawn by the caller") << 2 << "capture.hex" << 4;
        QTest::newRow("no prompt: exactly echo and frame") << 0 << "capture.hex" << 0;
        QTest::newRow("name outside ASCII") << 0 << QStringLiteral("Messung äöü 日本.hex") << 4;
    }
    void loadsWithTheSelectedModel() {
        QFETCH(int, model);
        QFETCH(QString, fileName);
        QFETCH(int, trailing);
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        QVERIFY(fx.Show());
        QTest::mouseClick(w.rgHardware->Item(model), Qt::LeftButton);
        const QImage screen = BuiltInTestScreen(800, 480, 7);
        QByteArray frame;
        if (model == 2) {
            // An 800 x 480 frame in the H 4's byte order: the F v3.1's with each pair swapped.
            frame = EncodeFrame(0, screen);
            for (int i = 0; i < frame.size(); i += 2)
                std::swap(frame[i], frame[i + 1]);
        } else {
            frame = EncodeFrame(model, screen);
        }
        QVERIFY(WriteWholeFile(fx.Path(fileName), SavedStream(frame).left(9 + frame.size() + trailing)));
        AnswerFileDialog(w.Open, fx.Path(fileName));
        w.OpenDlgClick();
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
        QCOMPARE(w.ScreenBitmap->Image(), screen);
        QCOMPARE(w.MyCanvas->Image(), screen);
        QCOMPARE(w.Geo.ModelName, QString::fromLatin1(ModelAt(model).settingsName));
        QCOMPARE(w.rgHardware->ItemIndex(), model);
        QCOMPARE(QSize(w.Geo.ScreenWidth, w.Geo.ScreenHeight), QSize(800, 480));
        QCOMPARE(qint64(w.DumpBytes.size()), qint64(768008));
    }

    void shortFileDecodesNothing() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        const QByteArray frame = EncodeFrame(0, BuiltInTestScreen(800, 480));
        QVERIFY(
            WriteWholeFile(fx.Path(QStringLiteral("short.hex")), SavedStream(frame).left(9 + 768000 - 1)));
        AnswerFileDialog(w.Open, fx.Path(QStringLiteral("short.hex")));
        Guarded(&w, [&] { w.OpenDlgClick(); });
        QCOMPARE(fx.errors.size(), 1);
        const QString message = fx.errors.first();
        QVERIFY2(message.contains(QStringLiteral("short.hex")) &&
                     message.contains(QStringLiteral("768008")) && message.contains(QStringLiteral("768009")),
                 qPrintable(message));
        QImage white(800, 480, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(w.ScreenBitmap->Image(), white);
        QVERIFY(w.isEnabled());
    }

    void cancelledAfterTinySaCapture() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        QTest::mouseClick(w.rgHardware->Item(4), Qt::LeftButton);
        const QImage tiny = BuiltInTestScreen(320, 240, 3);
        const QByteArray frame = EncodeFrame(4, tiny);
        std::copy(frame.begin(), frame.end(), w.DumpBytes.begin()); // what a capture leaves
        AnswerFileDialog(w.Open, QString());
        w.OpenDlgClick();
        const QImage& shown = w.ScreenBitmap->Image();
        QCOMPARE(shown.size(), QSize(800, 480));
        for (int k = 0; k < 800 * 480; k += 97) {
            const QRgb expected = k < 76800 ? tiny.pixel(k % 320, k / 320) : qRgb(0, 0, 0);
            QCOMPARE(shown.pixel(k % 800, k / 800), expected);
        }
        QCOMPARE(shown.pixel(799, 95), tiny.pixel(319, 239));
        QCOMPARE(shown.pixel(0, 96), qRgb(0, 0, 0));
    }
};

QTEST_MAIN(TestOpenRaw)
#include "tst_openraw.moc"
