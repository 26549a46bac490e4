#include "capture/u_setupdialog.h"
#include "fake_instrument.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QtTest>

class TestSetupDialog : public QObject {
    Q_OBJECT
private slots:
    void showsTheLinkSettings();
    void okClosesThePortAndAppliesAll();
    void cancelChangesNothing();
};

void TestSetupDialog::showsTheLinkSettings() {
    SerialLink link;
    link.Device = QStringLiteral("/dev/panelsnap-test");
    link.BaudRate = 38400;
    link.Parity = QSerialPort::EvenParity;
    SerialSetupDialog dialog(link);
    QCOMPARE(dialog.ChosenDevice(), link.Device);
    QCOMPARE(dialog.BaudRateBox()->currentText(), QStringLiteral("38400"));
    QCOMPARE(dialog.DataBitsBox()->currentText(), QStringLiteral("8"));
    QCOMPARE(dialog.StopBitsBox()->currentText(), QStringLiteral("1"));
    QCOMPARE(dialog.ParityBox()->currentData().toInt(), int(QSerialPort::EvenParity));
    QCOMPARE(dialog.FlowControlBox()->currentData().toInt(), int(QSerialPort::NoFlowControl));
}

void TestSetupDialog::okClosesThePortAndAppliesAll() {
    FakeInstrument instrument(FakeInstrument::Options{});
    instrument.Start();
    SerialLink link;
    link.Device = instrument.DevicePath();
    link.Open();
    QSignalSpy status(&link, &SerialLink::Status);

    SerialSetupDialog dialog(link);
    dialog.DeviceBox()->setEditText(QStringLiteral("ttyACM3"));
    dialog.BaudRateBox()->setCurrentText(QStringLiteral("921600"));
    dialog.DataBitsBox()->setCurrentIndex(dialog.DataBitsBox()->findData(int(QSerialPort::Data7)));
    dialog.StopBitsBox()->setCurrentIndex(dialog.StopBitsBox()->findData(int(QSerialPort::TwoStop)));
    dialog.ParityBox()->setCurrentIndex(dialog.ParityBox()->findData(int(QSerialPort::OddParity)));
    dialog.FlowControlBox()->setCurrentIndex(
        dialog.FlowControlBox()->findData(int(QSerialPort::HardwareControl)));
    dialog.accept();

    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!link.Active());
    QCOMPARE(status.count(), 1);
    QCOMPARE(status[0][0].toInt(), int(HR_SerialClose));
    QCOMPARE(link.Device, QStringLiteral("ttyACM3"));
    QCOMPARE(link.BaudRate, 921600);
    QCOMPARE(link.DataBits, QSerialPort::Data7);
    QCOMPARE(link.StopBits, QSerialPort::TwoStop);
    QCOMPARE(link.Parity, QSerialPort::OddParity);
    QCOMPARE(link.FlowControl, QSerialPort::HardwareControl);
}

void TestSetupDialog::cancelChangesNothing() {
    FakeInstrument instrument(FakeInstrument::Options{});
    instrument.Start();
    SerialLink link;
    link.Device = instrument.DevicePath();
    link.Open();

    SerialSetupDialog dialog(link);
    dialog.DeviceBox()->setEditText(QStringLiteral("ttyACM3"));
    dialog.BaudRateBox()->setCurrentText(QStringLiteral("9600"));
    dialog.ParityBox()->setCurrentIndex(dialog.ParityBox()->findData(int(QSerialPort::OddParity)));
    dialog.reject();

    QVERIFY(link.Active());
    QCOMPARE(link.Device, instrument.DevicePath());
    QCOMPARE(link.BaudRate, 115200);
    QCOMPARE(link.Parity, QSerialPort::NoParity);
}

QTEST_MAIN(TestSetupDialog)
#include "tst_setupdialog.moc"
