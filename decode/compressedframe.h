// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

// A compressed screen ("capture rle" on NanoVNA-D 1.2.38 and later), after the echo, all
// integers little-endian: 'B' 'M', u16 width, u16 height, u8 8, u8 1; u16 palette size in
// bytes, then the palette as RGB565 words in the raw frame's byte order (big-endian); per row
// u16 n and n PackBits bytes coding `width` palette indices; then the prompt "ch> ".

// Follows a compressed reply that arrives in chunks of any size. Holds one picture and at most
// one row of compressed bytes, however long or malformed the input.
class CompressedFrameParser {
public:
    enum class Result {
        Waiting,       // more bytes needed
        Completed,     // picture() holds the screen; the prompt has arrived
        Failed,        // message() says what was wrong; no picture
        NotCompressed, // no 'B' 'M', 8 bits, compressed: the firmware sent raw pixels; rawBytes()
                       // has what came so far
    };

    // The largest width or height taken as a screen.
    static constexpr int maxSide = 1024;

    // A new reply is expected; `expected` is the model's screen size, or an empty size to take
    // whatever size the header names.
    void reset(QSize expected = QSize());
    // Bytes after the final result are ignored and the final result is returned again.
    Result append(QByteArrayView chunk);

    // For the caller once the reply has stopped short (a pause, or the port closed): a reply
    // still Waiting becomes Failed.
    Result stalled();

    Result result() const { return m_result; }
    // Valid only once Completed.
    const QImage& picture() const { return m_picture; }
    const QString& message() const { return m_message; }
    // Every byte appended up to the NotCompressed verdict, including the chunk it came in.
    const QByteArray& rawBytes() const { return m_raw; }
    qint64 bytesReceived() const { return m_bytesReceived; }
    // Header size once known, for progress against rowsDecoded().
    QSize size() const { return {m_width, m_height}; }
    int rowsDecoded() const { return m_row; }

private:
    enum class Step { Header, PaletteSize, Palette, RowLength, Row, Prompt, Done };

    // Consumes one item of m_need bytes; returns the result (Waiting to go on).
    Result take(const uchar* p);
    Result takeHeader(const uchar* p);
    Result takeRow(const uchar* p);
    Result fail(const QString& text);
    void expect(Step step, qsizetype bytes);

    QSize m_expected;
    Step m_step = Step::Header;
    qsizetype m_need = 8;
    QByteArray m_pending; // a partial item, never more than m_need bytes
    QByteArray m_raw;
    QByteArray m_headerChunks; // what came while the header was incomplete
    int m_width = 0;
    int m_height = 0;
    int m_row = 0;
    int m_paletteEntries = 0;
    QRgb m_palette[256] = {};
    QImage m_picture;
    qint64 m_bytesReceived = 0;
    Result m_result = Result::Waiting;
    QString m_message;
};
