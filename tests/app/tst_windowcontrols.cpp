// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls as a user, a screen reader and the keyboard meet them.
#include "support/windowfixture.h"

#include "app/serialportlist.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QToolButton>

// Checks the window's layout, its accessible names and its Tab order on the real widgets, and the
// choice of the proposed serial device by calling defaultDevice directly. The tests of the window
// each build a fixture of their own, create the window and show it before they look at sizes,
// names or focus, so no state passes from one test to the next. Widgets are found by object name,
// so renaming one in the window breaks the tests that list it.
class TestWindowControls : public QObject {
    Q_OBJECT

private slots:
    // Even in a window made as narrow as it goes.
    void deviceBoxShowsAWholePath() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        fx.window().resize(fx.window().minimumSize());
        // The window system may apply the new size later, so the test waits for it before it
        // measures the box.
        QTRY_COMPARE(fx.window().size(), fx.window().minimumSize());
        auto* box = fx.child<QLineEdit>("deviceEdit");
        // A box without a frame loses no width to one, so the style's frame width counts only if
        // there is a frame.
        const int frame =
            box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box) : 0;
        // QLineEdit keeps 2 pixels free on each side of the text, inside its frame.
        const int room = box->width() - 2 * frame - 4;
        for (const char* path : {"/dev/ttyACM0", "/dev/ttyUSB0"}) {
            // Measured in the box's own font, so the check follows whatever font the style gives
            // it.
            const int needed = box->fontMetrics().horizontalAdvance(QLatin1String(path));
            QVERIFY2(needed <= room,
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(path).arg(needed).arg(room)));
        }
        // Nothing else is covered by the wider box.
        QVERIFY(!fx.placeOf(box).intersects(fx.placeOf(fx.child<QPushButton>("openButton"))));
    }

    // With nothing stored, the first port that is an instrument; else "9".
    void proposedDevice() {
        // Builds a list entry. A vendor number of 0 stands for a port without USB data: the
        // descriptor's first field is then false.
        const auto port = [](const char* device, quint16 vid, quint16 pid, const char* product) {
            return SerialPortEntry{QString::fromLatin1(device), UsbDescriptor{vid != 0, vid, pid, QString(),
                                                                              QString::fromLatin1(product)}};
        };
        QCOMPARE(defaultDevice({}), QStringLiteral("9"));
        // USB data alone is not enough: a plain serial port and a general USB adapter still give
        // "9".
        QCOMPARE(
            defaultDevice({port("/dev/ttyS0", 0, 0, ""), port("/dev/ttyUSB0", 0x0403, 0x6001, "FT232R")}),
            QStringLiteral("9"));
        // The plain port is passed over, and of the two instruments the one earlier in the list
        // wins.
        QCOMPARE(defaultDevice({port("/dev/ttyS0", 0, 0, ""), port("/dev/ttyACM1", 0x0483, 0x5740, "tinySA4"),
                                port("/dev/ttyACM2", 0x0483, 0x5740, "NanoVNA-H 4")}),
                 QStringLiteral("/dev/ttyACM1"));
    }

    // A screen reader hears the caption as the name and the tooltip as the description.
    void accessibleNamesAreCaptions_data() {
        // The object name finds the widget; the second column is the exact name a screen reader
        // must be given.
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("name");
        QTest::newRow("Configure") << "configureButton"
                                   << "Configure";
        QTest::newRow("Open") << "openButton"
                              << "Open COM port";
        QTest::newRow("Get screenshot") << "captureButton"
                                        << "Get screenshot";
        QTest::newRow("Save As") << "saveButton"
                                 << "Save As";
        QTest::newRow("Copy") << "copyButton"
                              << "Copy";
        QTest::newRow("Help") << "helpButton"
                              << "Help";
        QTest::newRow("About") << "aboutButton"
                               << "About...";
        QTest::newRow("Light background") << "lightBackgroundBox"
                                          << "Light background";
        // This button and the next show no text of their own, so their names have to be set apart
        // from any caption.
        QTest::newRow("a tool without caption") << "arrowToolButton"
                                                << "Arrow";
        QTest::newRow("a colour") << "lineColorButton"
                                  << "Line colour";
    }
    void accessibleNamesAreCaptions() {
        QFETCH(QString, object);
        QFETCH(QString, name);
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        // Looked up as a plain QWidget because the rows mix push buttons, tool buttons and a check
        // box.
        auto* widget = fx.window().findChild<QWidget*>(object);
        QVERIFY(widget);
        QVERIFY2(!widget->toolTip().isEmpty(), "every button explains itself");
        // Qt keeps and owns this interface, so the test must not delete it.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
        // The tooltip was found not empty above, so two empty texts cannot pass for a match.
        QCOMPARE(accessible->text(QAccessible::Description), widget->toolTip());
    }

    // Tab follows the reading order: the top row left to right, then the panels top to bottom.
    void tabFollowsTheVisualOrder() {
        WindowFixture fx;
        fx.create();
        QVERIFY(fx.show());
        const QStringList expected{
            "configureButton",    "deviceEdit",         "openButton",      "captureButton",
            "liveButton",         "lightBackgroundBox", "copyButton",      "saveButton",
            "helpButton",         "aboutButton",        "labelEdit",       "lineToolButton",
            "freehandToolButton", "ellipseToolButton",  "arrowToolButton", "rectangleToolButton",
            "markerToolButton",   "textColorButton",    "fontSizeBox",     "textBackgroundButton",
            "lineWidthBox",       "lineColorButton"};
        QStringList walked;
        // The focus chain is a ring. The walk starts at the first expected control and ends when
        // it comes round to it again.
        QWidget* start = fx.child<QWidget>("configureButton");
        QWidget* w = start;
        do {
            // Widgets that are not in the list are passed over, so their place in the chain is not
            // checked. A listed control that Tab cannot reach is not recorded, which makes the
            // comparison below fail.
            if (expected.contains(w->objectName()) && !walked.contains(w->objectName()) &&
                (w->focusPolicy() & Qt::TabFocus))
                walked << w->objectName();
            w = w->nextInFocusChain();
        } while (w && w != start);
        // Fails on a wrong order and on a missing control alike.
        QCOMPARE(walked, expected);
    }
};

// Makes a full QApplication, which widgets need.
QTEST_MAIN(TestWindowControls)
#include "tst_windowcontrols.moc"
