// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/serialsetupdialog.h"

#include "app/ui/portbox.h"
#include "capture/devicename.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QMessageBox>
#include <algorithm>

namespace {
// Lets the user edit serial line settings in a modal form and turns the widgets back into a
// settings value. The constructor loads the given settings, Ok passes through accept(), which
// refuses a bad device name, and ask() then collects the result with chosenSettings(). The
// drop-downs built here carry the enum value as item data beside the caption, so loading and
// reading go by value and not by list position; a current value missing from the list selects the
// first entry.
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
    // The same list as the window's device box.
    m_device = new PortBox(this);
    m_device->setMinimumContentsLength(28);
    m_device->setEditText(settings.device);

    m_baudRate = new QComboBox(this);
    m_baudRate->setEditable(true);
    m_baudRate->setValidator(new QIntValidator(1, 100000000, m_baudRate));
    for (int rate : {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600})
        m_baudRate->addItem(QString::number(rate));
    // The rates above are only suggestions: the box is editable, so a stored rate outside the
    // list, such as 250000, still shows as text.
    m_baudRate->setCurrentText(QString::number(settings.baudRate));

    m_dataBits = choices(this,
                         {{"5", QSerialPort::Data5},
                          {"6", QSerialPort::Data6},
                          {"7", QSerialPort::Data7},
                          {"8", QSerialPort::Data8}},
                         settings.dataBits);
    // Captions and values differ here: OneAndHalfStop is 3 and TwoStop is 2, so neither the
    // caption nor the index could replace the item data.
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
    // accept() is virtual, so the button reaches the override below and its device check although
    // the base class is named.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

// The check in accept() and the returned settings both use this trimmed text, so the name checked
// is the name the caller gets.
QString SerialSetupDialog::chosenDevice() const {
    return m_device->currentText().trimmed();
}

SerialSettings SerialSetupDialog::chosenSettings() const {
    // Starting from the settings passed in keeps what the form cannot supply: an emptied baud rate
    // box fails toInt, and the earlier rate stays.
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
        // Returning without the base call leaves the dialog open with its entries intact, so ask()
        // is still inside exec().
        return;
    }
    QDialog::accept();
}

std::optional<SerialSettings> SerialSetupDialog::ask(QWidget* parent, const SerialSettings& current) {
    SerialSetupDialog dialog(current, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog has closed but still lives on this stack frame, so its widgets can be read.
    return dialog.chosenSettings();
}
