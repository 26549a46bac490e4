// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandport.h"

#include "app/capturecommand.h"
#include "app/serialportlist.h"
#include "capture/capturefailure.h"
#include "decode/types.h"

// Settles the device and the model first, then opens the session with them. A port given in the
// options skips the USB search, so without a named model the model stays 0; otherwise the chosen
// port's entry supplies a guess, which a named model overrides. A missing instrument and a
// CaptureFailureError both reach the caller as a PanelError.
void openCommandSession(CaptureSession& session, const CaptureOptions& options, bool identify) {
    QString device = options.port;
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
    session.setModel(options.model.value_or(usbModel.value_or(0)));
    session.setCompressionAllowed(!options.raw);
    SerialSettings settings;
    settings.device = device;
    settings.identify = identify;
    try {
        session.open(settings);
    } catch (const CaptureFailureError& e) {
        throw PanelError(commandLineFailureText(e.failure(), options));
    }
}
