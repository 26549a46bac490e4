// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/capturesession.h"

#include <QObject>
#include <QString>
#include <optional>

class ShareServer;

// One instrument `panelsnap serve` shares: its session, opened again whenever the device is
// absent, and its news on standard error.
class ServedInstrument : public QObject {
    Q_OBJECT
public:
    // device: empty for the first instrument found. Messages name the device when `named`
    // (several are served).
    ServedInstrument(const QString& device, std::optional<int> model, bool named, QObject* parent = nullptr);

    CaptureSession& session() { return m_session; }
    // Where the page's notice goes: the server's instrument `index`.
    void showNoticesOn(ShareServer& server, int index);
    // Opens the port unless it is open; an absent device is told once and tried again later.
    void reopen();
    // "refresh off" goes out before the port closes.
    void close() { m_session.close(); }

private:
    void tell(const QString& text) const;

    QString m_device;
    std::optional<int> m_model;
    bool m_named;
    CaptureSession m_session;
    ShareServer* m_server = nullptr;
    int m_index = 0;
    QString m_lastReason;
};
