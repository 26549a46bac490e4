// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/v2frameparser.h"

#include "decode/framedecoder.h"
#include "decode/types.h"

#include <QtEndian>
#include <algorithm>

// Assigning a fresh parser puts every member back to its default at once. A final result sticks
// until this runs, so it must come before the next reply.
void V2FrameParser::reset() {
    *this = V2FrameParser();
}

V2FrameParser::Result V2FrameParser::fail(const QString& text) {
    m_message = QStringLiteral("NanoVNA V2 screen: %1").arg(text);
    m_pixels = QByteArray();
    m_picture = QImage();
    return m_result = Result::Failed;
}

V2FrameParser::Result V2FrameParser::append(QByteArrayView chunk) {
    if (m_result != Result::Waiting)
        return m_result;
    // The header may be split over chunks, so its bytes gather here; whatever follows them in the
    // same chunk falls through as pixels.
    if (m_header.size() < headerBytes) {
        const qsizetype k = std::min<qsizetype>(headerBytes - m_header.size(), chunk.size());
        m_header.append(chunk.first(k));
        chunk = chunk.sliced(k);
        if (m_header.size() < headerBytes)
            return Result::Waiting;
        const auto* h = reinterpret_cast<const uchar*>(m_header.constData());
        const int width = qFromLittleEndian<quint16>(h);
        const int height = qFromLittleEndian<quint16>(h + 2);
        if (h[4] != 16)
            return fail(QStringLiteral("%1 bits per pixel; only 16 can be shown").arg(h[4]));
        // The limit also bounds the reservation below: 1024 x 1024 pixels take 2,097,152 bytes.
        if (width < 1 || height < 1 || width > maxSide || height > maxSide)
            return fail(QStringLiteral("the header names a %1 x %2 screen").arg(width).arg(height));
        m_width = width;
        m_height = height;
        m_pixels.reserve(pixelBytesExpected());
    }
    const qint64 missing = pixelBytesExpected() - m_pixels.size();
    // Capped at what is missing, so the decoder gets exactly one frame however much trails it.
    m_pixels.append(chunk.first(std::min<qint64>(missing, chunk.size())));
    if (m_pixels.size() < pixelBytesExpected())
        return Result::Waiting;
    try {
        decodeFrame(FrameFormat{m_width, m_height, false, false, false}, m_pixels.constData(),
                    m_pixels.size(), m_picture);
    } catch (const PanelError& e) {
        return fail(QString::fromStdString(e.what()));
    }
    // The raw bytes are released once decoded, so pixelBytesReceived() returns 0 after completion.
    m_pixels = QByteArray();
    return m_result = Result::Completed;
}
