// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/capturefailure.h"

#include <QObject>
#include <QSerialPort>
#include <QString>

// What the setup dialog edits and the settings file keeps of a serial connection.
struct SerialSettings {
    QString device = QStringLiteral("COM9");
    qint32 baudRate = 115200;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    // Find out what is on the other end when the port opens (a few harmless shell commands).
    bool identify = true;
};

// The link to the instrument: a QSerialPort on the GUI thread. An unplugged device closes the
// link and says so.
class SerialLink : public QObject {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    bool isOpen() const { return m_port.isOpen(); }
    // Throws CaptureFailureError saying why the device would not open.
    void open(const SerialSettings& settings);
    void close();
    // False, and writeFailed, when the bytes cannot be handed to the system.
    bool write(const QByteArray& data);
    // Hands what is still buffered to the system, waiting at most this long.
    void flush(int waitMs = 200);
    QByteArray readAll();
    // Drops what has arrived and not been read, e.g. the tail of an abandoned reply.
    void discardInput();
    QString openPath() const { return m_openPath; }

    // "\\.\COM9" on Windows; elsewhere the path the system opens: a bare name is completed
    // ("ttyACM0" -> "/dev/ttyACM0"), a path with a slash opens as given.
    static QString devicePath(const QString& name);

signals:
    void readyRead();
    void opened(const QString& path);
    void closed(const QString& path);
    // The device went away while open (cable pulled); the link has already closed.
    void disconnected();
    // Bytes did not go out; the link stays open.
    void writeFailed(const QString& reason);

private:
    void onError(QSerialPort::SerialPortError error);
    CaptureFailure openFailure(const QString& path) const;

    QSerialPort m_port;
    QString m_openPath;
};

// The status text for a closed link to this device name, before it was ever opened.
QString portClosedText(const QString& device);
