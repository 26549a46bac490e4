// SPDX-License-Identifier: GPL-3.0-or-later
// The device box: the serial ports offered, instruments first with their names, following
// devices plugged in and out without disturbing what the user is typing.
#include "app/serialportlist.h"
#include "app/ui/portbox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace {
SerialPortEntry port(const char* device, quint16 vid = 0, quint16 pid = 0, const char* product = "") {
    return SerialPortEntry{QString::fromLatin1(device),
                           UsbDescriptor{vid != 0, vid, pid, QString(), QString::fromLatin1(product)}};
}

const SerialPortEntry builtIn = port("/dev/ttyS0");
const SerialPortEntry adapter = port("/dev/ttyUSB0", 0x0403, 0x6001, "FT232R USB UART");
const SerialPortEntry tinySa = port("/dev/ttyACM1", 0x0483, 0x5740, "tinySA4");
const SerialPortEntry nanoVna = port("/dev/ttyACM2", 0x0483, 0x5740, "NanoVNA-H 4");
// An instrument's ids whose strings name nothing known: still an instrument, named by its product.
const SerialPortEntry unnamed = port("/dev/ttyACM3", 0x0483, 0x5740, "ChibiOS/RT Virtual COM Port");

// The ports the system would list now, changed by the test as if devices were plugged.
struct FakeSystem {
    QList<SerialPortEntry> ports;
    int asked = 0;
    PortBox::PortLister lister() {
        return [this] {
            ++asked;
            return ports;
        };
    }
};

QStringList devicesIn(const PortBox& box) {
    QStringList devices;
    for (int i = 0; i < box.count(); ++i)
        devices << box.itemText(i);
    return devices;
}
} // namespace

class TestPortBox : public QObject {
    Q_OBJECT

private slots:
    void choicesPutInstrumentsFirst_data() {
        QTest::addColumn<QList<SerialPortEntry>>("ports");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("none") << QList<SerialPortEntry>{} << QStringList{} << QStringList{};
        QTest::newRow("no instrument: the system's order, products as captions")
            << QList<SerialPortEntry>{builtIn, adapter} << QStringList{"/dev/ttyS0", "/dev/ttyUSB0"}
            << QStringList{"", "FT232R USB UART"};
        QTest::newRow("instruments first, each group in the system's order")
            << QList<SerialPortEntry>{builtIn, tinySa, adapter, nanoVna, unnamed}
            << QStringList{"/dev/ttyACM1", "/dev/ttyACM2", "/dev/ttyACM3", "/dev/ttyS0", "/dev/ttyUSB0"}
            << QStringList{"tinySA Ultra", "NanoVNA-H 4", "ChibiOS/RT Virtual COM Port", "",
                           "FT232R USB UART"};
    }
    void choicesPutInstrumentsFirst() {
        QFETCH(QList<SerialPortEntry>, ports);
        QFETCH(QStringList, devices);
        QFETCH(QStringList, captions);
        QStringList gotDevices, gotCaptions;
        for (const PortChoice& c : portChoices(ports)) {
            gotDevices << c.device;
            gotCaptions << c.caption;
        }
        QCOMPARE(gotDevices, devices);
        QCOMPARE(gotCaptions, captions);
    }

    // The list shows what each port is; the box takes the bare device, which is what opens.
    void listShowsNamesAndTheBoxTakesTheDevice() {
        FakeSystem system;
        system.ports = {adapter, nanoVna};
        PortBox box(nullptr, system.lister());
        QCOMPARE(devicesIn(box), (QStringList{"/dev/ttyACM2", "/dev/ttyUSB0"}));
        QStyleOptionViewItem option;
        option.initFrom(box.view());
        const QModelIndex first = box.model()->index(0, 0);
        QVERIFY(box.view()->itemDelegate()->sizeHint(option, first).width() >
                box.fontMetrics().horizontalAdvance(QStringLiteral("/dev/ttyACM2   NanoVNA-H")));
        QCOMPARE(first.data(PortBox::captionRole).toString(), QStringLiteral("NanoVNA-H 4"));
        QCOMPARE(first.data(Qt::ToolTipRole).toString(), QStringLiteral("/dev/ttyACM2: NanoVNA-H 4"));

        box.setCurrentIndex(0);
        QCOMPARE(box.currentText(), QStringLiteral("/dev/ttyACM2"));
        // Any path can still be typed; Enter does not add it to the list.
        box.lineEdit()->clear();
        QTest::keyClicks(box.lineEdit(), QStringLiteral("/tmp/vna"));
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QCOMPARE(box.currentText(), QStringLiteral("/tmp/vna"));
        QCOMPARE(box.count(), 2);
    }

    // Plugged in or out while the user types: the list changes, the text, cursor and selection
    // do not, and the box's signals stay quiet.
    void refreshKeepsWhatIsTyped_data() {
        QTest::addColumn<bool>("chosenFromList"); // the text came from an item that goes away
        QTest::addColumn<bool>("selection");
        QTest::newRow("typing, cursor in the middle") << false << false;
        QTest::newRow("typing, part selected") << false << true;
        QTest::newRow("chosen item unplugged, then edited") << true << false;
    }
    void refreshKeepsWhatIsTyped() {
        QFETCH(bool, chosenFromList);
        QFETCH(bool, selection);
        FakeSystem system;
        system.ports = {builtIn, tinySa};
        PortBox box(nullptr, system.lister());
        QLineEdit* edit = box.lineEdit();
        if (chosenFromList) {
            box.setCurrentIndex(0); // tinySA
            edit->setCursorPosition(5);
            QTest::keyClicks(edit, QStringLiteral("x"));
        } else {
            edit->setText(QStringLiteral("/dev/ttyUSB"));
            edit->setCursorPosition(4);
        }
        if (selection)
            edit->setSelection(1, 3);
        const QString text = edit->text();
        const int cursor = edit->cursorPosition();
        QSignalSpy edited(edit, &QLineEdit::textChanged);
        QSignalSpy current(&box, &QComboBox::currentTextChanged);

        system.ports = {builtIn, adapter, nanoVna}; // tinySA out, two in
        box.refresh();
        QCOMPARE(devicesIn(box), (QStringList{"/dev/ttyACM2", "/dev/ttyS0", "/dev/ttyUSB0"}));
        QCOMPARE(edit->text(), text);
        QCOMPARE(edit->cursorPosition(), cursor);
        QCOMPARE(edit->selectedText(), selection ? text.mid(1, 3) : QString());
        QVERIFY(edited.isEmpty());
        QVERIFY(current.isEmpty());
        // Typing goes on where it was.
        QTest::keyClicks(edit, QStringLiteral("Z"));
        QCOMPARE(edit->text(),
                 selection ? text.left(1) + "Z" + text.mid(4) : text.left(cursor) + "Z" + text.mid(cursor));
    }

    // The system is asked again every few seconds, only while the box is on screen.
    void pollsOnlyWhileShown() {
        FakeSystem system;
        system.ports = {builtIn};
        QWidget window;
        auto* box = new PortBox(&window, system.lister());
        QCOMPARE(system.asked, 1);
        QTest::qWait(PortBox::pollMs + 300);
        QCOMPARE(system.asked, 1);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        system.ports << nanoVna; // plugged in
        QTRY_COMPARE_WITH_TIMEOUT(box->count(), 2, PortBox::pollMs + 1000);
        QCOMPARE(box->itemText(0), QStringLiteral("/dev/ttyACM2"));

        // Nor while a port is open.
        box->setPollingPaused(true);
        int asked = system.asked;
        QTest::qWait(PortBox::pollMs + 300);
        QCOMPARE(system.asked, asked);
        box->setPollingPaused(false);
        system.ports.removeLast(); // unplugged
        QTRY_COMPARE_WITH_TIMEOUT(box->count(), 1, PortBox::pollMs + 1000);

        window.hide();
        asked = system.asked;
        QTest::qWait(PortBox::pollMs + 300);
        QCOMPARE(system.asked, asked);
    }

    // Opening the list looks again at once: a device plugged in a moment ago is in it.
    void openingTheListRefreshesIt() {
        FakeSystem system;
        PortBox box(nullptr, system.lister());
        QCOMPARE(box.count(), 0);
        system.ports = {tinySa};
        box.showPopup();
        QCOMPARE(devicesIn(box), QStringList{"/dev/ttyACM1"});
        box.hidePopup();
    }
};

QTEST_MAIN(TestPortBox)
#include "tst_portbox.moc"
