#include "capture/capturesession.h"

#include "decode/framedecoder.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QLocale>

CaptureSession::CaptureSession(QObject* parent) : QObject(parent) {
    m_stallTimer.setSingleShot(true);
    m_stallTimer.setInterval(stallMs);
    connect(&m_stallTimer, &QTimer::timeout, this, &CaptureSession::onStall);
    connect(&m_link, &SerialLink::readyRead, this, &CaptureSession::onReadyRead);
    connect(&m_link, &SerialLink::opened, this, &CaptureSession::opened);
    connect(&m_link, &SerialLink::closed, this, &CaptureSession::closed);
    connect(&m_link, &SerialLink::disconnected, this, [this] {
        cancelCapture();
        emit disconnected(m_link.openPath());
    });
}

void CaptureSession::open(const SerialSettings& settings) {
    m_link.open(settings);
}

void CaptureSession::close() {
    cancelCapture();
    m_link.close();
}

void CaptureSession::setModel(int model) {
    modelAt(model); // refuses an unknown one
    if (model != m_model)
        cancelCapture();
    m_model = model;
}

void CaptureSession::requestCapture() {
    cancelCapture();
    if (!m_link.isOpen()) {
        reportProblem(QStringLiteral("The port is not open: press \"Open COM port\" first."));
        return;
    }
    m_stream.reset(modelAt(m_model).frame.pixelBytes());
    // Leftovers of an abandoned reply would otherwise be taken for the start of this one.
    m_link.discardInput();
    m_link.write(CaptureStream::request);
    m_capturing = true;
    m_clock.start();
    m_stallTimer.start();
    emit progress(0, 0);
}

void CaptureSession::cancelCapture() {
    m_capturing = false;
    m_stallTimer.stop();
}

void CaptureSession::onReadyRead() {
    const QByteArray bytes = m_link.readAll();
    // Late bytes of a reply that was given up are dropped until the next request.
    if (!m_capturing || bytes.isEmpty())
        return;
    m_stallTimer.start();
    const CaptureResult result = m_stream.append(bytes);
    emit progress(m_stream.bytesReceived(),
                  progressPosition(m_stream.bytesReceived(), m_stream.frameBytes()));
    switch (result) {
    case CaptureResult::Completed:
        finishCapture();
        break;
    case CaptureResult::Mismatch:
    case CaptureResult::NoScreenDumpCommand:
    case CaptureResult::NotAScreen:
        reportProblem(m_stream.message());
        break;
    case CaptureResult::Waiting:
    case CaptureResult::Ignored:
        break;
    }
}

void CaptureSession::onStall() {
    if (!m_capturing)
        return;
    if (m_stream.bytesReceived() == 0) {
        reportProblem(QStringLiteral("The instrument did not answer. Check that it is switched on, that "
                                     "the port is the instrument's and that the Hardware choice is "
                                     "its model."));
        return;
    }
    if (m_stream.stalled() != CaptureResult::Waiting) {
        reportProblem(m_stream.message());
        return;
    }
    const QLocale locale;
    reportProblem(
        QStringLiteral("The instrument stopped after %1 of %2 bytes.")
            .arg(locale.toString(m_stream.pixelBytesReceived()), locale.toString(m_stream.frameBytes())));
}

void CaptureSession::finishCapture() {
    cancelCapture();
    const QByteArrayView frame = m_stream.frame();
    QImage picture;
    try {
        decodeFrame(modelAt(m_model).frame, frame.data(), frame.size(), picture);
    } catch (const PanelError& e) {
        reportProblem(QString::fromStdString(e.what()));
        return;
    }
    emit progress(m_stream.bytesReceived(), 0);
    emit frameReady(picture);
}

void CaptureSession::reportProblem(const QString& text) {
    cancelCapture();
    emit progress(m_stream.bytesReceived(), 0);
    emit problem(text);
}
