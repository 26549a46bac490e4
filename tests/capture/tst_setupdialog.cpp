// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/serialsetupdialog.h"
#include "fake_instrument.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {
// The settings as one line, so that a difference shows in the failure message.
QString describe(const SerialSettings& s) {
    // The enums print as their numbers. unusualSettings() reads "/dev/panelsnap-test 38400 baud, 7
    // data bits, stop 2, parity 2, flow 2".
    return QStringLiteral("%1 %2 baud, %3 data bits, stop %4, parity %5, flow %6")
        .arg(s.device)
        .arg(s.baudRate)
        .arg(int(s.dataBits))
        .arg(int(s.stopBits))
        .arg(int(s.parity))
        .arg(int(s.flowControl));
}

// The box on the dialog's form row with this label.
QComboBox* box(QDialog* dialog, const QString& label) {
    // The boxes are found by the text of their labels, compared exactly, so the labels used in
    // these tests must follow the dialog's. The result is null if there is no form, no such label,
    // or no combo box beside it.
    const auto* form = dialog->findChild<QFormLayout*>();
    for (int row = 0; form && row < form->rowCount(); ++row) {
        // A row whose widget spans both columns has no label item, hence the check before the
        // cast.
        const QLayoutItem* labelItem = form->itemAt(row, QFormLayout::LabelRole);
        const auto* text = labelItem ? qobject_cast<QLabel*>(labelItem->widget()) : nullptr;
        if (text && text->text() == label)
            return qobject_cast<QComboBox*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
    }
    return nullptr;
}

// Picks the entry by the value stored with it and not by its text. For a value the box does not
// offer, findData() gives -1 and the box is left with no choice.
void choose(QDialog* dialog, const QString& label, int value) {
    QComboBox* b = box(dialog, label);
    b->setCurrentIndex(b->findData(value));
}

// Each of the six fields differs from its default and from answeredSettings(), so a field that the
// dialog forgets to show or to hand back makes a difference.
SerialSettings unusualSettings() {
    SerialSettings s;
    s.device = QStringLiteral("/dev/panelsnap-test");
    s.baudRate = 38400;
    s.dataBits = QSerialPort::Data7;
    s.stopBits = QSerialPort::TwoStop;
    s.parity = QSerialPort::EvenParity;
    s.flowControl = QSerialPort::SoftwareControl;
    return s;
}

// Answers the next modal dialog: sets every field, then confirms or cancels.
void answerNextDialog(bool confirm) {
    // Must be called before the dialog is opened, because ask() does not return until the dialog
    // is done. The timer fires in the dialog's own event loop, when it is the active modal widget.
    QTimer::singleShot(0, [confirm] {
        auto* dialog = qobject_cast<SerialSetupDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        box(dialog, QStringLiteral("Device"))->setEditText(QStringLiteral("ttyACM3"));
        // 921600 goes in as text, while the four boxes below are set by their stored enum values.
        box(dialog, QStringLiteral("Baud rate"))->setCurrentText(QStringLiteral("921600"));
        choose(dialog, QStringLiteral("Data bits"), QSerialPort::Data6);
        choose(dialog, QStringLiteral("Stop bits"), QSerialPort::OneAndHalfStop);
        choose(dialog, QStringLiteral("Parity"), QSerialPort::OddParity);
        choose(dialog, QStringLiteral("Flow control"), QSerialPort::HardwareControl);
        confirm ? dialog->accept() : dialog->reject();
    });
}

// The values that answerNextDialog() enters; the two must be changed together.
SerialSettings answeredSettings() {
    SerialSettings s;
    s.device = QStringLiteral("ttyACM3");
    s.baudRate = 921600;
    s.dataBits = QSerialPort::Data6;
    s.stopBits = QSerialPort::OneAndHalfStop;
    s.parity = QSerialPort::OddParity;
    s.flowControl = QSerialPort::HardwareControl;
    return s;
}
} // namespace

// Shows the setup dialog and answers it from a timer, since ask() blocks while the dialog is open.
// The tests check that the given settings are shown, that confirming returns all six fields as
// entered and cancelling returns nothing, and that an open port is left alone in both cases.
class TestSetupDialog : public QObject {
    Q_OBJECT
private slots:
    void showsTheGivenSettings();
    void okAppliesAllSix();
    void cancelReturnsNothing();
    void typedDeviceSurvivesEnter();
    void neverOpensOrClosesThePort_data();
    void neverOpensOrClosesThePort();
};

// Works on a dialog that is never shown, so it needs no timer. Boxes with plain numbers are
// checked by their text, parity and flow control by their stored value.
void TestSetupDialog::showsTheGivenSettings() {
    const SerialSettings given = unusualSettings();
    SerialSetupDialog dialog(given);
    QCOMPARE(dialog.chosenDevice(), given.device);
    QCOMPARE(box(&dialog, QStringLiteral("Device"))->currentText(), given.device);
    QCOMPARE(box(&dialog, QStringLiteral("Baud rate"))->currentText(), QStringLiteral("38400"));
    QCOMPARE(box(&dialog, QStringLiteral("Data bits"))->currentText(), QStringLiteral("7"));
    QCOMPARE(box(&dialog, QStringLiteral("Stop bits"))->currentText(), QStringLiteral("2"));
    QCOMPARE(box(&dialog, QStringLiteral("Parity"))->currentData().toInt(), int(QSerialPort::EvenParity));
    QCOMPARE(box(&dialog, QStringLiteral("Flow control"))->currentData().toInt(),
             int(QSerialPort::SoftwareControl));
    // Untouched, the dialog gives back what it was given.
    QCOMPARE(describe(dialog.chosenSettings()), describe(given));
}

void TestSetupDialog::okAppliesAllSix() {
    answerNextDialog(true);
    // Starts from settings that differ from the answer in every field. The device comes back as
    // typed, "ttyACM3", without /dev in front.
    const std::optional<SerialSettings> chosen = SerialSetupDialog::ask(nullptr, unusualSettings());
    QVERIFY(chosen);
    QCOMPARE(describe(*chosen), describe(answeredSettings()));
}

void TestSetupDialog::cancelReturnsNothing() {
    answerNextDialog(false);
    QVERIFY(!SerialSetupDialog::ask(nullptr, unusualSettings()));
}

// Enter in the device box confirms what was typed; it does not turn it into an empty name.
void TestSetupDialog::typedDeviceSurvivesEnter() {
    const QString typed = QStringLiteral("/dev/ttyVNA7");
    QTimer::singleShot(0, [typed] {
        auto* dialog = qobject_cast<SerialSetupDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        // Real key events go to the line edit, because setEditText() would bypass the handling of
        // Enter that is under test.
        QLineEdit* edit = box(dialog, QStringLiteral("Device"))->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter may already have closed the dialog through its default button. If it is still open
        // it is confirmed here, so that ask() returns either way.
        if (dialog->isVisible())
            dialog->accept();
    });
    SerialSettings current;
    // The typed path must replace this name completely, which is why the text is selected before
    // typing.
    current.device = QStringLiteral("9");
    const std::optional<SerialSettings> chosen = SerialSetupDialog::ask(nullptr, current);
    QVERIFY(chosen);
    QCOMPARE(chosen->device, typed);
}

void TestSetupDialog::neverOpensOrClosesThePort_data() {
    QTest::addColumn<bool>("confirm");
    QTest::newRow("confirmed") << true;
    QTest::newRow("cancelled") << false;
}

// The port is open before the dialog appears and the spies are made after that, so their counts
// start at zero. The answer names another device and other settings, yet the link must stay on the
// instrument until the caller acts on the result.
void TestSetupDialog::neverOpensOrClosesThePort() {
    QFETCH(bool, confirm);
    FakeInstrument instrument(FakeInstrument::Options{});
    instrument.Start();
    SerialSettings current;
    current.device = instrument.DevicePath();
    SerialLink link;
    link.open(current);
    QSignalSpy opened(&link, &SerialLink::opened);
    QSignalSpy closed(&link, &SerialLink::closed);
    QSignalSpy heard(&instrument, &FakeInstrument::LineReceived);

    answerNextDialog(confirm);
    QCOMPARE(SerialSetupDialog::ask(nullptr, current).has_value(), confirm);

    QVERIFY(link.isOpen());
    QCOMPARE(link.openPath(), instrument.DevicePath());
    QCOMPARE(opened.count(), 0);
    QCOMPARE(closed.count(), 0);
    // Runs the event loop for a moment, so that a line sent to the instrument during the dialog
    // would have reached it before the count is read.
    QTest::qWait(50);
    QCOMPARE(heard.count(), 0);
}

// The dialog is made of widgets, so the test needs the QApplication that this macro creates.
QTEST_MAIN(TestSetupDialog)
#include "tst_setupdialog.moc"
