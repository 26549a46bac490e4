/*
 * Opens a serial port with the stored settings, passes bytes both ways, and reports opening,
 * closing and traffic through Status. Open() throws PanelError when it fails, while Write(),
 * ReadAll() and DiscardInput() do nothing on a closed port. A fatal port error takes the same
 * route as a normal Close() and then adds Disconnected(). PortClosedText() is separate from the
 * class and uses none of its state.
 */
#include "capture/serial_link.h"

#include "decode/types.h"

#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SerialLink::SerialLink(QObject* parent) : QObject(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        // The status goes out before RxData, so a receiver that calls ReadAll() from RxData
        // produces its HR_ReadCount report after this one.
        emit Status(HR_CanRead, QString());
        emit RxData();
    });
    connect(&m_port, &QSerialPort::bytesWritten, this,
            [this](qint64 n) { emit Status(HR_WriteCount, QString::number(n)); });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::OnError);
}

SerialLink::~SerialLink() {
    // No reports from a link that is being destroyed.
    blockSignals(true);
    Close();
}

QString SerialLink::DevicePath(const QString& name) {
#ifdef Q_OS_WIN
    // The pattern must match the whole name: "com12" becomes "\\.\com12", while a name that
    // already has the prefix does not match and is returned unchanged. Windows needs the prefix
    // for port numbers above 9.
    static const QRegularExpression comName(QStringLiteral("^COM[0-9]+$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return comName.match(name).hasMatch() ? QStringLiteral("\\\\.\\") + name : name;
#else
    // The rule QSerialPort applies: a bare name lives in /dev.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return name;
    return QStringLiteral("/dev/") + name;
#endif
}

void SerialLink::Open() {
    if (Active())
        return;
    const QString path = DevicePath(Device);
    const QString failed = QStringLiteral("Could not open device ") + path;
    if (path.isEmpty())
        throw PanelError(failed + QStringLiteral("\nNo device name is set: choose one with Configure."));
    // The settings fields are read only here, so changing them on an open link has no effect until
    // it is closed and opened again.
    m_port.setPortName(path);
    m_port.setBaudRate(BaudRate);
    m_port.setDataBits(DataBits);
    m_port.setParity(Parity);
    m_port.setStopBits(StopBits);
    m_port.setFlowControl(FlowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        throw PanelError(failed + QLatin1Char('\n') + OpenFailureReason(path));
    // Kept apart from Device, which may be changed while the port is open; Close() must report the
    // path that was really opened.
    m_openPath = path;
    emit Status(HR_Connect, path);
}

QString SerialLink::OpenFailureReason(const QString& path) const {
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("There is no such device. Check that the instrument is plugged in and "
                              "switched on, and that the device name is right.");
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        // A permission error can also mean that another program holds the port. Only when the file
        // exists and this user lacks read or write access is the group advice given; otherwise
        // control falls through to the "in use" text.
        if (::access(native.constData(), R_OK | W_OK) != 0 && ::stat(native.constData(), &st) == 0) {
            const group* g = ::getgrgid(st.st_gid);
            // getgrgid() returns null when the group id has no entry in the group database.
            const QString name = g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("dialout");
            return QStringLiteral("You may not use this device: your user must be in the group \"%1\" "
                                  "that owns it (usually dialout). Add yourself with "
                                  "\"sudo usermod -aG %1 $USER\", then log out and in again.")
                .arg(name);
        }
#endif
        return QStringLiteral("The device is in use by another program. Close that program and try "
                              "again.");
    }
    default:
        return QStringLiteral("The system reports: ") + m_port.errorString();
    }
}

void SerialLink::Close() {
    if (!Active())
        return;
    // The port is closed before the report, so a receiver of HR_SerialClose already sees Active()
    // as false.
    m_port.close();
    emit Status(HR_SerialClose, m_openPath);
}

void SerialLink::Write(const QByteArray& data) {
    if (Active())
        m_port.write(data);
}

QByteArray SerialLink::ReadAll() {
    if (!Active())
        return {};
    QByteArray data = m_port.readAll();
    if (!data.isEmpty())
        emit Status(HR_ReadCount, QString::number(data.size()));
    return data;
}

void SerialLink::DiscardInput() {
    if (!Active())
        return;
    // Reads directly from the port rather than through ReadAll(), so discarded bytes cause no
    // HR_ReadCount report.
    m_port.readAll();
    m_port.clear(QSerialPort::Input);
}

void SerialLink::OnError(QSerialPort::SerialPortError error) {
    // A hung-up terminal (a pseudo-terminal whose master closed, and on Linux often a pulled
    // USB cable) reads end-of-file: QSerialPort reports that as ReadError, not ResourceError,
    // and reports it again on every poll. Neither recovers, so both mean the device is gone.
    if ((error != QSerialPort::ResourceError && error != QSerialPort::ReadError) || !Active())
        return;
    // Closing first makes Active() false, so repeated errors stop at the check above and
    // Disconnected() is emitted once per opening.
    Close();
    emit Disconnected();
}

QString PortClosedText(const QString& device) {
#ifdef Q_OS_WIN
    return QStringLiteral("Port \\\\.\\") + device + QStringLiteral(" closed");
#else
    // Device names here are already paths; there is no "\\.\" namespace to put in front.
    return QStringLiteral("Port ") + device + QStringLiteral(" closed");
#endif
}
