// The whole job through the real window and the real serial port, with the instrument
// stand-in on a pseudo-terminal.
#include "app/u_controls.h"
#include "fake_instrument.h"
#include "image/u_paintbox.h"
#include "support/windowfixture.h"

#include "capture/u_setupdialog.h"
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class TestCaptureFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    std::unique_ptr<FakeInstrument> m_vna;
    TfrmMain* w = nullptr;

    void StartInstrument(FakeInstrument::Options options) {
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
    }
    // Selects the model, opens the stand-in's port and asks for a screenshot.
    void Capture(int model, bool resize) {
        QTest::mouseClick(w->rgHardware->Item(model), Qt::LeftButton);
        w->cbResize->setChecked(resize);
        w->EditDevice->setText(m_vna->DevicePath());
        QTest::mouseClick(w->bitbtnOpen, Qt::LeftButton);
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QCOMPARE(w->bitbtnOpen->text(), QStringLiteral("Close COM port"));
        QCOMPARE(w->StatusText(), QStringLiteral("Port %1 connected").arg(m_vna->DevicePath()));
        QTest::mouseClick(w->btnNew, Qt::LeftButton);
    }

private slots:
    void init() {
        m_fx = std::make_unique<WindowFixture>();
        w = &m_fx->Create();
        QVERIFY(m_fx->Show());
    }
    void cleanup() {
        m_fx.reset();
        m_vna.reset();
    }

    void everyModelGivesItsScreen_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("chunk");
        for (int m = 0; m < ModelCount; ++m)
            QTest::newRow(ModelAt(m).settingsName) << m << 0;
        QTest::newRow("F v2.2 in 64-byte pieces") << 1 << 64;
    }
    void everyModelGivesItsScreen() {
        QFETCH(int, model);
        QFETCH(int, chunk);
        FakeInstrument::Options options;
        options.model = model;
        options.chunkSize = chunk;
        options.seed = 11;
        StartInstrument(options);
        Capture(model, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(
            w->Label1->text(),
            QStringLiteral("%1 bytes received").arg(2 * ModelAt(model).width * ModelAt(model).height), 20000);
        QCOMPARE(w->ScreenBitmap->Image(), m_vna->Screen());
        QCOMPARE(w->MyCanvas->Image(), m_vna->Screen());
        QCOMPARE(w->ProgressBar1->value(), 0);
        QVERIFY(!QFile::exists(m_fx->Path(QStringLiteral("t.bmp"))));
        QVERIFY(m_fx->errors.isEmpty());
    }

    void tinySaWithResizeIsUpscaled() {
        FakeInstrument::Options options;
        options.model = 4;
        options.stalePrompt = true; // a prompt left over from an earlier command comes first
        StartInstrument(options);
        Capture(4, true);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(w->ScreenBitmap->Image().size(), QSize(800, 480), 20000);
        QCOMPARE(w->MyCanvas->size(), QSize(800, 480));
        const QImage& big = w->ScreenBitmap->Image();
        const QImage& small = m_vna->Screen();
        for (int y = 0; y < 480; y += 7)
            for (int x = 0; x < 800; x += 5)
                QCOMPARE(big.pixel(x, y), small.pixel(x * 320 / 800, y * 240 / 480));
        QCOMPARE(QImage(m_fx->Path(QStringLiteral("t.bmp"))).convertToFormat(QImage::Format_RGB32), big);
        // A second request returns to the instrument's own size.
        QTest::mouseClick(w->btnNew, Qt::LeftButton);
        QCOMPARE(QSize(w->Geo.ScreenWidth, w->Geo.ScreenHeight), QSize(320, 240));
    }

    void replyForAnotherModelIsNotPainted_data() {
        QTest::addColumn<int>("sender");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("said");
        QTest::newRow("shorter: ends in silence") << 4 << 2 << "153600";
        QTest::newRow("longer: prompt comes late") << 2 << 4 << "307200";
    }
    void replyForAnotherModelIsNotPainted() {
        QFETCH(int, sender);
        QFETCH(int, selected);
        QFETCH(QString, said);
        FakeInstrument::Options options;
        options.model = sender;
        StartInstrument(options);
        Capture(selected, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(w->StatusText().contains(said), 20000);
        QVERIFY(w->StatusText().contains(QString::fromLatin1(ModelAt(sender).caption)));
        QCOMPARE(w->ProgressBar1->value(), 0);
        QImage white(ModelAt(selected).width, ModelAt(selected).height, QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(w->ScreenBitmap->Image(), white);
    }

    void firmwareWithoutScreenDump() {
        FakeInstrument::Options options;
        options.model = 3;
        options.noScreenDump = true;
        StartInstrument(options);
        Capture(3, true);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(w->StatusText().contains(QStringLiteral("no screen dump command")), 20000);
    }

    void cablePulledMidCapture() {
        FakeInstrument::Options options;
        options.model = 0;
        options.chunkSize = 4096;
        options.paceMs = 2;
        options.cutAfter = 100000;
        StartInstrument(options);
        Capture(0, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->errors.size(), 1, 20000);
        QVERIFY(m_fx->errors.first().contains(QStringLiteral("disconnected")));
        QCOMPARE(w->bitbtnOpen->text(), QStringLiteral("Open COM port"));
        QCOMPARE(w->StatusText(), QStringLiteral("Port %1 closed").arg(m_vna->DevicePath()));
        QVERIFY(!w->Serial.Active());
        QTest::qWait(200);
        QCOMPARE(m_fx->errors.size(), 1); // told once
        // Back in business with the instrument plugged in again.
        options.cutAfter = -1;
        options.chunkSize = 0;
        m_fx->errors.clear();
        StartInstrument(options);
        Capture(0, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(w->ScreenBitmap->Image(), m_vna->Screen(), 20000);
    }

    void getScreenshotWithPortClosed() {
        w->Label1->setText(QStringLiteral("42 bytes received"));
        w->ProgressBar1->setValue(30);
        w->ScreenBitmap->GetCanvas().Line(0, 0, 100, 100);
        QTest::mouseClick(w->btnNew, Qt::LeftButton);
        QVERIFY(m_fx->errors.isEmpty());
        QCOMPARE(w->ScreenBitmap->GetCanvas().Pixel(50, 50), clWhite);
        QCOMPARE(w->Label1->text(), QStringLiteral("42 bytes received"));
        QCOMPARE(w->ProgressBar1->value(), 30);
        QCOMPARE(w->Stream.BytesReceived(), 0);
    }

    void failedOpenSaysWhy() {
        const QString missing = m_fx->Path(QStringLiteral("ttyNOPE"));
        w->EditDevice->setText(missing);
        const QString status = w->StatusText();
        QTest::mouseClick(w->bitbtnOpen, Qt::LeftButton);
        QCOMPARE(m_fx->errors.size(), 1);
        const QStringList lines = m_fx->errors.first().split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("Could not open device ") + missing);
        QVERIFY(lines.size() >= 2 && !lines[1].isEmpty());
        QCOMPARE(w->bitbtnOpen->text(), QStringLiteral("Open COM port"));
        QCOMPARE(w->StatusText(), status);
    }

    void configureEndsClosedAndStoresTheDevice_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void configureEndsClosedAndStoresTheDevice() {
        QFETCH(bool, confirm);
        StartInstrument({});
        w->EditDevice->setText(m_vna->DevicePath());
        QTest::mouseClick(w->bitbtnOpen, Qt::LeftButton);
        QVERIFY(w->Serial.Active());
        const QString chosen = confirm ? m_fx->Path(QStringLiteral("ttyVNA")) : m_vna->DevicePath();
        bool portClosedDuringDialog = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<SerialSetupDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            portClosedDuringDialog = !w->Serial.Active();
            dialog->DeviceBox()->setEditText(chosen);
            dialog->BaudRateBox()->setEditText(QStringLiteral("9600"));
            confirm ? dialog->accept() : dialog->reject();
        });
        QTest::mouseClick(w->bitbtnConfig, Qt::LeftButton);
        QVERIFY(portClosedDuringDialog);
        QVERIFY(!w->Serial.Active());
        QCOMPARE(w->Serial.BaudRate, confirm ? 9600 : 115200);
        QCOMPARE(w->EditDevice->text(), chosen);
        QCOMPARE(w->StatusText(), PortClosedText(chosen));
        QCOMPARE(w->bitbtnOpen->text(), QStringLiteral("Open COM port"));
        QCOMPARE(m_fx->IniContent(), QByteArray("[COM]\r\nPort=") + chosen.toUtf8() + "\r\n");
    }

    void closingTheWindowClosesThePort() {
        StartInstrument({});
        w->EditDevice->setText(m_vna->DevicePath());
        QTest::mouseClick(w->bitbtnOpen, Qt::LeftButton);
        QVERIFY(w->Serial.Active());
        w->close();
        QVERIFY(!w->Serial.Active());
        QVERIFY(m_fx->IniContent().contains("Type=F v3.1"));
    }
};

QTEST_MAIN(TestCaptureFlow)
#include "tst_captureflow.moc"
