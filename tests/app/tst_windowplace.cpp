// SPDX-License-Identifier: GPL-3.0-or-later
// The window opens where it was left, as long as that is on a screen, and the settings file
// learns of the place only when the user has changed it.
#include "app/inifile.h"
#include "app/windowplace.h"
#include "support/testutil.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Each row calls with this preferred size and the minimum below it. The preferred size gives way
// to a small screen, the minimum does not: 800 wide leaves 784 between the margins, yet the width
// stays 960.
const QSize defaultSize(990, 572);
const QSize minimum(960, 330);
const QRect laptop(0, 0, 1366, 738); // 1366 x 768 less a panel
// It starts at x 1366, where the laptop's screen ends, so a rectangle from x 1500 touches this
// monitor alone and is off every screen once it is gone.
const QRect rightMonitor(1366, 0, 1920, 1050);
} // namespace

// Checks the placing at three levels: the pure geometry of fitOnScreens, the round trip of a
// WindowPlace through a settings file, and real windows that are moved, closed and created again.
// The window tests read the file through a fresh IniFile after each close, then open another
// window to see the stored place applied.
class TestWindowPlace : public QObject {
    Q_OBJECT

private slots:
    void fitOnScreens_data() {
        QTest::addColumn<std::optional<QRect>>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("placed");
        const QList<QRect> one{laptop}, two{laptop, rightMonitor};
        // Centred on the whole screen: (1366 - 990) / 2 = 188 and (738 - 572) / 2 = 83.
        QTest::newRow("nothing stored: the default, centred")
            << std::optional<QRect>() << one << QRect(188, 83, 990, 572);
        // The expected places keep 8 pixels free at the left, right and bottom and 32 at the top.
        // Here the height becomes 560 - 32 - 8 = 520, and the centred y of 20 is raised to 32.
        QTest::newRow("nothing stored, a small screen: shrunk to it")
            << std::optional<QRect>() << QList<QRect>{QRect(0, 0, 1024, 560)} << QRect(17, 32, 990, 520);
        QTest::newRow("a screen narrower than the minimum: the minimum, its title bar in reach")
            << std::optional<QRect>() << QList<QRect>{QRect(0, 0, 800, 600)} << QRect(8, 32, 960, 560);
        QTest::newRow("on the screen: as it was")
            << std::optional<QRect>(QRect(100, 60, 1100, 600)) << one << QRect(100, 60, 1100, 600);
        QTest::newRow("on the second screen: as it was")
            << std::optional<QRect>(QRect(1500, 100, 1400, 800)) << two << QRect(1500, 100, 1400, 800);
        // The size is kept and only x changes: 1366 - 8 - 1000 = 358.
        QTest::newRow("half off the screen: moved onto it")
            << std::optional<QRect>(QRect(1000, 100, 1000, 600)) << one << QRect(358, 100, 1000, 600);
        QTest::newRow("second screen gone: the default on the first")
            << std::optional<QRect>(QRect(1500, 100, 1000, 600)) << one << QRect(188, 83, 990, 572);
        QTest::newRow("far off every screen: the default, centred")
            << std::optional<QRect>(QRect(5000, 3000, 1000, 600)) << two << QRect(188, 83, 990, 572);
        // Both sides shrink to the room within the margins, 1366 - 16 = 1350 and 738 - 40 = 698,
        // which leaves 8, 32 as the one possible corner.
        QTest::newRow("larger than the screen: shrunk and moved onto it")
            << std::optional<QRect>(QRect(-50, -20, 1600, 900)) << one << QRect(8, 32, 1350, 698);
        QTest::newRow("title bar above the screen: moved down")
            << std::optional<QRect>(QRect(100, 5, 1000, 600)) << one << QRect(100, 32, 1000, 600);
        QTest::newRow("no screens known: as stored")
            << std::optional<QRect>(QRect(1, 2, 1000, 600)) << QList<QRect>{} << QRect(1, 2, 1000, 600);
    }
    void fitOnScreens() {
        QFETCH(std::optional<QRect>, stored);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, placed);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::fitOnScreens(stored, defaultSize, minimum, screens), placed);
    }

    void readAndWrite_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<std::optional<WindowPlace>>("place");
        QTest::newRow("nothing") << QByteArray() << std::optional<WindowPlace>();
        // A negative X is a valid place, not a sign of a damaged entry.
        QTest::newRow("whole")
            << QByteArray("[Window]\r\nX=-8\r\nY=40\r\nWidth=1200\r\nHeight=700\r\nMaximized=1\r\n")
            << std::optional<WindowPlace>({QRect(-8, 40, 1200, 700), true});
        QTest::newRow("no Maximized: not maximised")
            << QByteArray("[Window]\r\nX=1\r\nY=2\r\nWidth=1000\r\nHeight=600\r\n")
            << std::optional<WindowPlace>({QRect(1, 2, 1000, 600), false});
        // Position and size count only as a whole: one missing or unreadable number gives no place
        // at all, whereas a missing Maximized merely means false.
        QTest::newRow("height missing")
            << QByteArray("[Window]\r\nX=1\r\nY=2\r\nWidth=1000\r\n") << std::optional<WindowPlace>();
        QTest::newRow("not a number")
            << QByteArray("[Window]\r\nX=1\r\nY=two\r\nWidth=1000\r\nHeight=600\r\n")
            << std::optional<WindowPlace>();
        QTest::newRow("no size") << QByteArray("[Window]\r\nX=1\r\nY=2\r\nWidth=0\r\nHeight=600\r\n")
                                 << std::optional<WindowPlace>();
    }
    void readAndWrite() {
        QFETCH(QByteArray, ini);
        QFETCH(std::optional<WindowPlace>, place);
        QTemporaryDir dir;
        const IniFile read(dir.filePath(QStringLiteral("PanelSnap.ini")), ini);
        QCOMPARE(readWindowPlace(read, QStringLiteral("Window")), place);
        // Rows without a place have nothing to write, and *place below needs a value.
        if (!place)
            return;
        IniFile written(dir.filePath(QStringLiteral("PanelSnap.ini")));
        writeWindowPlace(written, QStringLiteral("Window"), *place);
        // Read through a new IniFile, so the comparison does not lean on what the written object
        // holds in memory.
        QCOMPARE(readWindowPlace(IniFile(written.fileName()), QStringLiteral("Window")), place);
    }

    // Moved and resized, the window writes its place when it closes and opens there again;
    // left alone, it writes nothing.
    void windowRemembersItsPlace() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        fx.window().close();
        // No file at all shows that closing an untouched window writes nothing.
        QVERIFY(!fx.iniExists());

        fx.create();
        QVERIFY(fx.show());
        // Both coordinates and both sides change. The size is built up from the minimum because a
        // smaller one would be enlarged and never equal the expected rectangle.
        const QRect moved(fx.window().geometry().topLeft() + QPoint(-3, 7),
                          fx.window().minimumSize() + QSize(41, 33));
        fx.window().setGeometry(moved);
        // A geometry change may arrive late, so wait for it before closing stores the place.
        QTRY_COMPARE(fx.window().geometry(), moved);
        fx.window().close();
        QCOMPARE(readWindowPlace(IniFile(fx.iniPath()), QStringLiteral("Window")),
                 std::optional<WindowPlace>({moved, false}));

        fx.create();
        // Compared before and after showing: the place is already set on creation, and showing
        // must not shift it.
        QCOMPARE(fx.window().geometry(), moved);
        QVERIFY(fx.show());
        QCOMPARE(fx.window().geometry(), moved);
        const QByteArray before = fx.iniContent();
        fx.window().close();
        QCOMPARE(fx.iniContent(), before);
    }

    // A second window keeps its place under its own section, and opens there again rather
    // than below the first.
    void eachWindowHasItsOwnPlace() {
        WindowFixture fx;
        MainWindow& first = fx.create();
        QVERIFY(fx.show());
        // The action returns no window, so the new one is found as the MainWindow absent from the
        // list taken before. An earlier second window still awaiting deletion is in that list and
        // is not mistaken for it.
        const auto openSecond = [&first]() -> MainWindow* {
            const QList<QWidget*> before = QApplication::topLevelWidgets();
            first.newWindowAction()->trigger();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<MainWindow*>(w); window && !before.contains(w))
                    return window;
            return nullptr;
        };
        MainWindow* second = openSecond();
        QVERIFY(second);
        QCOMPARE(second->windowNumber(), 2);
        const QRect moved(QPoint(60, 50), second->minimumSize() + QSize(20, 10));
        second->setGeometry(moved);
        QTRY_COMPARE(second->geometry(), moved);
        second->close(); // deletes itself
        QCOMPARE(readWindowPlace(IniFile(fx.iniPath()), QStringLiteral("Window 2")),
                 std::optional<WindowPlace>({moved, false}));
        // The first window was never moved, so its own section must hold no place.
        QVERIFY(!readWindowPlace(IniFile(fx.iniPath()), QStringLiteral("Window")));

        // The old pointer is dead after close() and must be replaced before use.
        second = openSecond();
        QVERIFY(second);
        QCOMPARE(second->geometry(), moved);
        second->close();
    }

    void maximisedStaysMaximised() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        // Taken before maximising, as this is the geometry that must be stored and later restored.
        const QRect normal = fx.window().geometry();
        fx.window().showMaximized();
        QTRY_VERIFY(fx.window().isMaximized());
        fx.window().close();
        const std::optional<WindowPlace> stored =
            readWindowPlace(IniFile(fx.iniPath()), QStringLiteral("Window"));
        // QVERIFY leaves the test when nothing was stored, which protects the dereference below.
        QVERIFY(stored && stored->maximized);
        QCOMPARE(stored->geometry, normal);

        fx.create();
        QVERIFY(fx.show());
        QVERIFY(fx.window().isMaximized());
        fx.window().showNormal();
        QTRY_COMPARE(fx.window().geometry(), normal);
    }
};

int main(int argc, char** argv) {
    // A laptop's 1366 x 768 screen, on which the window fits as it does for a user; the
    // offscreen platform's own screen is narrower than the window.
    QTemporaryDir dir;
    const QString screens = dir.filePath(QStringLiteral("screens.json"));
    WriteWholeFile(screens, R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    // Must precede QApplication, whose constructor loads the platform plugin and its screens;
    // QTEST_MAIN would leave no room for this.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.toLocal8Bit());
    QApplication app(argc, argv);
    TestWindowPlace test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_windowplace.moc"
