// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/servedinstrument.h"

#include "app/commandline.h"
#include "app/serialportlist.h"
#include "app/serve/shareserver.h"
#include "decode/types.h"

#include <cstdio>

// Keeps one capture session open for the share server and reports its news. When the device goes
// away the session is closed, and reopen(), called repeatedly from outside, finds a port and opens
// it again. Each outcome goes to stderr through tell() and, once showNoticesOn() has supplied a
// server, to the page's notice as well.
ServedInstrument::ServedInstrument(const QString& device, std::optional<int> model, bool named,
                                   QObject* parent)
    : QObject(parent), m_device(device), m_model(model), m_named(named) {
    connect(&m_session, &CaptureSession::disconnected, this, [this](const QString& path) {
        tell(QStringLiteral("The device %1 went away. Waiting for it to come back.").arg(path));
        m_session.close();
    });
    connect(&m_session, &CaptureSession::identified, this,
            [this](const auto&, const QString& text) { tell(text); });
}

void ServedInstrument::showNoticesOn(ShareServer& server, int index) {
    m_server = &server;
    m_index = index;
}

void ServedInstrument::tell(const QString& text) const {
    const QString line = m_named ? QStringLiteral("%1: %2").arg(m_device, text) : text;
    std::fputs(qPrintable(QStringLiteral("panelsnap: ") + line + QLatin1Char('\n')), stderr);
}

void ServedInstrument::reopen() {
    if (m_session.isOpen())
        return;
    QString device = m_device;
    std::optional<int> usbModel;
    QString reason;
    if (device.isEmpty()) {
        // Only without -p is there a port to look for; this runs every second while absent.
        const QList<SerialPortEntry> ports = availableSerialPorts();
        device = firstInstrumentPort(ports);
        // Looks up the chosen port again for its USB data, which may suggest a model.
        for (const SerialPortEntry& entry : ports)
            if (entry.device == device)
                usbModel = guessFromUsb(entry.usb).model;
        if (device.isEmpty())
            reason = noInstrumentMessage(ports);
    }
    if (!device.isEmpty()) {
        // The model asked for wins, then the USB guess, then the one the session already has. With
        // a named device there is no USB guess.
        m_session.setModel(m_model.value_or(usbModel.value_or(m_session.model())));
        SerialSettings settings;
        settings.device = device;
        settings.identify = true;
        try {
            m_session.open(settings);
            if (m_server)
                m_server->setNotice(m_index, QString());
            // Forgotten on success, so the same failure is told again if it returns later.
            m_lastReason.clear();
            tell(QStringLiteral("serving the instrument on %1").arg(device));
            return;
        } catch (const PanelError& e) {
            reason = QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QStringLiteral(": "));
        }
    }
    if (m_server)
        m_server->setNotice(m_index, reason);
    // The page's notice is set on every failed attempt, but stderr gets a line only when the
    // reason changes; otherwise an absent device would add one at each retry.
    if (reason != m_lastReason)
        tell(reason + QStringLiteral(" Waiting for the instrument."));
    m_lastReason = reason;
}
