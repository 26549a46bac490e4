// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/seriallink.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class PortBox;
class QComboBox;

// Device and line settings of the serial connection. It edits a copy: the caller applies
// what it returns.
class SerialSetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit SerialSetupDialog(const SerialSettings& settings, QWidget* parent = nullptr);

    // Shows the dialog modally: the chosen settings, or nothing when the user cancelled.
    static std::optional<SerialSettings> ask(QWidget* parent, const SerialSettings& current);

    // The device name the dialog would apply: the chosen port's name, or the typed text.
    QString chosenDevice() const;
    SerialSettings chosenSettings() const;

    void accept() override;

private:
    SerialSettings m_settings;
    PortBox* m_device;
    QComboBox* m_baudRate;
    QComboBox* m_dataBits;
    QComboBox* m_stopBits;
    QComboBox* m_parity;
    QComboBox* m_flowControl;
    QCheckBox* m_identify;
};
