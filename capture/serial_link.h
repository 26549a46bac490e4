#pragma once

#include <QObject>
#include <QSerialPort>
#include <QString>

enum THookSerialReason {
    HR_SerialClose,
    HR_Connect,
    HR_CanRead,
    HR_CanWrite,
    HR_ReadCount,
    HR_WriteCount,
    HR_Wait
};

// The link to the instrument: a QSerialPort on the GUI thread, with the settings, reports and
// open/close behaviour the window relies on.
class SerialLink : public QObject {
    Q_OBJECT
public:
    explicit SerialLink(QObject* parent = nullptr);
    ~SerialLink() override;

    QString Device = QStringLiteral("COM9");
    qint32 BaudRate = 115200;
    QSerialPort::DataBits DataBits = QSerialPort::Data8;
    QSerialPort::Parity Parity = QSerialPort::NoParity;
    QSerialPort::StopBits StopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl FlowControl = QSerialPort::NoFlowControl;

    bool Active() const { return m_port.isOpen(); }
    // Throws PanelError: "Could not open device <path>" and, on a second line, what to do.
    void Open();
    void Close();
    void Write(const QByteArray& data);
    QByteArray ReadAll();
    // Drops what has arrived and not been read, e.g. the tail of an abandoned reply.
    void DiscardInput();

    // "\\.\COM9" on Windows; elsewhere the path the system opens ("ttyACM0" -> "/dev/ttyACM0").
    static QString DevicePath(const QString& name);

signals:
    void RxData();
    void Status(THookSerialReason Reason, const QString& Value);
    // The device went away while open (cable pulled); the link has already closed.
    void Disconnected();

private:
    void OnError(QSerialPort::SerialPortError error);
    QString OpenFailureReason(const QString& path) const;

    QSerialPort m_port;
    QString m_openPath;
};

// The status text for a closed link to this device name, before it was ever opened.
QString PortClosedText(const QString& device);
