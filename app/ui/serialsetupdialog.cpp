// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/serialsetupdialog.h"

#include "capture/devicename.h"
#include "capture/shellwords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QMessageBox>
#include <QSerialPortInfo>
#include <algorithm>

namespace {
bool isInstrument(const QSerialPortInfo& info) {
    return info.hasVendorIdentifier() && info.hasProductIdentifier() &&
           isInstrumentUsbId(info.vendorIdentifier(), info.productIdentifier());
}

// The name the device box shows and the settings keep: the whole path where the system has
// one ("/dev/ttyACM0"), the plain name on Windows ("COM3").
QString deviceOf(const QSerialPortInfo& info) {
#ifdef Q_OS_WIN
    return info.portName();
#else
    return info.systemLocation();
#endif
}

QComboBox* choices(QWidget* parent, const QList<QPair<QString, int>>& items, int current) {
    auto* box = new QComboBox(parent);
    for (const auto& item : items)
        box->addItem(item.first, item.second);
    box->setCurrentIndex(std::max(0, box->findData(current)));
    return box;
}
} // namespace

SerialSetupDialog::SerialSetupDialog(const SerialSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings) {
    setWindowTitle(tr("Serial port setup"));
    m_device = new QComboBox(this);
    m_device->setEditable(true);
    // Enter in the box would otherwise add the typed text as an item with no device behind it.
    m_device->setInsertPolicy(QComboBox::NoInsert);
    m_device->setMinimumContentsLength(28);
    fillDevices();

    m_baudRate = new QComboBox(this);
    m_baudRate->setEditable(true);
    m_baudRate->setValidator(new QIntValidator(1, 100000000, m_baudRate));
    for (int rate : {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600})
        m_baudRate->addItem(QString::number(rate));
    m_baudRate->setCurrentText(QString::number(settings.baudRate));

    m_dataBits = choices(this,
                         {{"5", QSerialPort::Data5},
                          {"6", QSerialPort::Data6},
                          {"7", QSerialPort::Data7},
                          {"8", QSerialPort::Data8}},
                         settings.dataBits);
    m_stopBits = choices(
        this,
        {{"1", QSerialPort::OneStop}, {"1.5", QSerialPort::OneAndHalfStop}, {"2", QSerialPort::TwoStop}},
        settings.stopBits);
    m_parity = choices(this,
                       {{tr("None"), QSerialPort::NoParity},
                        {tr("Even"), QSerialPort::EvenParity},
                        {tr("Odd"), QSerialPort::OddParity},
                        {tr("Mark"), QSerialPort::MarkParity},
                        {tr("Space"), QSerialPort::SpaceParity}},
                       settings.parity);
    m_flowControl = choices(this,
                            {{tr("None"), QSerialPort::NoFlowControl},
                             {tr("RTS/CTS"), QSerialPort::HardwareControl},
                             {tr("XON/XOFF"), QSerialPort::SoftwareControl}},
                            settings.flowControl);

    auto* form = new QFormLayout(this);
    form->addRow(tr("Device"), m_device);
    form->addRow(tr("Baud rate"), m_baudRate);
    form->addRow(tr("Data bits"), m_dataBits);
    form->addRow(tr("Stop bits"), m_stopBits);
    form->addRow(tr("Parity"), m_parity);
    form->addRow(tr("Flow control"), m_flowControl);
    m_identify = new QCheckBox(QStringLiteral("Identify the instrument when the port opens"), this);
    m_identify->setChecked(settings.identify);
    m_identify->setToolTip(QStringLiteral("Asks the instrument what it is (\"info\", \"version\") and "
                                          "follows it; untick to send nothing but \"capture\"."));
    form->addRow(m_identify);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

void SerialSetupDialog::fillDevices() {
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::stable_sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return isInstrument(a) && !isInstrument(b);
    });
    for (const QSerialPortInfo& info : ports) {
        QString text = info.portName();
        if (isInstrument(info) && !info.description().isEmpty())
            text += QStringLiteral(" - ") + info.description();
        m_device->addItem(text, deviceOf(info));
    }
    const int current = m_device->findData(m_settings.device);
    if (current >= 0)
        m_device->setCurrentIndex(current);
    else
        m_device->setEditText(m_settings.device);
}

QString SerialSetupDialog::chosenDevice() const {
    const QString text = m_device->currentText().trimmed();
    const int item = m_device->findText(text);
    const QString listed = item >= 0 ? m_device->itemData(item).toString() : QString();
    return listed.isEmpty() ? text : listed;
}

SerialSettings SerialSetupDialog::chosenSettings() const {
    SerialSettings chosen = m_settings;
    chosen.device = chosenDevice();
    bool ok = false;
    const int rate = m_baudRate->currentText().toInt(&ok);
    if (ok && rate > 0)
        chosen.baudRate = rate;
    chosen.dataBits = QSerialPort::DataBits(m_dataBits->currentData().toInt());
    chosen.stopBits = QSerialPort::StopBits(m_stopBits->currentData().toInt());
    chosen.parity = QSerialPort::Parity(m_parity->currentData().toInt());
    chosen.flowControl = QSerialPort::FlowControl(m_flowControl->currentData().toInt());
    chosen.identify = m_identify->isChecked();
    return chosen;
}

void SerialSetupDialog::accept() {
    // A pasted line break would end up in the settings file and in the device path.
    if (!isValidDeviceName(chosenDevice())) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The device name holds control characters or line breaks; "
                                            "type it again."));
        return;
    }
    QDialog::accept();
}

std::optional<SerialSettings> SerialSetupDialog::ask(QWidget* parent, const SerialSettings& current) {
    SerialSetupDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenSettings();
}
