#pragma once

#include "decode/types.h"

#include <QByteArray>
#include <QString>

// What one call of CaptureStream::Append or CheckSilence found out.
enum class CaptureResult {
    Waiting,             // the reply is still arriving
    Completed,           // the frame and its prompt are in; copy the pixels with DumpBytes
    Mismatch,            // the reply does not fit the model; Message() says what arrived
    NoScreenDumpCommand, // the firmware answered "capture?"; Message() says so
    Ignored,             // bytes after the capture ended: counted, nothing else
};

// The reply to "capture\r\n" as it arrives in chunks of any size: the echo, DumpSize pixel
// bytes, the prompt "ch> ". Plain logic, so the window and the tests feed it the same way.
class CaptureStream {
public:
    // The request; the instrument echoes it back unchanged before the frame.
    static const QByteArray Request;
    static const QByteArray Echo;
    static const QByteArray Prompt;

    // A new request: everything received so far is forgotten.
    void Reset();
    CaptureResult Append(const QByteArray& chunk, qint32 DumpSize);
    // For the window after about a second without bytes: a reply shorter than the model's
    // ends with its prompt long before the frame is complete.
    CaptureResult CheckSilence(qint32 DumpSize);

    // Copies the DumpSize pixel bytes that follow the echo; false (and out untouched) unless
    // a frame of that size has completed.
    bool DumpBytes(TByteArr& out, qint32 DumpSize) const;

    const QByteArray& ReceiveBuffer() const { return m_buffer; }
    qint32 BytesReceived() const { return m_bytesReceived; }
    // Offset of the first pixel byte in ReceiveBuffer, -1 until the echo has arrived.
    qint32 FrameStart() const { return m_frameStart; }
    bool Finished() const { return m_state != State::Receiving; }
    // Status-bar text of the last Mismatch or NoScreenDumpCommand.
    const QString& Message() const { return m_message; }

    // After the capture ends, this many further bytes are still kept in ReceiveBuffer.
    static constexpr int TailKeep = 4096;

private:
    enum class State { Receiving, Completed, Failed };

    CaptureResult ScanForEcho(qint32 DumpSize);
    CaptureResult ScanForPrompt(qint32 DumpSize);
    CaptureResult Fail(CaptureResult result, const QString& message);
    static QString NoScreenDumpText();

    QByteArray m_buffer;
    qint32 m_bytesReceived = 0;
    qint32 m_frameStart = -1;
    qint32 m_completedSize = 0; // DumpSize of the completed frame
    int m_scanned = 0;          // bytes of m_buffer already searched
    int m_keepUntil = 0;        // once finished, the buffer stops growing here
    bool m_headChecked = false; // the bytes right after the echo were looked at for "capture?"
    State m_state = State::Receiving;
    QString m_message;
};

// Label text: the stream length minus echo and prompt.
QString ByteCountText(qint32 BytesReceived);
// Progress bar position 0..100 against 2 * PixelCount bytes, halves to even.
int ProgressPosition(qint32 BytesReceived, qint32 PixelCount);
// Status-bar text for a reply whose frame held this many pixel bytes.
QString MismatchText(qint64 pixelBytes, qint32 DumpSize);
