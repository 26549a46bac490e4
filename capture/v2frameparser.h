// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QString>

// The NanoVNA V2 / LiteVNA binary protocol: no text shell, every reply binary.
namespace V2Protocol {
// "Are you there": answered with the single byte probeAnswer.
inline const QByteArray probe = QByteArrayLiteral("\x0D");
constexpr char probeAnswer = '2';
// Register write 0xEE <- 0x00: the device answers with one screenshot.
inline const QByteArray screenshotRequest = QByteArray("\x20\xEE\x00", 3);
} // namespace V2Protocol

// The reply to V2Protocol::screenshotRequest in chunks of any size: u16 LE width, u16 LE height,
// u8 bits per pixel (16), then width x height RGB565 words, high byte first. No prompt follows.
class V2FrameParser {
public:
    enum class Result { Waiting, Completed, Failed };

    static constexpr int headerBytes = 5;
    static constexpr int maxSide = 1024;

    void reset();
    // Bytes after the frame are ignored and the final result is returned again.
    Result append(QByteArrayView chunk);

    Result result() const { return m_result; }
    // Valid only once Completed.
    const QImage& picture() const { return m_picture; }
    const QString& message() const { return m_message; }
    // Empty until the header is in.
    QSize size() const { return {m_width, m_height}; }
    qint64 pixelBytesReceived() const { return m_pixels.size(); }
    qint64 pixelBytesExpected() const { return 2 * qint64(m_width) * m_height; }

private:
    Result fail(const QString& text);

    QByteArray m_header;
    QByteArray m_pixels; // reserved to the frame's size once the header is in
    int m_width = 0;
    int m_height = 0;
    QImage m_picture;
    Result m_result = Result::Waiting;
    QString m_message;
};
