/*
 * Checks that chooseFLayout tells from the bytes alone which of two 800 x 480 layouts a frame was
 * sent in. Each screen is encoded as one model and the choice must name that model, with a clear
 * margin between the two scores. A tie and a frame of another size are tried separately.
 */
#include "decode/encode.h"
#include "decode/flayout.h"
#include "decode/palettescreen.h"
#include "decode/types.h"

#include <QPainter>
#include <QTest>

namespace {

int modelNamed(const char* settingsName) {
    // Gives -1 for an unknown name, a value outside the model indexes, which start at 0.
    return findModelBySettingsName(QString::fromLatin1(settingsName)).value_or(-1);
}

// Nearly all one colour, with a few boxes and a line of text: little for the choice to go on.
QImage mostlyFlatScreen() {
    QImage img(800, 480, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 64));
    QPainter p(&img);
    p.fillRect(QRect(700, 0, 100, 60), QColor(136, 136, 136));
    p.fillRect(QRect(700, 420, 100, 60), QColor(248, 252, 248));
    p.setPen(QColor(248, 252, 0));
    p.drawText(QRect(10, 10, 300, 20), Qt::AlignLeft, QStringLiteral("CH0 S11"));
    return img;
}

} // namespace

class TestFLayout : public QObject {
    Q_OBJECT
private slots:
    void choosesTheLayoutItWasSentIn_data();
    void choosesTheLayoutItWasSentIn();
    void uniformScreenKeepsV31();
    void refusesOtherSizes();
};

void TestFLayout::choosesTheLayoutItWasSentIn_data() {
    QTest::addColumn<QImage>("screen");
    QTest::addColumn<int>("model");
    const QImage builtIn = builtInTestScreen(800, 480, 5);
    const QImage instrument = builtInPaletteScreen(800, 480);
    const QImage flat = mostlyFlatScreen();
    // Every screen is sent both ways, so a choice that always favoured one layout would fail half
    // of the six rows.
    for (const char* name : {"F v3.1", "F v2.2"}) {
        QTest::addRow("built-in test screen as %s", name) << builtIn << modelNamed(name);
        QTest::addRow("instrument screen as %s", name) << instrument << modelNamed(name);
        QTest::addRow("mostly flat screen as %s", name) << flat << modelNamed(name);
    }
}

void TestFLayout::choosesTheLayoutItWasSentIn() {
    QFETCH(QImage, screen);
    QFETCH(int, model);
    const QByteArray frame = encodeFrame(modelAt(model).frame, screen);
    const FLayoutChoice choice = chooseFLayout(frame.constData(), frame.size());
    QCOMPARE(choice.model, model);
    // Not by a hair: read the wrong way the picture breaks in clearly more places. Four
    // half-size copies (v2.2 read as rows) still look like a screen, so the margin is modest there.
    const qint64 pairs = 799 * 480;
    const bool plain = model == modelNamed("F v3.1");
    // A row of 800 pixels has 799 side-by-side pairs, which makes 383520 in the frame. A score
    // counts the pairs that hold together, so what is left over are the breaks.
    const qint64 rightBreaks = pairs - (plain ? choice.plainScore : choice.quadrantScore);
    const qint64 wrongBreaks = pairs - (plain ? choice.quadrantScore : choice.plainScore);
    // This is wrong >= 1.05 x right in whole numbers: 10000 breaks the right way call for at least
    // 10500 the wrong way.
    QVERIFY2(20 * wrongBreaks >= 21 * rightBreaks,
             qPrintable(QStringLiteral("%1 breaks against %2").arg(rightBreaks).arg(wrongBreaks)));
}

void TestFLayout::uniformScreenKeepsV31() {
    QImage screen(800, 480, QImage::Format_RGB32);
    screen.fill(qRgb(0, 0, 0));
    // Sent as v2.2 on purpose. One colour gives the same picture in either layout, so the scores
    // tie, and the tie must go to v3.1.
    const QByteArray frame = encodeFrame(modelAt(modelNamed("F v2.2")).frame, screen);
    const FLayoutChoice choice = chooseFLayout(frame.constData(), frame.size());
    QCOMPARE(choice.plainScore, choice.quadrantScore);
    QCOMPARE(choice.model, modelNamed("F v3.1"));
}

void TestFLayout::refusesOtherSizes() {
    // That is 307200 bytes, where 800 x 480 pixels of two bytes each need 768000.
    const QByteArray frame(480 * 320 * 2, '\0');
    QVERIFY_THROWS_EXCEPTION(PanelError, chooseFLayout(frame.constData(), frame.size()));
}

QTEST_MAIN(TestFLayout)
#include "tst_flayout.moc"
