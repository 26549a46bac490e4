#include "app/commandport.h"

#include "app/serialportlist.h"
#include "decode/types.h"

void openCommandSession(CaptureSession& session, const QString& port, std::optional<int> model, bool raw,
                        bool identify) {
    QString device = port;
    std::optional<int> usbModel;
    if (device.isEmpty()) {
        const QList<SerialPortEntry> ports = availableSerialPorts();
        device = firstInstrumentPort(ports);
        if (device.isEmpty())
            throw PanelError(noInstrumentMessage(ports));
        for (const SerialPortEntry& entry : ports)
            if (entry.device == device)
                usbModel = guessFromUsb(entry.usb).model;
    }
    // Where nothing tells the model, the frame's size and layout still can.
    session.setModel(model.value_or(usbModel.value_or(0)));
    session.setCompressionAllowed(!raw);
    SerialSettings settings;
    settings.device = device;
    settings.identify = identify;
    try {
        session.open(settings);
    } catch (const PanelError& e) {
        throw PanelError(QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QStringLiteral(": ")));
    }
}
