// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// What one call of CaptureStream::append or stalled() found out.
enum class CaptureResult {
    Waiting,             // the reply is still arriving
    Completed,           // the frame and its prompt are in; frame() holds the pixel bytes
    Mismatch,            // the reply does not fit the model; message() says what arrived
    NoScreenDumpCommand, // the firmware answered "capture?"; message() says so
    NotAScreen,          // far more bytes than any frame, none of them a reply; message() says so
    Ignored,             // bytes after the capture ended: dropped
};

// The reply to "capture" as it arrives in chunks of any size: the echo, the frame's pixel
// bytes, the prompt "ch> ". Plain logic, so the session and the tests feed it the same way.
// It never keeps more than one frame's worth of bytes plus a small margin.
class CaptureStream {
public:
    static const QByteArray request;
    // The instrument echoes the request back before the frame.
    static const QByteArray echo;
    static const QByteArray prompt;
    // Bytes before the echo (a stale prompt, an earlier reply's tail) and after the frame that
    // are still taken as part of a reply.
    static constexpr qint64 margin = 4096;

    // A new request for a frame of this many pixel bytes: everything received so far is dropped.
    // `expectedEcho` is the request as the shell echoes it back.
    void reset(qint64 frameBytes, const QByteArray& expectedEcho = echo);
    CaptureResult append(QByteArrayView chunk);
    // For the session once the reply has paused for long: a reply that ends with its prompt
    // short of a frame is a Mismatch; any other is still Waiting (the caller reports the stall).
    CaptureResult stalled();

    // The pixel bytes of a completed frame; empty otherwise.
    QByteArrayView frame() const;
    qint64 frameBytes() const { return m_frameBytes; }
    // Everything that arrived since the request, kept or not.
    qint64 bytesReceived() const { return m_bytesReceived; }
    // Pixel bytes that have arrived so far (the echo and the prompt not counted).
    qint64 pixelBytesReceived() const;
    bool finished() const { return m_state != State::Receiving; }
    const QString& message() const { return m_message; }
    // After a Mismatch: the pixel bytes the reply held, -1 otherwise.
    qint64 mismatchPixelBytes() const { return m_mismatchPixelBytes; }

private:
    enum class State { Receiving, Completed, Failed };

    CaptureResult scanForEcho();
    CaptureResult scanForPrompt();
    CaptureResult fail(CaptureResult result, const QString& message);
    CaptureResult failMismatch(qint64 pixelBytes);
    // A "capture?" at `at` that is followed by the prompt, as firmware without the command says.
    bool isRefusalAt(qsizetype at) const;

    CaptureResult countOverrun(QByteArrayView chunk);

    QByteArray m_buffer;
    QByteArray m_echo = echo;
    qint64 m_mismatchPixelBytes = -1;
    qint64 m_frameBytes = 0;
    qint64 m_bytesReceived = 0;
    qsizetype m_frameStart = -1;
    qsizetype m_scanned = 0;    // bytes of m_buffer already searched
    bool m_headChecked = false; // the bytes right after the echo were looked at for "capture?"
    // Past the frame end with no prompt: only counted, to tell how long the reply was.
    bool m_overrun = false;
    qint64 m_overrunPixelBytes = 0;
    QByteArray m_overrunTail; // a prompt may be cut between two chunks
    State m_state = State::Receiving;
    QString m_message;
};

// Progress bar position 0..100 against the frame's pixel bytes, halves to even.
int progressPosition(qint64 bytesReceived, qint64 frameBytes);
// Status-bar text for a reply whose frame held this many pixel bytes.
QString mismatchText(qint64 pixelBytes, qint64 frameBytes);
