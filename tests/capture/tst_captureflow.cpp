// SPDX-License-Identifier: GPL-3.0-or-later
// The whole job through the real window and the real serial port, with the instrument
// stand-in on a pseudo-terminal.
#include "app/ui/hardwaregroup.h"
#include "app/ui/screenview.h"
#include "app/ui/serialsetupdialog.h"
#include "capture/seriallink.h"
#include "decode/models.h"
#include "fake_instrument.h"
#include "image/upscale.h"
#include "support/windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class TestCaptureFlow : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    // Null until a test calls StartInstrument; a second call replaces it, as cablePulledMidCapture
    // does.
    std::unique_ptr<FakeInstrument> m_vna;
    // Points at the window that create() returns by reference. It is set anew for each test and is
    // not deleted here.
    MainWindow* w = nullptr;

    void StartInstrument(FakeInstrument::Options options) {
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
    }
    // Selects the model, opens the stand-in's port and asks for a screenshot.
    void Capture(int model, bool resize) {
        m_fx->selectModel(model);
        m_fx->child<QCheckBox>("resizeBox")->setChecked(resize);
        openPort();
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QCOMPARE(button("openButton")->text(), QStringLiteral("Close COM port"));
        QCOMPARE(m_fx->statusText(), QStringLiteral("Port %1 connected").arg(m_vna->DevicePath()));
        QTest::mouseClick(button("captureButton"), Qt::LeftButton);
    }
    QPushButton* button(const char* name) { return m_fx->child<QPushButton>(name); }
    void openPort() {
        m_fx->openPort(m_vna->DevicePath());
    }

private slots:
    void init() {
        m_fx = std::make_unique<WindowFixture>();
        // These follow the plain exchange: nothing but "capture" on the wire.
        m_fx->writeIni("[COM]\r\nIdentify=0\r\n");
        // The ini text is written before this call, so the setting is already on disk when the
        // window is built.
        w = &m_fx->create();
        QVERIFY(m_fx->show());
    }
    void cleanup() {
        m_fx.reset();
        m_vna.reset();
    }

    // One row for each entry of the model table, so a model added there is tested with no change
    // here. The extra row makes the window join a frame out of many small reads.
    void everyModelGivesItsScreen_data() {
        QTest::addColumn<int>("model");
        QTest::addColumn<int>("chunk");
        for (int m = 0; m < modelCount(); ++m)
            QTest::newRow(modelAt(m).settingsName) << m << 0;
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
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), m_vna->Screen(), 20000);
        QCOMPARE(m_fx->shown(), m_vna->Screen());
        QCOMPARE(m_fx->child<QProgressBar>("progressBar")->value(), 0);
        // With the resize box off no file may appear. The same t.bmp is written when it is on, as
        // tinySaWithResizeIsUpscaled checks.
        QVERIFY(!QFile::exists(m_fx->path(QStringLiteral("t.bmp"))));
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
        // The new size is the sign that the frame has come and been stretched; the pixels are
        // compared once after that.
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture().size(), QSize(800, 480), 20000);
        QCOMPARE(m_fx->view()->size(), QSize(800, 480));
        const QImage big = m_fx->picture();
        QCOMPARE(big, stretchNearest(m_vna->Screen(), 800, 480));
        // QImage comparison also looks at the pixel format, and a loaded BMP may have another one
        // than the picture in the window, hence the conversion.
        QCOMPARE(QImage(m_fx->path(QStringLiteral("t.bmp"))).convertToFormat(QImage::Format_RGB32), big);
        // A second request leaves the picture as it is until the new one has come.
        QTest::mouseClick(button("captureButton"), Qt::LeftButton);
        // Compared straight after the click with no wait, so a view cleared at the moment of the
        // request would show up here.
        QCOMPARE(m_fx->picture(), big);
    }

    void upscaleWithUnwritableFolderKeepsPicture() {
        FakeInstrument::Options options;
        options.model = 2;
        StartInstrument(options);
        // Opening a folder for writing fails for every user, root included, which taking away
        // write permission would not ensure.
        QVERIFY(QDir().mkpath(m_fx->path(QStringLiteral("t.bmp")))); // a folder in the way
        Capture(2, true);
        if (QTest::currentTestFailed())
            return;
        // Said once in the status bar, beside the capture's summary: no box to click away.
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->statusText().contains(QStringLiteral("t.bmp")), 20000);
        QVERIFY2(m_fx->statusText().contains(QStringLiteral("raw")), qPrintable(m_fx->statusText()));
        QCOMPARE(m_fx->picture(), stretchNearest(m_vna->Screen(), 800, 480)); // the picture stays in view
        QCOMPARE(m_fx->shown(), m_fx->picture());
        QTest::mouseClick(button("captureButton"), Qt::LeftButton);
        // The folder is still in the way, so the second save cannot succeed either. The note must
        // go all the same, leaving only the capture's summary.
        QTRY_VERIFY_WITH_TIMEOUT(!m_fx->statusText().contains(QStringLiteral("t.bmp")), 20000);
        QVERIFY(m_fx->statusText().contains(QStringLiteral("raw")));
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
    }

    // The stated number is what arrived. Model 4 sends 153600 bytes where model 2 needs 307200, so
    // the reply runs short and only silence ends it; the other way round the prompt comes 153600
    // bytes later than expected.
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
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->statusText().contains(said), 20000);
        // The message has to name the model that really sent the reply, not the one selected in
        // the window.
        QVERIFY(m_fx->statusText().contains(QString::fromLatin1(modelAt(sender).caption)));
        QCOMPARE(m_fx->child<QProgressBar>("progressBar")->value(), 0);
        // A white picture of the selected model's size must still be there, which shows that no
        // part of the wrong reply was painted.
        QImage white(modelAt(selected).width(), modelAt(selected).height(), QImage::Format_RGB32);
        white.fill(Qt::white);
        QCOMPARE(m_fx->picture(), white);
    }

    void firmwareWithoutScreenDump() {
        FakeInstrument::Options options;
        options.model = 3;
        options.noScreenDump = true;
        StartInstrument(options);
        Capture(3, true);
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->statusText().contains(QStringLiteral("no screen dump command")),
                                 20000);
    }

    void cablePulledMidCapture() {
        FakeInstrument::Options options;
        options.model = 0;
        options.chunkSize = 4096;
        options.paceMs = 2;
        // With pieces of 4096 bytes the cut falls inside the 25th, as 24 x 4096 = 98304, so the
        // capture is well under way by then.
        options.cutAfter = 100000;
        StartInstrument(options);
        Capture(0, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->errors.size(), 1, 20000);
        QVERIFY(m_fx->errors.first().contains(QStringLiteral("disconnected")));
        QCOMPARE(button("openButton")->text(), QStringLiteral("Open COM port"));
        QCOMPARE(m_fx->statusText(), QStringLiteral("Port %1 closed").arg(m_vna->DevicePath()));
        // Gives a second report time to arrive; without the pause the count would be read right
        // after the first.
        QTest::qWait(200);
        QCOMPARE(m_fx->errors.size(), 1); // told once
        // Back in business with the instrument plugged in again.
        options.cutAfter = -1;
        options.chunkSize = 0;
        // Capture insists on an empty error list, so the report of the pulled cable has to be
        // cleared before it is called again.
        m_fx->errors.clear();
        StartInstrument(options);
        Capture(0, false);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(m_fx->picture(), m_vna->Screen(), 20000);
    }

    void getScreenshotWithPortClosedSaysSo() {
        QTest::mouseClick(button("captureButton"), Qt::LeftButton);
        QVERIFY(m_fx->errors.isEmpty());
        QVERIFY(m_fx->statusText().contains(QStringLiteral("not open")));
        QCOMPARE(m_fx->child<QProgressBar>("progressBar")->value(), 0);
    }

    void silentInstrumentIsReported() {
        FakeInstrument::Options options;
        options.model = 2;
        options.silent = true;
        StartInstrument(options);
        openPort();
        // Clicks directly instead of going through Capture, so the model stays as the window has
        // it. With no reply to decode, the selection does not matter.
        QTest::mouseClick(button("captureButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(m_fx->statusText().contains(QStringLiteral("did not answer")), 10000);
        QCOMPARE(m_fx->child<QProgressBar>("progressBar")->value(), 0);
    }

    void failedOpenSaysWhy() {
        const QString missing = m_fx->path(QStringLiteral("ttyNOPE"));
        m_fx->child<QLineEdit>("deviceEdit")->setText(missing);
        // Kept to show that a failed open leaves the status text as it was.
        const QString status = m_fx->statusText();
        QTest::mouseClick(button("openButton"), Qt::LeftButton);
        QCOMPARE(m_fx->errors.size(), 1);
        const QStringList lines = m_fx->errors.first().split(u'\n');
        QCOMPARE(lines.first(), QStringLiteral("Could not open device ") + missing);
        // The second line carries the reason. Only its presence is checked, not its wording.
        QVERIFY(lines.size() >= 2 && !lines[1].isEmpty());
        QCOMPARE(button("openButton")->text(), QStringLiteral("Open COM port"));
        QCOMPARE(m_fx->statusText(), status);
    }

    // Confirmed with another device, the port closes for the new settings and they are kept;
    // cancelled, nothing changes and the open port stays open.
    void configureAppliesOrLeavesAlone_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void configureAppliesOrLeavesAlone() {
        QFETCH(bool, confirm);
        StartInstrument({});
        openPort();
        QCOMPARE(button("openButton")->text(), QStringLiteral("Close COM port"));
        const QByteArray iniBefore = m_fx->iniContent();
        const QString status = m_fx->statusText();
        const QString chosen = m_fx->path(QStringLiteral("ttyVNA"));
        // Queued before the click because the dialog is modal: the click returns only when the
        // dialog has closed, so this has to run inside the dialog's own event loop. Capturing
        // locals by reference works since the callback runs before this function returns.
        QTimer::singleShot(0, this, [&] {
            auto* dialog = qobject_cast<SerialSetupDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // The boxes are taken by position, device first and speed second, so another combo box
            // placed ahead of them in the dialog would change what is filled in.
            auto boxes = dialog->findChildren<QComboBox*>();
            boxes[0]->setEditText(chosen);
            boxes[1]->setEditText(QStringLiteral("9600"));
            confirm ? dialog->accept() : dialog->reject();
        });
        QTest::mouseClick(button("configureButton"), Qt::LeftButton);
        if (!confirm) {
            QCOMPARE(m_fx->child<QLineEdit>("deviceEdit")->text(), m_vna->DevicePath());
            QCOMPARE(button("openButton")->text(), QStringLiteral("Close COM port"));
            QCOMPARE(m_fx->statusText(), status);
            QCOMPARE(m_fx->iniContent(), iniBefore);
            return;
        }
        QCOMPARE(m_fx->child<QLineEdit>("deviceEdit")->text(), chosen);
        QCOMPARE(m_fx->statusText(), portClosedText(chosen));
        QCOMPARE(button("openButton")->text(), QStringLiteral("Open COM port"));
        // The whole file is compared, so the 9600 entered in the dialog must not add a line of its
        // own.
        QCOMPARE(m_fx->iniContent(), QByteArray("[COM]\r\nIdentify=0\r\nPort=") + chosen.toUtf8() + "\r\n");
    }

    // The device typed into the box is kept once the port is opened with it; closing the window
    // writes nothing more.
    void typedDeviceIsStored() {
        StartInstrument({});
        openPort();
        QCOMPARE(m_fx->iniContent(),
                 QByteArray("[COM]\r\nIdentify=0\r\nPort=") + m_vna->DevicePath().toUtf8() + "\r\n");
        // Taken after the open, so the comparison below shows that closing writes nothing, not
        // even the same device a second time.
        const QByteArray stored = m_fx->iniContent();
        w->close();
        QCOMPARE(m_fx->statusText(), QStringLiteral("Port %1 closed").arg(m_vna->DevicePath()));
        QCOMPARE(m_fx->iniContent(), stored);
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included after the class it
// describes.
QTEST_MAIN(TestCaptureFlow)
#include "tst_captureflow.moc"
