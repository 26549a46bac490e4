// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serialportlist.h"

#include "capture/instrumentprobe.h"
#include "capture/seriallink.h"
#include "capture/shellwords.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QEventLoop>
#include <QSerialPortInfo>
#include <algorithm>

// Lists the system's serial ports and turns what their USB descriptors say into the choices, lines
// and messages the program shows. availableSerialPorts() takes a snapshot, and the functions that
// choose or describe ports work on that list, so a port plugged in later needs a new call.
// guessFromUsb() supplies the instrument's name, and instrumentFromUsb() puts it into words for
// portChoices() and portLine() alike. Only probePort() opens a device: it asks the instrument
// itself and blocks in its own event loop until the probe ends or the port goes away.
QList<SerialPortEntry> availableSerialPorts() {
    QList<SerialPortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        SerialPortEntry port;
        port.device = info.systemLocation();
        // The ids count only as a pair. Qt gives 0 for an identifier that is missing, so hasIds
        // has to be tested before either number is used.
        port.usb.hasIds = info.hasVendorIdentifier() && info.hasProductIdentifier();
        port.usb.vendorId = info.vendorIdentifier();
        port.usb.productId = info.productIdentifier();
        port.usb.manufacturer = info.manufacturer();
        port.usb.product = info.description();
        ports << port;
    }
    return ports;
}

QString firstInstrumentPort(const QList<SerialPortEntry>& ports) {
    // A family is enough here, even when the model stays open. With two instruments plugged in,
    // the one the system lists first wins.
    for (const SerialPortEntry& port : ports)
        if (guessFromUsb(port.usb).family != InstrumentFamily::Unknown)
            return port.device;
    return {};
}

QString defaultDevice(const QList<SerialPortEntry>& ports) {
    const QString first = firstInstrumentPort(ports);
    return first.isEmpty() ? QStringLiteral("9") : first;
}

QString noInstrumentMessage(const QList<SerialPortEntry>& ports) {
    if (ports.isEmpty())
        return QStringLiteral("No serial port was found. Plug in the instrument, or name its device "
                              "with -p.");
    QStringList devices;
    for (const SerialPortEntry& port : ports)
        devices << port.device;
    return QStringLiteral("None of the serial ports is a known instrument (seen: %1). Name the "
                          "device with -p.")
        .arg(devices.join(QStringLiteral(", ")));
}

QString instrumentFromUsb(const UsbDescriptor& usb) {
    const UsbGuess guess = guessFromUsb(usb);
    // The model says more than the family, so it is asked first. An empty result tells the callers
    // to fall back on the product text or a dash.
    if (guess.model)
        return QString::fromUtf8(modelAt(*guess.model).caption);
    if (guess.family != InstrumentFamily::Unknown)
        return familyName(guess.family);
    return {};
}

QList<PortChoice> portChoices(const QList<SerialPortEntry>& ports) {
    QList<PortChoice> choices;
    for (const SerialPortEntry& port : ports) {
        PortChoice choice;
        choice.device = port.device;
#ifdef Q_OS_WIN
        // The box holds "COM3", as Windows users name it; the link adds the "\\.\" again.
        if (choice.device.startsWith(QLatin1String("\\\\.\\")))
            choice.device = choice.device.mid(4);
#endif
        // Any instrument's ids count, whatever the descriptor's strings say.
        choice.instrument = port.usb.hasIds && isInstrumentUsbId(port.usb.vendorId, port.usb.productId);
        // This guess is separate from the id test above, so a port marked as an instrument can
        // still end up with its plain product text as caption.
        choice.caption = instrumentFromUsb(port.usb);
        if (choice.caption.isEmpty())
            choice.caption = port.usb.product.trimmed();
        choices << choice;
    }
    // A stable partition keeps the system's order within both groups: plain A, instrument B, plain
    // C, instrument D become B, D, A, C.
    std::stable_partition(choices.begin(), choices.end(), [](const PortChoice& c) { return c.instrument; });
    return choices;
}

QString portLine(const SerialPortEntry& port) {
    const auto orDash = [](const QString& text) { return text.isEmpty() ? QStringLiteral("-") : text; };
    // Both ids are padded to four hex digits, so 0x483 and 0x5740 print as "0483:5740". Without
    // ids the text is empty and becomes "-", which keeps the columns in place.
    const QString ids = port.usb.hasIds ? QStringLiteral("%1:%2")
                                              .arg(port.usb.vendorId, 4, 16, QLatin1Char('0'))
                                              .arg(port.usb.productId, 4, 16, QLatin1Char('0'))
                                        : QString();
    return QStringList{port.device, orDash(ids), orDash(port.usb.product.trimmed()),
                       orDash(instrumentFromUsb(port.usb))}
        .join(QLatin1Char('\t'));
}

QString probePort(const QString& device) {
    // The link is declared before the probe that refers to it, so it is destroyed after it.
    SerialLink link;
    InstrumentProbe probe(link);
    SerialSettings settings;
    settings.device = device;
    try {
        link.open(settings);
    } catch (const CaptureFailureError& e) {
        return captureFailureFacts(e.failure());
    }
    QEventLoop loop;
    QObject::connect(&link, &SerialLink::readyRead, &probe, [&] { probe.feed(link.readAll()); });
    QObject::connect(&link, &SerialLink::disconnected, &loop, &QEventLoop::quit);
    QObject::connect(&probe, &InstrumentProbe::finished, &loop, &QEventLoop::quit);
    // No descriptor: what is printed here is what answered, the USB guess has its own column.
    probe.start(UsbDescriptor());
    // The probe may already be over when start() returns. Its quit() would then have come before
    // exec(), where it has no effect, and the loop would wait for a signal that is not coming.
    if (probe.isRunning())
        loop.exec();
    // Both the lost port and the finished probe quit the same loop; the state of the link tells
    // which of them it was.
    if (!link.isOpen())
        return QStringLiteral("the device went away");
    probe.cancel();
    const InstrumentIdentity& identity = probe.identity();
    if (identity.family == InstrumentFamily::Unknown)
        return QStringLiteral("no instrument answered");
    return identity.statusText();
}
