// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/encode.h"
#include "decode/models.h"
#include "support/testscreens.h"
#include "support/testutil.h"
#include "support/windowfixture.h"
#include "support/wirebytes.h"

#include <QFile>
#include <QFileDialog>
#include <QShortcut>
#include <QTest>

namespace {

// Lays out a saved reply as 9 bytes of echo, the frame and a 4-byte prompt, so an 800 x 480 frame
// of 768000 bytes gives 768013. The tests cut the result with left() to drop the prompt or to lose
// a byte of the frame.
QByteArray savedStream(const QByteArray& frame) {
    return "capture\r\n" + frame + "ch> ";
}

} // namespace

// Drives the window from its shortcut to the picture: a test writes a file into the fixture's
// folder, answers the dialog with it, then reads the collected errors and the picture. A good file
// must replace the picture without an error; a short file or a cancelled dialog must leave it as
// it was.
class TestOpenRaw : public QObject {
    Q_OBJECT

    // The window's own way in: Ctrl+Shift+O, answered with this file (or cancelled).
    static void openRaw(WindowFixture& fx, const QString& file) {
        // The answer is set up before the key click that asks for the file; a null file name
        // stands for cancelling.
        AnswerFileDialog(fx.child<QFileDialog>("openRawDialog"), file);
        QTest::keyClick(&fx.window(), Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    }

private slots:
    void loadsWithTheSelectedModel_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("trailing"); // bytes after the frame: 4 for the prompt
        QTest::newRow("F v3.1, complete stream") << 0 << "capture.hex" << 4;
        QTest::newRow("F v2.2 interleaved") << 1 << "capture.hex" << 4;
        QTest::newRow("H 4 byte order") << 2 << "capture.hex" << 4;
        QTest::newRow("no prompt: exactly echo and frame") << 0 << "capture.hex" << 0;
        QTest::newRow("name outside ASCII") << 0 << QStringLiteral("Messung äöü 日本.hex") << 4;
    }
    void loadsWithTheSelectedModel() {
        QFETCH(int, model);
        QFETCH(QString, fileName);
        QFETCH(int, trailing);
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        fx.selectModel(model);
        const QImage screen = builtInTestScreen(800, 480, 7);
        // The size is overwritten because the selected model may have another screen, while the
        // file must hold the 768000 bytes of an 800 x 480 frame.
        FrameFormat format = modelAt(model).frame;
        format.width = 800;
        format.height = 480;
        const QByteArray frame = encodeFrame(format, screen);
        // With trailing 4 the whole 768013 bytes are written; with 0 the cut falls after 768009,
        // exactly where the frame ends.
        QVERIFY(WriteWholeFile(fx.path(fileName), savedStream(frame).left(9 + frame.size() + trailing)));
        openRaw(fx, fx.path(fileName));
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
        QCOMPARE(fx.picture(), screen);
        QCOMPARE(fx.shown(), screen);
    }

    // A screen larger than the view's room (an 800 x 480 model selected, a 1024 x 600 compressed
    // reply opened) scrolls inside it: the panels beside and below stay in sight.
    void largerScreenStaysInsideTheView() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        const QImage screen = builtInPaletteScreen(1024, 600);
        QVERIFY(WriteWholeFile(fx.path(QStringLiteral("big.hex")),
                               WireBytes::rleEcho + WireBytes::compressed(screen) + WireBytes::prompt));
        openRaw(fx, fx.path(QStringLiteral("big.hex")));
        QVERIFY2(fx.errors.isEmpty(), qPrintable(fx.errors.join('\n')));
        QCOMPARE(fx.picture(), screen);
        const QRect view = fx.placeOf(fx.child<QWidget>("viewScroller"));
        for (const char* panel : {"hardwareGroup", "drawingGroup", "settingsGroup"})
            QVERIFY2(!view.intersects(fx.placeOf(fx.child<QWidget>(panel))), panel);
        QVERIFY(fx.window().rect().contains(view));
    }

    void shortFileChangesNothing() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        const QImage before = fx.picture();
        const QByteArray frame = encodeFrame(modelAt(0).frame, builtInTestScreen(800, 480));
        // 9 + 768000 - 1 = 768008 bytes: the echo is whole and the frame lacks its last byte. The
        // message must name both this size and the 768009 needed.
        QVERIFY(
            WriteWholeFile(fx.path(QStringLiteral("short.hex")), savedStream(frame).left(9 + 768000 - 1)));
        openRaw(fx, fx.path(QStringLiteral("short.hex")));
        QCOMPARE(fx.errors.size(), 1);
        const QString message = fx.errors.first();
        QVERIFY2(message.contains(QStringLiteral("short.hex")) &&
                     message.contains(QStringLiteral("768008")) && message.contains(QStringLiteral("768009")),
                 qPrintable(message));
        QCOMPARE(fx.picture(), before);
        QVERIFY(fx.window().isEnabled());
    }

    void cancelChangesNothing() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        fx.selectModel(4);
        // Taken after the model is selected, so a difference later can only come from the
        // cancelled dialog.
        const QImage before = fx.picture();
        openRaw(fx, QString());
        QCOMPARE(fx.picture(), before);
        QVERIFY(fx.errors.isEmpty());
    }
};

QTEST_MAIN(TestOpenRaw)
#include "tst_openraw.moc"
