#include "image/u_paintbox.h"
#include "support/windowfixture.h"

#include "app/u_controls.h"

#include "app/u_frmAbout.h"
#include "app/u_frmHelp.h"
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void startUp_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("item");
        QTest::addColumn<QSize>("view");
        QTest::addColumn<bool>("resizeShown");
        QTest::addColumn<bool>("resizeTicked");
        QTest::addColumn<QByteArray>("iniAfter"); // empty: no file at all

        QTest::newRow("no settings file")
            << QByteArray() << 0 << QSize(800, 480) << false << true << QByteArray();
        // Written in a loose form, so the rewrite during start-up shows in the file.
        QTest::newRow("H 4 stored") << QByteArray("[VNA type]\n Type = H 4 \n") << 2 << QSize(480, 320)
                                    << true << true << QByteArray("[VNA type]\r\nType=H 4\r\n");
        QTest::newRow("Tavro stored") << QByteArray("[VNA type]\nType=Tavro\n") << 3 << QSize(320, 240)
                                      << true << true << QByteArray("[VNA type]\r\nType=Tavro\r\n");
        QTest::newRow("lower-case name matches nothing")
            << QByteArray("[VNA type]\n Type = h 4 \n") << 0 << QSize(0, 0) << false << true
            << QByteArray("[VNA type]\n Type = h 4 \n");
        QTest::newRow("tinySA with Resize off")
            << QByteArray("[VNA type]\nType=tinySA\n[Picture]\nResize=0\n") << 4 << QSize(320, 240) << true
            << false << QByteArray("[VNA type]\r\nType=tinySA\r\n\r\n[Picture]\r\nResize=0\r\n");
        QTest::newRow("first model stored is not rewritten")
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
            fx.WriteIni(ini);
        TfrmMain& w = fx.Create();

        QCOMPARE(w.rgHardware->ItemIndex(), item);
        QVERIFY(w.rgHardware->Item(item)->isChecked());
        QCOMPARE(w.MyCanvas->size(), view);
        QCOMPARE(w.CanvasScroller->size(), view + QSize(4, 4));
        QCOMPARE(QSize(w.Geo.ScreenWidth, w.Geo.ScreenHeight), view);
        QCOMPARE(w.Geo.PixelCount, view.width() * view.height());
        QCOMPARE(w.Geo.DumpSize, 2 * w.Geo.PixelCount);
        QCOMPARE(qint64(w.DumpBytes.size()), qint64(w.Geo.DumpSize));
        QCOMPARE(qint64(w.PixelColors.size()), qint64(w.Geo.PixelCount));
        QVERIFY(w.ScreenBitmap);
        QCOMPARE(w.ScreenBitmap->Image().size(), view);
        QCOMPARE(w.cbResize->isVisibleTo(&w), resizeShown);
        QCOMPARE(w.cbResize->isChecked(), resizeTicked);
        QCOMPARE(fx.IniContent(), iniAfter);
        QCOMPARE(fx.IniExists(), !iniAfter.isEmpty());
        QVERIFY(fx.errors.isEmpty());
    }

    void windowAfterStartUp() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        QVERIFY(fx.Show());
        QCOMPARE(w.windowTitle(), QStringLiteral("Panel Snap SE v.0.96"));
        QCOMPARE(w.size(), QSize(950, 550));
        QCOMPARE(w.minimumSize(), w.maximumSize()); // fixed, no resize
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(w.EditDevice->text(), QStringLiteral("9"));
#ifdef Q_OS_WIN
        QCOMPARE(w.StatusText(), QStringLiteral("Port \\\\.\\9 closed"));
#else
        QCOMPARE(w.StatusText(), QStringLiteral("Port 9 closed"));
#endif
        for (QWidget* hidden : {static_cast<QWidget*>(w.gbDebug), static_cast<QWidget*>(w.GroupBox1),
                                static_cast<QWidget*>(w.Image1), static_cast<QWidget*>(w.imgsrc),
                                static_cast<QWidget*>(w.Panel1), static_cast<QWidget*>(w.Panel4)})
            QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
        QVERIFY(w.Label1->text().isEmpty());
        QVERIFY(w.ToolLine->isChecked());
        const std::pair<QPushButton*, QString> captions[] = {
            {w.bitbtnConfig, "Configure"}, {w.bitbtnOpen, "Open COM port"},
            {w.btnNew, "Get screenshot"},  {w.btnSave1, "Save As"},
            {w.BitBtn2, "&Help"},          {w.BitBtnAbout, "About..."},
            {w.OpenDlg, "Open RAW"}};
        for (const auto& [button, caption] : captions)
            QCOMPARE(button->text(), caption);
        QCOMPARE(w.rgHardware->Item(0)->text(), QStringLiteral("NanoVNA-F v3,1"));
        QCOMPARE(w.rgHardware->Item(3)->text(), QStringLiteral("NanoVNA H (2.8\")"));
        // The view is the picture: white, with the pens in the line colour.
        QCOMPARE(w.ScreenBitmap->GetCanvas().Pixel(400, 240), clWhite);
        QCOMPARE(w.ScreenBitmap->GetCanvas().PenColor(), clRed);
        QCOMPARE(w.MyCanvas->GetCanvas().PenColor(), clRed);
        QCOMPARE(w.MyCanvas->Image().pixel(10, 10), qRgb(255, 255, 255));
    }

    void aboutAndHelpShowModally() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        QVERIFY(fx.Show());
        QVERIFY(!w.frmAbout->isVisible() && !w.frmHelp->isVisible());
        for (QDialog* window : {static_cast<QDialog*>(w.frmAbout), static_cast<QDialog*>(w.frmAbout),
                                static_cast<QDialog*>(w.frmHelp)}) {
            bool shownModal = false;
            QTimer::singleShot(0, window, [&] {
                shownModal = window->isVisible() && QApplication::activeModalWidget() == window;
                window->close();
            });
            QTest::mouseClick(window == w.frmHelp ? w.BitBtn2 : w.BitBtnAbout, Qt::LeftButton);
            QVERIFY(shownModal);
            QVERIFY(!window->isVisible());
        }
    }

    void selectingModels() {
        WindowFixture fx;
        TfrmMain& w = fx.Create();
        QVERIFY(fx.Show());
        QTest::mouseClick(w.rgHardware->Item(2), Qt::LeftButton);
        QCOMPARE(w.cbResize->isVisible(), true);
        w.cbResize->setChecked(false);
        QTest::mouseClick(w.rgHardware->Item(1), Qt::LeftButton);
        QCOMPARE(w.Geo.ModelName, QStringLiteral("F v2.2"));
        QCOMPARE(QSize(w.Geo.ScreenWidth, w.Geo.ScreenHeight), QSize(800, 480));
        QVERIFY(!w.cbResize->isVisible());
        QVERIFY(!w.cbResize->isChecked()); // hiding keeps the tick
        QTest::mouseClick(w.rgHardware->Item(4), Qt::LeftButton);
        QCOMPARE(w.Geo.PixelCount, 76800);
        QCOMPARE(qint64(w.DumpBytes.size()), qint64(153600));
        QCOMPARE(w.MyCanvas->size(), QSize(320, 240));
        QCOMPARE(w.CanvasScroller->size(), QSize(324, 244));
        QCOMPARE(fx.IniContent(), QByteArray("[VNA type]\r\nType=tinySA\r\n\r\n[Picture]\r\nResize=0\r\n"));
    }

    void closeWritesModelAndResize() {
        WindowFixture fx;
        fx.Create();
        QVERIFY(fx.Show());
        fx.Window().close();
        QCOMPARE(fx.IniContent(), QByteArray("[VNA type]\r\nType=F v3.1\r\n\r\n[Picture]\r\nResize=1\r\n"));
        QVERIFY(!fx.Window().ScreenBitmap);
        QVERIFY(!fx.Window().Settings);
    }

    void closeWritesUnmatchedNameBack() {
        WindowFixture fx;
        fx.WriteIni("[COM]\r\nPort=/dev/ttyUSB3\r\n\r\n[VNA type]\r\nType=h 4\r\n");
        TfrmMain& w = fx.Create();
        QCOMPARE(w.EditDevice->text(), QStringLiteral("/dev/ttyUSB3"));
        w.close();
        QCOMPARE(fx.IniContent(),
                 QByteArray("[COM]\r\nPort=/dev/ttyUSB3\r\n\r\n[VNA type]\r\nType=h 4\r\n\r\n"
                            "[Picture]\r\nResize=1\r\n"));
    }

    void closeWithUnwritableSettingsStillCloses() {
        WindowFixture fx;
        // A folder where the settings file should be: nothing can be written there.
        QVERIFY(QDir().mkpath(fx.IniPath()));
        TfrmMain& w = fx.Create();
        QVERIFY(fx.Show());
        QTest::mouseClick(w.rgHardware->Item(4), Qt::LeftButton);
        QCOMPARE(fx.errors.size(), 1);
        QVERIFY(fx.errors.first().contains(fx.IniPath()));
        QCOMPARE(w.Geo.ModelName, QStringLiteral("tinySA")); // the choice holds in memory
        QVERIFY(w.close());
        QVERIFY(!w.isVisible());
        QCOMPARE(fx.errors.size(), 2); // one message for the close, not one per value
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
