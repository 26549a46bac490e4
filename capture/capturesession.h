#pragma once

#include "capture/capturestream.h"
#include "capture/seriallink.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QTimer>

// The exchange with the instrument: owns the serial link, sends "capture", follows the reply
// and hands out the decoded picture. No widgets; the window reacts to its signals.
class CaptureSession : public QObject {
    Q_OBJECT
public:
    explicit CaptureSession(QObject* parent = nullptr);

    // Throws PanelError when the port cannot be opened.
    void open(const SerialSettings& settings);
    void close();
    bool isOpen() const { return m_link.isOpen(); }
    QString openPath() const { return m_link.openPath(); }

    // The model whose frames are expected; a capture under way is abandoned.
    void setModel(int model);
    int model() const { return m_model; }

    // Sends "capture"; the answer comes as frameReady or problem.
    void requestCapture();
    void cancelCapture();
    bool isCapturing() const { return m_capturing; }

    // Silence after which a reply counts as stalled (or as never started).
    static constexpr int stallMs = 3000;

signals:
    void opened(const QString& path);
    void closed(const QString& path);
    // The device went away while open; the port is closed.
    void disconnected(const QString& path);
    void progress(qint64 bytes, int percent);
    void frameReady(const QImage& picture);
    void problem(const QString& text);

private:
    void onReadyRead();
    void onStall();
    void finishCapture();
    void reportProblem(const QString& text);

    SerialLink m_link;
    CaptureStream m_stream;
    QTimer m_stallTimer;
    QElapsedTimer m_clock;
    int m_model = 0;
    bool m_capturing = false;
};
