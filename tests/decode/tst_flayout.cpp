// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/encode.h"
#include "decode/flayout.h"
#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"
#include "instrumentscreen.h"
#include "support/testscreens.h"

#include <QTest>
#include <algorithm>

namespace {

int modelNamed(const char* settingsName) {
    // Gives -1 for an unknown name, a value outside the model indexes, which start at 0.
    return findModelBySettingsName(QString::fromLatin1(settingsName)).value_or(-1);
}

const int v31 = modelNamed("F v3.1");
const int v22 = modelNamed("F v2.2");

// Beyond the shared table: screens that once looked like traps for one of the two measures.
std::vector<NamedScreen> harderScreens() {
    const int w = 800, h = 480;
    // Every other pixel lit over a large block: a v2.2 frame makes it four flat quadrants, whose
    // colours differ at every v2.2 neighbour and at no v3.1 one.
    QImage dithered = InstrumentScreen(w, h, false, 1).image();
    for (int y = 100; y < 300; ++y)
        for (int x = 100; x < 500; ++x)
            dithered.setPixel(x, y, (x + y) % 2 ? qRgb(248, 252, 248) : qRgb(0, 0, 0));
    // Stripes that repeat every half screen and down the whole screen: both readings are stripes.
    QImage stripes(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x) {
        const int phase = x % 40;
        const QRgb c = phase < 3 ? qRgb(248, 252, 0) : phase == 17 ? qRgb(0, 252, 248) : qRgb(0, 0, 0);
        for (int y = 0; y < h; ++y)
            stripes.setPixel(x, y, c);
    }
    return {
        {QStringLiteral("the stand-in's screen with a dithered block"), dithered, true, true},
        {QStringLiteral("the stand-in's spectrum screen, dotted grid"),
         InstrumentScreen(w, h, true, 3).image(), true, true},
        {QStringLiteral("stripes repeating every half screen"), stripes, false, false},
    };
}

std::vector<NamedScreen> allScreens() {
    std::vector<NamedScreen> screens = fLayoutScreens();
    for (NamedScreen& s : harderScreens())
        screens.push_back(std::move(s));
    return screens;
}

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
    for (const NamedScreen& s : allScreens())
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

// The ratio (v3.1's neighbours over v2.2's, by repeats and by distance) keeps the two kinds of
// frame apart with room to spare: every v3.1 frame that can prove its layout at least
// `margin` times the v3.1 threshold, every such v2.2 frame at most the v2.2 threshold over
// `margin`. The whole table is printed, the screens that prove nothing too.
void TestFLayout::marginOverTheTable() {
    constexpr double margin = 3.0;
    double lowestPlain = 1e300, highestQuadrants = 0;
    QString lowestName, highestName;
    qInfo("%-50s %-6s %10s | rows: repeats / distance / balance | columns: same | verdict", "screen", "sent",
          "ratio");
    for (const NamedScreen& s : fLayoutScreens()) {
        for (const int sent : {v31, v22}) {
            const FLayoutEvidence e = measureFLayout(encodeFrame(modelAt(sent).frame, s.image));
            const char* verdict = e.showsPlain() ? "v3.1" : e.showsQuadrants() ? "v2.2" : "nothing";
            const auto direction = [](const FLayoutEvidence::Direction& d) {
                return d.usable() ? QString::asprintf("%9.2f %6.2f %4.2f", d.repeatRatio(), d.distanceRatio(),
                                                      d.balance())
                                  : QStringLiteral("%1").arg(QStringLiteral("unusable"), 21);
            };
            qInfo("%-50s %-6s %10.2f | %s | %s | %s", qPrintable(s.name), modelAt(sent).settingsName,
                  e.ratio(), qPrintable(direction(e.rows)), qPrintable(direction(e.columns)), verdict);
            if (!(sent == v31 ? s.provesPlain : s.provesQuadrants))
                continue;
            if (sent == v31 && e.ratio() < lowestPlain) {
                lowestPlain = e.ratio();
                lowestName = s.name;
            } else if (sent == v22 && e.ratio() > highestQuadrants) {
                highestQuadrants = e.ratio();
                highestName = s.name;
            }
        }
    }
    qInfo("lowest v3.1 ratio %.2f (%s), %.1fx the threshold %.1f", lowestPlain, qPrintable(lowestName),
          lowestPlain / FLayoutEvidence::plainRatio, FLayoutEvidence::plainRatio);
    qInfo("highest v2.2 ratio %.2f (%s), %.1fx below the threshold %.1f", highestQuadrants,
          qPrintable(highestName), FLayoutEvidence::quadrantRatio / highestQuadrants,
          FLayoutEvidence::quadrantRatio);
    QVERIFY2(lowestPlain >= margin * FLayoutEvidence::plainRatio, qPrintable(lowestName));
    QVERIFY2(highestQuadrants * margin <= FLayoutEvidence::quadrantRatio, qPrintable(highestName));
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
