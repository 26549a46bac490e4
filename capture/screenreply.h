// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "capture/capturefailure.h"
#include "capture/capturestream.h"
#include "capture/v2frameparser.h"
#include "decode/compressedframe.h"
#include "decode/models.h"

#include <QImage>

// The instrument's answer to one screenshot request, in whichever of the three forms it comes:
// a raw frame after the echo of "capture", a compressed one after "capture rle" (or a raw one
// after all, from firmware that ignores the argument), or a V2 binary frame. Plain logic: chunks
// in, a picture or a message out.
class ScreenReply {
public:
    enum class Kind { Raw, Compressed, V2 };
    enum class Result { Waiting, Completed, Failed };

    // The bytes that ask for this kind of reply.
    static QByteArray request(Kind kind);

    void start(Kind kind, const FrameFormat& format);
    Result append(QByteArrayView chunk);
    // After a long pause: a reply that can still be judged is; Waiting means it simply stopped.
    Result stalled();

    Kind kind() const { return m_kind; }
    // The screen arrived compressed (false for a raw frame after "capture rle").
    bool cameCompressed() const;
    const QImage& picture() const { return m_picture; }
    const QString& message() const { return m_message; }
    // After Failed: why, with its facts (the device and the session's own reasons left out).
    const CaptureFailure& failure() const { return m_failure; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    int percent() const;
    // For "stopped after N of M bytes".
    qint64 payloadReceived() const;
    qint64 payloadExpected() const;
    // A raw frame that completed: its bytes as sent (for telling the NanoVNA-F layouts apart).
    QByteArrayView rawFrame() const { return m_stream.frame(); }
    // After a raw reply of the wrong size: the pixel bytes it held, -1 otherwise.
    qint64 mismatchPixelBytes() const { return m_stream.mismatchPixelBytes(); }

private:
    Result fromStream(CaptureResult r);
    Result fromCompressed(CompressedFrameParser::Result r);
    Result fromV2(V2FrameParser::Result r);
    Result fail(const QString& text, CaptureFailure::Reason reason = CaptureFailure::Reason::BadFrame);
    Result appendCompressed(QByteArrayView chunk);

    Kind m_kind = Kind::Raw;
    FrameFormat m_format;
    CaptureStream m_stream;
    CompressedFrameParser m_compressed;
    V2FrameParser m_v2;
    QByteArray m_beforeEcho; // a compressed reply until its echo is found
    bool m_echoSeen = false;
    bool m_rawAfterAll = false;
    qint64 m_bytesReceived = 0;
    Result m_result = Result::Waiting;
    QImage m_picture;
    QString m_message;
    CaptureFailure m_failure;
};
