#include "capture/seriallink.h"

#include "decode/types.h"

#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SerialLink::SerialLink(QObject* parent) : QObject(parent) {
    connect(&m_port, &QSerialPort::readyRead, this, &SerialLink::readyRead);
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialLink::onError);
}

SerialLink::~SerialLink() {
    // No reports from a link that is being destroyed.
    blockSignals(true);
    close();
}

QString SerialLink::devicePath(const QString& name) {
#ifdef Q_OS_WIN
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

void SerialLink::open(const SerialSettings& settings) {
    if (isOpen())
        return;
    const QString path = devicePath(settings.device);
    const QString failed = QStringLiteral("Could not open device ") + path;
    if (path.isEmpty())
        throw PanelError(failed + QStringLiteral("\nNo device name is set: choose one with Configure."));
    m_port.setPortName(path);
    m_port.setBaudRate(settings.baudRate);
    m_port.setDataBits(settings.dataBits);
    m_port.setParity(settings.parity);
    m_port.setStopBits(settings.stopBits);
    m_port.setFlowControl(settings.flowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        throw PanelError(failed + QLatin1Char('\n') + openFailureReason(path));
    m_openPath = path;
    emit opened(path);
}

QString SerialLink::openFailureReason(const QString& path) const {
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        return QStringLiteral("There is no such device. Check that the instrument is plugged in and "
                              "switched on, and that the device name is right.");
    case QSerialPort::PermissionError: {
#ifdef Q_OS_UNIX
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::access(native.constData(), R_OK | W_OK) != 0 && ::stat(native.constData(), &st) == 0) {
            const group* g = ::getgrgid(st.st_gid);
            const QString name = g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("dialout");
            // The udev rule comes first: it needs no new login, and no group of its own.
            return QStringLiteral("You may not use this device: install PanelSnap's udev rule "
                                  "(70-panelsnap.rules, part of the package) and plug the instrument in "
                                  "again, or join the group \"%1\" (\"sudo usermod -aG %1 $USER\", then "
                                  "log in again).")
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

void SerialLink::close() {
    if (!isOpen())
        return;
    m_port.close();
    emit closed(m_openPath);
}

bool SerialLink::write(const QByteArray& data) {
    if (!isOpen())
        return false;
    const qint64 written = m_port.write(data);
    if (written == data.size())
        return true;
    emit writeFailed(m_port.errorString());
    return false;
}

void SerialLink::flush(int waitMs) {
    if (isOpen() && m_port.bytesToWrite() > 0)
        m_port.waitForBytesWritten(waitMs);
}

QByteArray SerialLink::readAll() {
    if (!isOpen())
        return {};
    return m_port.readAll();
}

void SerialLink::discardInput() {
    if (!isOpen())
        return;
    m_port.readAll();
    m_port.clear(QSerialPort::Input);
}

void SerialLink::onError(QSerialPort::SerialPortError error) {
    // A hung-up terminal (a pseudo-terminal whose master closed, and on Linux often a pulled
    // USB cable) reads end-of-file: QSerialPort reports that as ReadError, not ResourceError,
    // and reports it again on every poll. Neither recovers, so both mean the device is gone.
    if (!isOpen())
        return;
    if (error == QSerialPort::WriteError) {
        emit writeFailed(m_port.errorString());
        return;
    }
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    close();
    emit disconnected();
}

QString portClosedText(const QString& device) {
#ifdef Q_OS_WIN
    return QStringLiteral("Port \\\\.\\") + device + QStringLiteral(" closed");
#else
    // Device names here are already paths; there is no "\\.\" namespace to put in front.
    return QStringLiteral("Port ") + device + QStringLiteral(" closed");
#endif
}
