// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/encode.h"
#include "decode/flayout.h"
#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"
#include "support/testscreens.h"

#include <QTest>
#include <algorithm>

namespace {

int modelNamed(const char* settingsName) {
    return findModelBySettingsName(QString::fromLatin1(settingsName)).value_or(-1);
}

const int v31 = modelNamed("F v3.1");
const int v22 = modelNamed("F v2.2");

} // namespace

class TestFLayout : public QObject {
    Q_OBJECT
private slots:
    void selectionStandsUnlessTheFrameProvesTheOther_data();
    void selectionStandsUnlessTheFrameProvesTheOther();
    void marginOverTheTable();
    void settlesThePicture();
    void refusesOtherSizes();
};

void TestFLayout::selectionStandsUnlessTheFrameProvesTheOther_data() {
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("sent");
    QTest::addColumn<bool>("provable");
    for (const NamedScreen& s : fLayoutScreens())
        for (const int sent : {v31, v22})
            QTest::addRow("%s, sent as %s", qPrintable(s.name), modelAt(sent).settingsName)
                << encodeFrame(modelAt(sent).frame, s.image) << sent
                << (sent == v31 ? s.provesPlain : s.provesQuadrants);
}

void TestFLayout::selectionStandsUnlessTheFrameProvesTheOther() {
    QFETCH(QByteArray, frame);
    QFETCH(int, sent);
    QFETCH(bool, provable);
    const int other = sent == v31 ? v22 : v31;
    // Either selection ends on the layout the frame was sent in when the frame proves it, and
    // stays as it was when it does not.
    QCOMPARE(chooseFLayout(sent, frame), sent);
    QCOMPARE(chooseFLayout(other, frame), provable ? sent : other);
    // Models of other families are none of its business.
    QCOMPARE(chooseFLayout(modelNamed("H 4"), frame), modelNamed("H 4"));
}

// The ratio (v3.1's neighbours repeating over v2.2's) keeps the two kinds of frame apart: every
// v3.1 frame above the v3.1 threshold, every v2.2 frame below the v2.2 one, with room to spare.
void TestFLayout::marginOverTheTable() {
    double lowestPlain = 1e9, highestQuadrants = 0;
    for (const NamedScreen& s : fLayoutScreens()) {
        for (const int sent : {v31, v22}) {
            if (!(sent == v31 ? s.provesPlain : s.provesQuadrants))
                continue;
            const FLayoutEvidence e = measureFLayout(encodeFrame(modelAt(sent).frame, s.image));
            qInfo("%-42s %s: ratio %9.2f, rows %.3f/%.3f/%.3f, columns %.3f/%.3f/%.3f, balance %.2f",
                  qPrintable(s.name), modelAt(sent).settingsName, e.ratio(), e.rows.plain, e.rows.within,
                  e.rows.between, e.columns.plain, e.columns.within, e.columns.between, e.blockBalance);
            if (sent == v31)
                lowestPlain = std::min(lowestPlain, e.ratio());
            else
                highestQuadrants = std::max(highestQuadrants, e.ratio());
        }
    }
    qInfo("lowest v3.1 ratio %.2f (threshold %.1f), highest v2.2 ratio %.2f (threshold %.1f)", lowestPlain,
          FLayoutEvidence::plainRatio, highestQuadrants, FLayoutEvidence::quadrantRatio);
    // A dotted grid (the stand-in's screen) comes closest: a dotted line of a v2.2 screen is a
    // solid one in one half of the frame, and a dotted line of a v3.1 screen never repeats on
    // the next row.
    QVERIFY2(lowestPlain >= 1.3 * FLayoutEvidence::plainRatio, qPrintable(QString::number(lowestPlain)));
    QVERIFY2(highestQuadrants * 1.3 <= FLayoutEvidence::quadrantRatio,
             qPrintable(QString::number(highestQuadrants)));
}

// Read the wrong way first, the picture is decoded again; read the right way it is left alone.
void TestFLayout::settlesThePicture() {
    const QImage screen = builtInTestScreen(800, 480, 5);
    const QByteArray frame = encodeFrame(modelAt(v22).frame, screen);
    QImage picture;
    decodeFrame(modelAt(v31).frame, frame.constData(), frame.size(), picture);
    QVERIFY(picture != screen);
    QCOMPARE(settleFLayout(v31, frame, picture), v22);
    QCOMPARE(picture, screen);
    QCOMPARE(settleFLayout(v22, frame, picture), v22);
    QCOMPARE(picture, screen);
}

void TestFLayout::refusesOtherSizes() {
    const QByteArray frame(480 * 320 * 2, '\0');
    QVERIFY_THROWS_EXCEPTION(PanelError, measureFLayout(frame));
    QVERIFY_THROWS_EXCEPTION(PanelError, chooseFLayout(v31, frame));
}

QTEST_MAIN(TestFLayout)
#include "tst_flayout.moc"
