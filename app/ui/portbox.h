// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/serialportlist.h"

#include <QComboBox>
#include <QTimer>
#include <functional>

// The device box: any path can be typed, and the list offers the serial ports there are,
// instruments first with their names. The list follows devices plugged in and out by looking
// again every few seconds while the window is on screen and the list is closed; Qt has no
// signal for it, and asking the system is cheap.
class PortBox : public QComboBox {
    Q_OBJECT
public:
    using PortLister = std::function<QList<SerialPortEntry>()>;

    explicit PortBox(QWidget* parent = nullptr, PortLister lister = availableSerialPorts);

    // Reads the ports now. What is typed in the box stays exactly as it is, cursor included.
    void refresh();
    const QList<PortChoice>& choices() const { return m_choices; }
    // While a port is open the user is not choosing one: the system is not asked every few
    // seconds on the thread that reads the instrument. Opening the list still looks again.
    void setPollingPaused(bool paused);

    static constexpr int pollMs = 2000;
    // The role of an item's caption (the device is the item's text).
    static constexpr int captionRole = Qt::UserRole + 1;

    void showPopup() override;
    void hidePopup() override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fill(const QList<PortChoice>& choices);
    void updatePolling();

    PortLister m_lister;
    QList<PortChoice> m_choices;
    QTimer m_poll;
    bool m_popupOpen = false;
    bool m_paused = false;
};
