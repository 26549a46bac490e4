// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windowfixture.h"

#include "app/ui/aboutwindow.h"
#include "app/ui/hardwaregroup.h"
#include "app/ui/helpwindow.h"
#include "app/ui/screenview.h"
#include "decode/models.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Starts the main window through WindowFixture and checks what a user would see: sizes, captions,
// the picture and the status text, along with the bytes of the settings file and the errors
// reported. Each test has its own fixture, so nothing carries over from one to the next. A
// settings file has to be written before create(), which reads it, and the window has to be shown
// before tests that check visibility or send keys. Several tests rest on one rule: settings are
// written when a choice is made, not at start-up or on closing.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    // The item is the place in the model list, so H 4 is item 2 with a 480 x 320 view. In every
    // row iniAfter repeats ini byte for byte.
    void startUp_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("item");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("resizeShown");
        QTest::addColumn<bool>("resizeTicked");
        QTest::addColumn<QByteArray>("iniAfter"); // empty: no file at all

        // Nothing is written at start-up, not even a file in a loose form that a write would tidy.
        QTest::newRow("no settings file")
            << QByteArray() << 0 << QSize(800, 480) << false << true << QByteArray();
        // Spaces around the key and the name are ignored in reading. The bare line feeds would
        // become CR LF if the window wrote the file, so a write would show.
        QTest::newRow("H 4 stored") << QByteArray("[VNA type]\n Type = H 4 \n") << 2 << QSize(480, 320)
                                    << true << true << QByteArray("[VNA type]\n Type = H 4 \n");
        // The stored name need not be the caption: item 3 is listed as NanoVNA H (2.8").
        QTest::newRow("Tavro stored") << QByteArray("[VNA type]\nType=Tavro\n") << 3 << QSize(320, 240)
                                      << true << true << QByteArray("[VNA type]\nType=Tavro\n");
        QTest::newRow("lower-case name matches nothing: first model, name kept")
            << QByteArray("[VNA type]\n Type = h 4 \n") << 0 << QSize(800, 480) << false << true
            << QByteArray("[VNA type]\n Type = h 4 \n");
        // The one row with a Resize entry; without an entry the box starts ticked.
        QTest::newRow("tinySA with Resize off")
            << QByteArray("[VNA type]\nType=tinySA\n[Picture]\nResize=0\n") << 4 << QSize(320, 240) << true
            << false << QByteArray("[VNA type]\nType=tinySA\n[Picture]\nResize=0\n");
        QTest::newRow("first model stored")
            << QByteArray("[VNA type]\n Type = F v3.1 \n") << 0 << QSize(800, 480) << false << true
            << QByteArray("[VNA type]\n Type = F v3.1 \n");
    }
    void startUp() {
        QFETCH(QByteArray, ini);
        QFETCH(int, item);
        QFETCH(QSize, view);
        QFETCH(bool, resizeShown);
        QFETCH(bool, resizeTicked);
        QFETCH(QByteArray, iniAfter);
        WindowFixture fx;
        if (!ini.isEmpty())
            fx.writeIni(ini);
        MainWindow& w = fx.create();

        auto* hardware = fx.child<HardwareGroup>("hardwareGroup");
        QCOMPARE(hardware->currentIndex(), item);
        QCOMPARE(hardware->list()->currentIndex(), item);
        QCOMPARE(fx.view()->size(), view);
        QCOMPARE(fx.picture().size(), view);
        auto* resize = fx.child<QCheckBox>("resizeBox");
        // The window is not shown in this test, so isVisible() would be false in any case.
        // isVisibleTo() tells whether the box would appear along with the window.
        QCOMPARE(resize->isVisibleTo(&w), resizeShown);
        // The tick is checked even where the box is hidden, as for the first model, since the two
        // are independent.
        QCOMPARE(resize->isChecked(), resizeTicked);
        QCOMPARE(fx.iniContent(), iniAfter);
        // Empty content alone would not tell a missing file from an empty one.
        QCOMPARE(fx.iniExists(), !iniAfter.isEmpty());
        QVERIFY(fx.errors.isEmpty());
    }

    void windowAfterStartUp() {
        WindowFixture fx;
        MainWindow& w = fx.create();
        QVERIFY(fx.show());
        QCOMPARE(w.windowTitle(), QStringLiteral("Panel Snap SE v.0.96"));
        // It grows: any size from its minimum up, maximised too.
        QVERIFY(w.minimumSize().width() < w.maximumSize().width());
        QVERIFY(w.minimumSize().height() < w.maximumSize().height());
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
        // The device with no settings file. The status text below puts the Windows device prefix
        // before it and leaves it as typed elsewhere.
        QCOMPARE(fx.child<QLineEdit>("deviceEdit")->text(), QStringLiteral("9"));
#ifdef Q_OS_WIN
        QCOMPARE(fx.statusText(), QStringLiteral("Port \\\\.\\9 closed"));
#else
        QCOMPARE(fx.statusText(), QStringLiteral("Port 9 closed"));
#endif
        QVERIFY(fx.child<QToolButton>("lineToolButton")->isChecked());
        // text() returns the ampersand too; it marks the letter that works with Alt.
        const std::pair<const char*, QString> captions[] = {{"configureButton", "Configure"},
                                                            {"openButton", "Open COM port"},
                                                            {"captureButton", "Get screenshot"},
                                                            {"saveButton", "Save As"},
                                                            {"helpButton", "&Help"},
                                                            {"aboutButton", "About..."}};
        for (const auto& [name, caption] : captions)
            QCOMPARE(fx.child<QPushButton>(name)->text(), caption);
        auto* hardware = fx.child<HardwareGroup>("hardwareGroup");
        QCOMPARE(hardware->list()->itemText(0), QStringLiteral("NanoVNA-F v3,1"));
        QCOMPARE(hardware->list()->itemText(3), QStringLiteral("NanoVNA H (2.8\")"));
        QCOMPARE(hardware->list()->count(), modelCount());
        // The view shows the blank picture.
        QCOMPARE(fx.picture().pixel(400, 240), qRgb(255, 255, 255));
        QCOMPARE(fx.shown(), fx.picture());
    }

    void aboutAndHelpShowModally() {
        WindowFixture fx;
        MainWindow& w = fx.create();
        QVERIFY(fx.show());
        // Both windows are children of the main window from the start, only hidden.
        auto* about = w.findChild<AboutWindow*>();
        auto* help = w.findChild<HelpWindow*>();
        QVERIFY(about && help && !about->isVisible() && !help->isVisible());
        // About comes twice to show that it opens again after it has been closed.
        for (QDialog* window :
             {static_cast<QDialog*>(about), static_cast<QDialog*>(about), static_cast<QDialog*>(help)}) {
            bool shownModal = false;
            // The click below blocks while the modal window is open, so this is queued first and
            // runs in that window's event loop. It only notes the result, because a failed QVERIFY
            // in the lambda would return from the lambda and not from the test.
            QTimer::singleShot(0, window, [&] {
                shownModal = window->isVisible() && QApplication::activeModalWidget() == window;
                window->close();
            });
            QTest::mouseClick(fx.child<QPushButton>(window == help ? "helpButton" : "aboutButton"),
                              Qt::LeftButton);
            QVERIFY(shownModal);
            QVERIFY(!window->isVisible());
        }
    }

    void selectingModels() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        auto* resize = fx.child<QCheckBox>("resizeBox");
        fx.selectModel(2);
        QCOMPARE(resize->isVisible(), true);
        // Unticked while visible, then carried through the next two models, which ends as Resize=0
        // in the file below.
        resize->setChecked(false);
        fx.selectModel(1);
        QCOMPARE(fx.picture().size(), QSize(800, 480));
        QVERIFY(!resize->isVisible());
        QVERIFY(!resize->isChecked()); // hiding keeps the tick
        fx.selectModel(4);
        QCOMPARE(fx.view()->size(), QSize(320, 240));
        QVERIFY(fx.viewShowsPictureWhole());
        // Just the last model chosen is stored, with CR LF line ends and a blank line between the
        // sections.
        QCOMPARE(fx.iniContent(), QByteArray("[VNA type]\r\nType=tinySA\r\n\r\n[Picture]\r\nResize=0\r\n"));
        // The SV's 1024 x 600 screen scrolls inside the view's room; the panels stay in sight.
        fx.selectModel(*findModelBySettingsName(QStringLiteral("SV4401A")));
        QCOMPARE(fx.picture().size(), QSize(1024, 600));
        QCOMPARE(fx.child<QLabel>("hardwareNote")->text(), QStringLiteral("Screen 1024 x 600"));
        // The scroller is measured, not the view, because the view inside it is as large as the
        // picture and reaches past the visible room.
        const QRect view = fx.placeOf(fx.child<QScrollArea>("viewScroller"));
        QVERIFY(fx.window().rect().contains(view));
        for (const char* panel : {"hardwareGroup", "drawingGroup", "settingsGroup"})
            QVERIFY2(!view.intersects(fx.placeOf(fx.child<QWidget>(panel))), panel);
        QVERIFY(fx.iniContent().contains("Type=SV4401A\r\n"));
    }

    // Neither choosing a model nor a screenshot refused at once touches a marked picture: the
    // picture changes only when a new one has come whole.
    void pictureStaysUntilANewOneComes() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        QImage screen(480, 320, QImage::Format_RGB32);
        screen.fill(Qt::darkCyan);
        // Pasting gives a known picture without an instrument. Its 480 x 320 differs from the
        // screens of both models chosen below, so a picture replaced or resized on the way would
        // show.
        QGuiApplication::clipboard()->setImage(screen);
        QTest::keySequence(&fx.window(), QKeySequence(Qt::CTRL | Qt::Key_V));
        // The line tool is the one chosen at start-up, so this drag draws a line.
        QTest::mousePress(fx.view(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(fx.view(), QPoint(200, 100));
        QTest::mouseRelease(fx.view(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 100));
        const QImage marked = fx.picture();
        // Without a visible mark the comparisons below would prove nothing.
        QVERIFY(marked != screen);
        fx.selectModel(4);
        fx.selectModel(0);
        QCOMPARE(fx.picture(), marked);
        QCOMPARE(fx.shown(), marked);
        QVERIFY(fx.viewShowsPictureWhole());
        // No port was opened, so the request is refused at once, with a status text and no error.
        QTest::mouseClick(fx.child<QPushButton>("captureButton"), Qt::LeftButton);
        QVERIFY(fx.statusText().contains(QStringLiteral("not open")));
        QCOMPARE(fx.picture(), marked);
        QCOMPARE(fx.shown(), marked);
        QVERIFY(fx.errors.isEmpty());
        // The picture and its mark are still two steps back.
        QTest::keySequence(&fx.window(), QKeySequence(Qt::CTRL | Qt::Key_Z));
        // One undo takes the mark away, so neither the model choices nor the refused screenshot
        // added a step of their own.
        QCOMPARE(fx.picture(), screen);
    }

    // Every choice is written when it is made; closing writes nothing more.
    void closeWritesNothing() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        fx.window().close();
        QVERIFY(!fx.iniExists());

        // The lower-case name matches no model, so the window falls back to the first one. If
        // closing wrote the model in use, these bytes would change.
        const QByteArray stored("[COM]\r\nPort=/dev/ttyUSB3\r\n\r\n[VNA type]\r\nType=h 4\r\n");
        fx.writeIni(stored);
        // The window is made anew, since the settings are read only at that point.
        MainWindow& w = fx.create();
        QCOMPARE(fx.child<QLineEdit>("deviceEdit")->text(), QStringLiteral("/dev/ttyUSB3"));
        w.close();
        QCOMPARE(fx.iniContent(), stored);
    }

    void closeWithUnwritableSettingsStillCloses() {
        WindowFixture fx;
        // A folder where the settings file should be: nothing can be written there.
        QVERIFY(QDir().mkpath(fx.iniPath()));
        MainWindow& w = fx.create();
        QVERIFY(fx.show());
        fx.selectModel(4);
        // Choosing the model tried to write and failed, which gives one message naming the file.
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY(fx.errors.first().contains(fx.iniPath()));
        QCOMPARE(fx.picture().size(), QSize(320, 240)); // the choice holds in memory
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(fx.errors.size(), 1); // closing has nothing more to write
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
