#pragma once

#include "capture/serial_link.h"

#include <QDialog>

class QComboBox;

// Device and line settings of a SerialLink. Accepting closes the port and applies all six;
// rejecting changes nothing.
class SerialSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit SerialSetupDialog(SerialLink& link, QWidget* parent = nullptr);

    QComboBox* DeviceBox() const { return m_device; }
    QComboBox* BaudRateBox() const { return m_baudRate; }
    QComboBox* DataBitsBox() const { return m_dataBits; }
    QComboBox* StopBitsBox() const { return m_stopBits; }
    QComboBox* ParityBox() const { return m_parity; }
    QComboBox* FlowControlBox() const { return m_flowControl; }

    // The device name the dialog would apply: the chosen port's name, or the typed text.
    QString ChosenDevice() const;

    void accept() override;

private:
    void FillDevices();

    SerialLink& m_link;
    QComboBox* m_device;
    QComboBox* m_baudRate;
    QComboBox* m_dataBits;
    QComboBox* m_stopBits;
    QComboBox* m_parity;
    QComboBox* m_flowControl;
};

// Shows the dialog modally; true when the user confirmed.
bool ShowSerialSetupDialog(QWidget* parent, SerialLink& link);
