// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/seriallink.h"

#include "capture/capturefailure.h"

#include <QDir>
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
    // Only a bare name lives in /dev; a path is the user's, relative to the current folder.
    // QSerialPort itself would put "/dev/" before "links/x" too, so it gets an absolute path.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return name;
    if (name.contains(QLatin1Char('/')))
        return QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    return QStringLiteral("/dev/") + name;
#endif
}

void SerialLink::open(const SerialSettings& settings) {
    if (isOpen())
        return;
    const QString path = devicePath(settings.device);
    if (path.isEmpty())
        throw CaptureFailureError({CaptureFailure::Reason::NoDeviceName});
    m_port.setPortName(path);
    m_port.setBaudRate(settings.baudRate);
    m_port.setDataBits(settings.dataBits);
    m_port.setParity(settings.parity);
    m_port.setStopBits(settings.stopBits);
    m_port.setFlowControl(settings.flowControl);
    if (!m_port.open(QIODevice::ReadWrite))
        throw CaptureFailureError(openFailure(path));
    m_openPath = path;
    emit opened(path);
}

CaptureFailure SerialLink::openFailure(const QString& path) const {
    CaptureFailure failure{CaptureFailure::Reason::OpenFailed, path};
    switch (m_port.error()) {
    case QSerialPort::DeviceNotFoundError:
        failure.reason = CaptureFailure::Reason::NoSuchDevice;
        return failure;
    case QSerialPort::PermissionError: {
        failure.reason = CaptureFailure::Reason::DeviceInUse;
#ifdef Q_OS_UNIX
        const QByteArray native = QFile::encodeName(path);
        struct stat st {};
        if (::access(native.constData(), R_OK | W_OK) != 0 && ::stat(native.constData(), &st) == 0) {
            const group* g = ::getgrgid(st.st_gid);
            failure.reason = CaptureFailure::Reason::PermissionDenied;
            failure.detail = g ? QString::fromLocal8Bit(g->gr_name) : QStringLiteral("dialout");
        }
#endif
        return failure;
    }
    default:
        failure.detail = m_port.errorString();
        return failure;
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
