// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/identification.h"

#include <QList>
#include <QString>

// A serial port as the system lists it, with what its USB descriptor says.
struct SerialPortEntry {
    QString device; // the path that opens it, e.g. /dev/ttyACM0
    UsbDescriptor usb;
};

// A port as the window's lists offer it.
struct PortChoice {
    QString device;  // what the device box shows and the settings keep
    QString caption; // what it is: the instrument the USB descriptor names, else its product
    bool instrument = false;

    bool operator==(const PortChoice& other) const {
        return device == other.device && caption == other.caption && instrument == other.instrument;
    }
};

QList<SerialPortEntry> availableSerialPorts();

// The first port whose USB descriptor names an instrument; empty when none does.
QString firstInstrumentPort(const QList<SerialPortEntry>& ports);

// The device the window proposes when none is stored: the first instrument's, else "9".
QString defaultDevice(const QList<SerialPortEntry>& ports);

// Why no port could be chosen, naming the ports that were seen.
QString noInstrumentMessage(const QList<SerialPortEntry>& ports);

// "NanoVNA-H 4", a family name where the descriptor leaves the model open, or empty.
QString instrumentFromUsb(const UsbDescriptor& usb);

// The ports to offer, instruments first, each group in the system's order.
QList<PortChoice> portChoices(const QList<SerialPortEntry>& ports);

// One line of `panelsnap ports`: device, VID:PID, product and instrument, tab-separated, with
// "-" for what is not known.
QString portLine(const SerialPortEntry& port);

// Opens the port and runs the probe as the window does on opening, in a local event loop:
// what answered ("tinySA ULTRA+ ZS407, firmware ..."), "no answer", or why it did not open.
QString probePort(const QString& device);
