// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/serve/sharechannel.h"
#include "app/serve/sharepage.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <memory>
#include <optional>
#include <vector>

class CaptureSession;
class ConnectionGate;
class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

// Serves CaptureSessions' screens to browsers: for each, the page, its WebSocket (the screen as
// it changes, touch back) and the screenshot. One instrument is served at the root; several
// each under "/1/", "/2/" ..., listed by an index page at "/". The same live engine the window
// uses; this only passes on what it shows.
class ShareServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 8765;
        QByteArray token; // empty: 128 random bits
        bool viewOnly = false;
        std::optional<QSslConfiguration> tls;
        // The server turns the live screen on for the first viewer and off after the last
        // (the command); the window leaves that to its own Live button.
        bool drivesLive = false;
    };
    struct Instrument {
        CaptureSession* session;
        QString port; // the device, as the index names it
    };

    explicit ShareServer(CaptureSession& session, QObject* parent = nullptr);
    explicit ShareServer(const QList<Instrument>& instruments, QObject* parent = nullptr);
    ~ShareServer() override;

    // Throws PanelError saying why when the address cannot be taken.
    void start(const Options& options);
    void stop();
    bool isRunning() const;
    // The whole link to open, token included: the only instrument's page, or the index.
    QString url() const;
    // One instrument's page.
    QString instrumentUrl(int instrument) const;
    int instrumentCount() const { return int(m_channels.size()); }
    quint16 port() const;
    // Every instrument's viewers together.
    int viewerCount() const;
    int viewerCount(int instrument) const;
    // The most bytes queued for any one viewer: stays bounded however slowly a viewer reads.
    qint64 largestBacklog() const;
    // A line for the page's status, e.g. why the instrument is absent; empty for none.
    void setNotice(const QString& text) { setNotice(0, text); }
    void setNotice(int instrument, const QString& text);

    // For each instrument.
    static constexpr int maxViewers = ShareChannel::maxViewers;

signals:
    void viewersChanged(int count);

private:
    void route(const QByteArray& prefix, int instrument);
    void addViewers();
    bool tokenOk(const QHttpServerRequest& request) const;
    QByteArray indexHtml() const;
    QString link(const QByteArray& path) const;

    std::vector<std::unique_ptr<ShareChannel>> m_channels;
    QStringList m_ports;
    Options m_options;
    SharePage m_page;
    std::unique_ptr<QHttpServer> m_http;
    ConnectionGate* m_gate = nullptr;
};
