// SPDX-License-Identifier: GPL-3.0-or-later
// Several windows at once, each on its own instrument: through the real windows and two
// stand-ins.
#include "app/inifile.h"
#include "app/ui/hardwaregroup.h"
#include "app/ui/screenview.h"
#include "decode/models.h"
#include "fake_instrument.h"
#include "image/picture.h"
#include "standinfamily.h"
#include "support/heardstandin.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

constexpr int timeoutMs = 20000;

int modelNamed(const char* settingsName) {
    return findModelBySettingsName(QString::fromLatin1(settingsName)).value();
}

// What a user does in one window, whichever it is.
struct WindowHand {
    MainWindow* window;

    template <typename T> T* child(const char* name) const {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
    QPushButton* button(const char* name) const { return child<QPushButton>(name); }
    void selectModel(int model) const { selectModelIn(window, model); }
    void openPort(const QString& device) const { openPortIn(window, device); }
    QImage picture() const {
        return child<ScreenView>("screenView")->picture()->image().convertToFormat(QImage::Format_RGB32);
    }
    int model() const { return child<HardwareGroup>("hardwareGroup")->currentIndex(); }
};

QImage screenOf(const FakeInstrument& vna) {
    return vna.Screen().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> m_fx;
    QList<QPointer<MainWindow>> m_opened; // by "New window", closed after each test

    std::unique_ptr<FakeInstrument> startInstrument(StandInFamily family, QStringList* heard) {
        FakeInstrument::Options options;
        options.family = family;
        return startHeardStandIn(options, heard);
    }
    // Ctrl+N in `from`; the window it opened.
    MainWindow* newWindow(MainWindow* from) {
        from->activateWindow();
        if (!QTest::qWaitForWindowActive(from))
            return nullptr;
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        QTest::keySequence(from, QKeySequence(QStringLiteral("Ctrl+N")));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<MainWindow*>(w); window && !before.contains(w)) {
                m_opened << window;
                return QTest::qWaitForWindowExposed(window) ? window : nullptr;
            }
        return nullptr;
    }
    IniFile settings() const { return IniFile(m_fx->iniPath()); }

private slots:
    void init() {
        m_fx = std::make_unique<WindowFixture>();
        m_fx->writeIni("[Picture]\r\nResize=0\r\n");
        m_fx->create();
        QVERIFY(m_fx->show());
    }
    void cleanup() {
        for (const QPointer<MainWindow>& w : std::as_const(m_opened))
            if (w)
                w->close();
        m_opened.clear();
        QTest::qWait(0);
        m_fx.reset();
    }

    // A tinySA and a NanoVNA side by side: each window captures and mirrors its own, and keeps
    // its own port and model in the shared settings file.
    void twoWindowsOnTwoInstruments() {
        QStringList heardSa, heardVna;
        const auto tinySa = startInstrument(StandInFamily::TinySa, &heardSa);
        const auto h4 = startInstrument(StandInFamily::NanoVnaH4, &heardVna);
        const WindowHand first{&m_fx->window()};
        const WindowHand second{newWindow(&m_fx->window())};
        QVERIFY(second.window);
        QCOMPARE(first.window->windowNumber(), 1);
        QCOMPARE(second.window->windowNumber(), 2);
        QVERIFY(second.window->windowTitle().contains(QStringLiteral("window 2")));

        first.selectModel(modelNamed("tinySA"));
        second.selectModel(modelNamed("H 4"));
        first.openPort(tinySa->DevicePath());
        second.openPort(h4->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        first.button("captureButton")->click();
        second.button("captureButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(first.picture(), screenOf(*tinySa), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(second.picture(), screenOf(*h4), timeoutMs);

        // Both live at once, each following its own screen.
        first.button("liveButton")->click();
        second.button("liveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(heardSa.contains(QStringLiteral("refresh on")), timeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(heardVna.contains(QStringLiteral("refresh on")), timeoutMs);
        QTest::qWait(400); // a few steps of each moving screen
        tinySa->SetLivePaused(true);
        h4->SetLivePaused(true);
        QTRY_COMPARE_WITH_TIMEOUT(first.picture(), screenOf(*tinySa), timeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(second.picture(), screenOf(*h4), timeoutMs);
        // Ending one window's Live leaves the other's instrument alone.
        first.button("liveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(heardSa.contains(QStringLiteral("refresh off")), timeoutMs);
        QVERIFY(!heardVna.contains(QStringLiteral("refresh off")));
        QVERIFY(second.button("liveButton")->isChecked());

        const IniFile stored = settings();
        QCOMPARE(stored.readString(QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 tinySa->DevicePath());
        QCOMPARE(stored.readString(QStringLiteral("VNA type"), QStringLiteral("Type"), QString()),
                 QStringLiteral("tinySA"));
        QCOMPARE(stored.readString(QStringLiteral("Window 2"), QStringLiteral("Port"), QString()),
                 h4->DevicePath());
        QCOMPARE(stored.readString(QStringLiteral("Window 2"), QStringLiteral("Type"), QString()),
                 QStringLiteral("H 4"));

        // Closing the second leaves the first as it was; "refresh off" goes to the second's own.
        second.window->close();
        QTRY_VERIFY_WITH_TIMEOUT(heardVna.contains(QStringLiteral("refresh off")), timeoutMs);
        QVERIFY(first.window->isVisible());
        QVERIFY(first.button("openButton")->text().contains(QStringLiteral("Close")));

        // The next new window takes the freed number and, with it, the second's port and model.
        const WindowHand again{newWindow(first.window)};
        QVERIFY(again.window);
        QCOMPARE(again.window->windowNumber(), 2);
        QCOMPARE(again.child<QLineEdit>("deviceEdit")->text(), h4->DevicePath());
        QCOMPARE(again.model(), modelNamed("H 4"));
    }

    // Two windows on one device would steal each other's replies: the second is told, by any
    // name of the device, and may open it once the first has let go.
    void onePortOneWindow() {
        QStringList heard;
        const auto vna = startInstrument(StandInFamily::NanoVnaH4, &heard);
        const QString link = m_fx->path(QStringLiteral("vna-link"));
        vna->MakeLink(link);
        const WindowHand first{&m_fx->window()};
        const WindowHand second{newWindow(first.window)};
        QVERIFY(second.window);
        first.openPort(vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));

        second.openPort(link);
        QCOMPARE(m_fx->errors.size(), 1);
        QVERIFY2(m_fx->errors.constFirst().contains(QStringLiteral("already open in PanelSnap window 1")),
                 qPrintable(m_fx->errors.constFirst()));
        QVERIFY(second.button("openButton")->text().contains(QStringLiteral("Open")));

        first.button("openButton")->click(); // closes it
        second.openPort(link);
        QCOMPARE(m_fx->errors.size(), 1);
        QVERIFY(second.button("openButton")->text().contains(QStringLiteral("Close")));
        second.button("captureButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(second.picture(), screenOf(*vna), timeoutMs);
    }

    // A window that closes gives up its port as well as its number.
    void closedWindowFreesItsPort() {
        QStringList heard;
        const auto vna = startInstrument(StandInFamily::TinySa, &heard);
        const WindowHand second{newWindow(&m_fx->window())};
        QVERIFY(second.window);
        second.openPort(vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        second.window->close();
        m_fx->openPort(vna->DevicePath());
        QVERIFY2(m_fx->errors.isEmpty(), qPrintable(m_fx->errors.join('\n')));
        QVERIFY(m_fx->child<QPushButton>("openButton")->text().contains(QStringLiteral("Close")));
    }
};

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"
