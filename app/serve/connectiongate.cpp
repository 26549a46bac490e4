// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/connectiongate.h"

#include "app/serve/requestgate.h"
#include "decode/types.h"

#include <QAbstractHttpServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <optional>

// The listening server the HTTP server is bound to. Its connections go to the gate first; the
// HTTP server only ever sees, as pending connections, those the gate let through.
class GateServer : public QTcpServer {
public:
    GateServer(std::function<void(QTcpSocket*)> arrived, const QSslConfiguration* tls)
        : m_arrived(std::move(arrived)), m_tls(tls ? std::optional<QSslConfiguration>(*tls) : std::nullopt) {}
    void letThrough(QTcpSocket* socket) { addPendingConnection(socket); }

protected:
    void incomingConnection(qintptr handle) override {
        if (!m_tls) {
            auto* socket = new QTcpSocket(this);
            if (socket->setSocketDescriptor(handle))
                m_arrived(socket);
            else
                delete socket;
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(*m_tls);
        // The gate's deadline covers the handshake too; a failed one just closes.
        connect(socket, &QSslSocket::sslErrors, socket, [socket] { socket->abort(); });
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        m_arrived(socket);
        socket->startServerEncryption();
    }

private:
    std::function<void(QTcpSocket*)> m_arrived;
    std::optional<QSslConfiguration> m_tls;
};

namespace {

QByteArray statusText(int status) {
    switch (status) {
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Content Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Service Unavailable";
    }
}

} // namespace

ConnectionGate::ConnectionGate(QObject* parent) : QObject(parent) {}

ConnectionGate::~ConnectionGate() {
    close();
}

void ConnectionGate::listen(QAbstractHttpServer& http, const QHostAddress& address, quint16 port,
                            const QSslConfiguration* tls) {
    close();
    m_tls = tls != nullptr;
    m_listener = new GateServer([this](QTcpSocket* socket) { arrived(socket); }, tls);
    if (!m_listener->listen(address, port)) {
        const QString reason = m_listener->errorString();
        delete m_listener;
        m_listener = nullptr;
        throw PanelError(reason);
    }
    http.bind(m_listener);
}

void ConnectionGate::close() {
    if (m_listener)
        m_listener->close();
    m_listener = nullptr;
}

bool ConnectionGate::isListening() const {
    return m_listener && m_listener->isListening();
}

quint16 ConnectionGate::port() const {
    return m_listener ? m_listener->serverPort() : 0;
}

int ConnectionGate::openConnections() {
    // Counted by looking rather than by signals: the HTTP server cuts every connection of a
    // socket it hands to the WebSocket server, its destroyed() signal included.
    m_sockets.removeIf([](const QPointer<QTcpSocket>& s) {
        return s.isNull() || s->state() == QAbstractSocket::UnconnectedState;
    });
    return int(m_sockets.size());
}

void ConnectionGate::arrived(QTcpSocket* socket) {
    m_sockets.append(socket);
    connect(socket, &QObject::destroyed, this, [this, socket] { m_waiting.removeOne(socket); });
    // Each instrument has the room one alone would have: its viewers and their requests.
    if (openConnections() > maxConnections * m_instruments) {
        // A flood of idle connections must not lock the door: the one that has waited
        // longest without a request makes room. Without such a one, the newcomer goes.
        QTcpSocket* victim = m_waiting.isEmpty() ? socket : m_waiting.takeFirst();
        victim->abort();
        victim->deleteLater();
        if (victim == socket)
            return;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Nothing past the largest head is read off the network before the head is judged.
    socket->setReadBufferSize(maxRequestHeadBytes + 8);
    m_waiting.append(socket);
    auto* deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, socket, [this, socket] {
        if (m_waiting.contains(socket))
            refuse(socket, 408, "The request took too long\n");
    });
    deadline->start(headTimeoutMs);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
}

void ConnectionGate::inspect(QTcpSocket* socket) {
    if (!m_waiting.contains(socket) || socket->state() != QAbstractSocket::ConnectedState)
        return;
    const HeadParse parse = parseRequestHead(socket->peek(maxRequestHeadBytes + 4));
    switch (parse.result) {
    case HeadParse::Result::Incomplete:
        return;
    case HeadParse::Result::TooLarge:
        refuse(socket, 431, "The request's headers are too large\n");
        return;
    case HeadParse::Result::Malformed:
        refuse(socket, 400, "Not an HTTP request this server takes\n");
        return;
    case HeadParse::Result::Complete:
        break;
    }
    const GateVerdict verdict = judgeRequest(parse.head, m_token, m_tls, m_instruments);
    if (verdict.status != 0) {
        refuse(socket, verdict.status, verdict.reason);
        return;
    }
    m_waiting.removeOne(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    for (QTimer* timer : socket->findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        delete timer;
    socket->setReadBufferSize(readBufferBytes);
    if (!verdict.webSocket) {
        // Later requests on a kept-alive connection: memory stays bounded, and a connection
        // that stops moving is closed.
        auto* idle = new QTimer(socket);
        idle->setSingleShot(true);
        connect(idle, &QTimer::timeout, socket, [socket] { socket->abort(); });
        auto restart = [idle] { idle->start(idleTimeoutMs); };
        connect(socket, &QTcpSocket::readyRead, idle, restart);
        connect(socket, &QTcpSocket::bytesWritten, idle, restart);
        restart();
    }
    m_listener->letThrough(socket);
    // The HTTP server reads on readyRead; the head that is already here must not wait for more.
    emit socket->readyRead();
}

void ConnectionGate::refuse(QTcpSocket* socket, int status, const QByteArray& reason) {
    m_waiting.removeOne(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + statusText(status) + "\r\n";
    reply +=
        "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(reason.size()) +
        "\r\nConnection: close\r\nCache-Control: no-store\r\nReferrer-Policy: no-referrer\r\n"
        "X-Content-Type-Options: nosniff\r\n\r\n" +
        reason;
    socket->write(reply);
    socket->disconnectFromHost();
    // A peer that never reads its answer is not waited for.
    QTimer::singleShot(2000, socket, [socket] { socket->abort(); });
}
