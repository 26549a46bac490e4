// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QAbstractHttpServer;
class QSslConfiguration;
class QTcpSocket;
class GateServer;

// Stands in front of the HTTP server: takes each connection, reads its request head within
// fixed bounds and lets it through only when the request may be served (see judgeRequest).
// Everything else is answered here and closed, so neither a huge header, a body, a flood of
// connections nor a foreign page gets as far as the server.
class ConnectionGate : public QObject {
    Q_OBJECT
public:
    explicit ConnectionGate(QObject* parent = nullptr);
    ~ConnectionGate() override;

    void setToken(const QByteArray& token) { m_token = token; }
    // How many instruments are served, which decides the paths that exist.
    void setInstruments(int count) { m_instruments = count; }
    // Listens and binds `http` to what it lets through. Throws PanelError saying why when the
    // address cannot be taken. With `tls`, every connection is TLS.
    void listen(QAbstractHttpServer& http, const QHostAddress& address, quint16 port,
                const QSslConfiguration* tls);
    void close();
    bool isListening() const;
    quint16 port() const;
    bool usesTls() const { return m_tls; }

    static constexpr int maxConnections = 96; // for each instrument served
    static constexpr int headTimeoutMs = 10000;
    static constexpr int idleTimeoutMs = 30000;
    static constexpr qint64 readBufferBytes = 64 * 1024;

private:
    int openConnections();
    void arrived(QTcpSocket* socket);
    void inspect(QTcpSocket* socket);
    void refuse(QTcpSocket* socket, int status, const QByteArray& reason);

    GateServer* m_listener = nullptr; // owned by the HTTP server it is bound to
    QByteArray m_token;
    int m_instruments = 1;
    QList<QTcpSocket*> m_waiting; // connected, request head not yet judged; oldest first
    QList<QPointer<QTcpSocket>> m_sockets; // every connection let in, until it has gone
    bool m_tls = false;
};
