/*
 * Finds the echo, the pixel bytes and the prompt in a screen dump reply that arrives in arbitrary
 * pieces. Append stores each chunk and looks for the echo first; once that is found, it looks for
 * the prompt behind the expected frame. Both searches share m_scanned, so old bytes are not
 * searched again apart from a short overlap. Success or failure ends the receiving state, and
 * Reset must be called before another reply can be read. CheckSilence covers replies that end too
 * early for the prompt search to notice.
 */
#include "capture/capture_stream.h"

#include "decode/models.h"

#include <QStringList>
#include <algorithm>
#include <limits>

const QByteArray CaptureStream::Request = QByteArrayLiteral("capture\r\n");
// Copied from Request, which must therefore stay defined above it: statics in one file are
// initialized in order of definition.
const QByteArray CaptureStream::Echo = CaptureStream::Request;
const QByteArray CaptureStream::Prompt = QByteArrayLiteral("ch> ");

namespace {
const QByteArray PromptMark = QByteArrayLiteral("ch>");
// Firmware without the command repeats the line with a question mark.
const QByteArray UnknownCommand = QByteArrayLiteral("capture?");
// A prompt this far past the frame end still counts as the frame's own.
constexpr qint64 PromptSlack = 8;
} // namespace

void CaptureStream::Reset() {
    m_buffer.truncate(0); // keeps the capacity, so the next capture does not reallocate
    m_bytesReceived = 0;
    m_frameStart = -1;
    m_completedSize = 0;
    m_scanned = 0;
    m_keepUntil = 0;
    m_headChecked = false;
    m_state = State::Receiving;
    m_message.clear();
}

CaptureResult CaptureStream::Append(const QByteArray& chunk, qint32 DumpSize) {
    // The sum is formed in 64 bits and capped, so the counter stops at the qint32 maximum instead
    // of overflowing.
    const qint64 total = qint64(m_bytesReceived) + chunk.size();
    m_bytesReceived = qint32(std::min<qint64>(total, std::numeric_limits<qint32>::max()));
    if (m_state != State::Receiving) {
        // Once the capture has ended, chunks are still counted but stored only up to m_keepUntil,
        // which bounds the buffer however long the instrument keeps sending.
        const int room = m_keepUntil - int(m_buffer.size());
        if (room > 0)
            m_buffer.append(chunk.constData(), std::min<qsizetype>(room, chunk.size()));
        return CaptureResult::Ignored;
    }
    m_buffer.append(chunk);
    if (m_frameStart < 0) {
        const CaptureResult r = ScanForEcho(DumpSize);
        // Waiting with a known frame start means the echo was just found. Control then goes on to
        // the prompt search, because the same chunk may already hold the whole reply.
        if (r != CaptureResult::Waiting || m_frameStart < 0)
            return r;
    }
    return ScanForPrompt(DumpSize);
}

CaptureResult CaptureStream::ScanForEcho(qint32 DumpSize) {
    // Stepping back by the echo length less one finds an echo split between chunks. With 5 bytes
    // searched, from is 0; with 20, it is 12.
    const int from = std::max(0, m_scanned - int(Echo.size()) + 1);
    const int echoAt = int(m_buffer.indexOf(Echo, from));
    // The rejection is 8 characters long, so an overlap of 7 is enough for it.
    const int unknownAt = int(m_buffer.indexOf(UnknownCommand, std::max(0, m_scanned - 7)));
    m_scanned = int(m_buffer.size());
    // The earlier match decides. Pixel bytes behind a valid echo that happen to spell the
    // rejection are therefore not taken for one.
    if (unknownAt >= 0 && (echoAt < 0 || unknownAt < echoAt))
        return Fail(CaptureResult::NoScreenDumpCommand, NoScreenDumpText());
    if (echoAt < 0)
        return CaptureResult::Waiting;
    m_frameStart = echoAt + int(Echo.size());
    m_scanned = m_frameStart;
    // Reserving room for the entire reply now avoids repeated growth and copying while the frame
    // arrives.
    const qsizetype needed = qsizetype(m_frameStart) + DumpSize + Prompt.size() + 16;
    if (DumpSize > 0 && m_buffer.size() < needed)
        m_buffer.reserve(needed);
    return CaptureResult::Waiting;
}

CaptureResult CaptureStream::ScanForPrompt(qint32 DumpSize) {
    const int size = int(m_buffer.size());
    // This waits until enough bytes follow the echo for a full comparison, then makes it once per
    // reply.
    if (!m_headChecked && size - m_frameStart >= UnknownCommand.size()) {
        m_headChecked = true;
        // Some firmware echoes the line first and only then rejects it.
        if (m_buffer.mid(m_frameStart, UnknownCommand.size()) == UnknownCommand)
            return Fail(CaptureResult::NoScreenDumpCommand, NoScreenDumpText());
    }
    if (DumpSize <= 0)
        return CaptureResult::Waiting;
    const qint64 frameEnd = qint64(m_frameStart) + DumpSize;
    // Only bytes past the frame end are searched, each once; a window of two bytes is kept
    // for a prompt split across chunks.
    const qint64 from = std::max<qint64>(frameEnd, qint64(m_scanned) - (PromptMark.size() - 1));
    if (from >= size) {
        m_scanned = std::max(m_scanned, size);
        return CaptureResult::Waiting;
    }
    const qsizetype at = m_buffer.indexOf(PromptMark, from);
    m_scanned = size;
    if (at < 0)
        return CaptureResult::Waiting;
    // For a frame end of 109, a mark at 117 is still accepted, while one at 118 means that more
    // pixel bytes came than the model sends.
    if (at > frameEnd + PromptSlack)
        return Fail(CaptureResult::Mismatch, MismatchText(at - m_frameStart, DumpSize));
    m_state = State::Completed;
    m_completedSize = DumpSize;
    m_keepUntil = size + TailKeep;
    return CaptureResult::Completed;
}

CaptureResult CaptureStream::CheckSilence(qint32 DumpSize) {
    // A prompt inside the expected frame could be pixel data, so it counts only here, when the
    // line has gone quiet and the buffer ends with it.
    if (m_state != State::Receiving || m_frameStart < 0 || !m_buffer.endsWith(Prompt))
        return CaptureResult::Waiting;
    const qint64 pixelBytes = qint64(m_buffer.size()) - Prompt.size() - m_frameStart;
    if (pixelBytes >= DumpSize)
        return CaptureResult::Waiting;
    return Fail(CaptureResult::Mismatch, MismatchText(pixelBytes, DumpSize));
}

CaptureResult CaptureStream::Fail(CaptureResult result, const QString& message) {
    // Leaving the receiving state makes later Append calls return Ignored, so one failure is
    // reported once.
    m_state = State::Failed;
    m_message = message;
    m_keepUntil = int(m_buffer.size()) + TailKeep;
    return result;
}

bool CaptureStream::DumpBytes(TByteArr& out, qint32 DumpSize) const {
    if (m_state != State::Completed || DumpSize != m_completedSize)
        return false;
    const auto* first = reinterpret_cast<const quint8*>(m_buffer.constData()) + m_frameStart;
    out.assign(first, first + DumpSize);
    return true;
}

QString CaptureStream::NoScreenDumpText() {
    return QStringLiteral("The instrument has no screen dump command (it answered \"capture?\"); "
                          "its firmware cannot send screenshots.");
}

QString MismatchText(qint64 pixelBytes, qint32 DumpSize) {
    QString senders;
    // Sizes are compared at two bytes per pixel. The size of model 0 gets a group name; for
    // others, the captions of the matching models are joined.
    if (pixelBytes == 2 * qint64(ModelAt(0).width) * ModelAt(0).height) {
        senders = QStringLiteral("the NanoVNA-F models");
    } else {
        QStringList names;
        for (const ModelInfo& m : ModelTable())
            if (pixelBytes == 2 * qint64(m.width) * m.height)
                names << QString::fromUtf8(m.caption);
        senders = names.join(QStringLiteral(" or "));
    }
    const QString what = senders.isEmpty() ? QStringLiteral("a size no known model sends")
                                           : QStringLiteral("as %1 would").arg(senders);
    return QStringLiteral("Received %1 pixel bytes, %2; the selected model sends %3. "
                          "Check the Hardware choice.")
        .arg(pixelBytes)
        .arg(what)
        .arg(DumpSize);
}

QString ByteCountText(qint32 BytesReceived) {
    // The 13 bytes are the echo with 9 and the prompt with 4.
    return QString::number(qint64(BytesReceived) - 13) + QStringLiteral(" bytes received");
}

int ProgressPosition(qint32 BytesReceived, qint32 PixelCount) {
    if (PixelCount <= 0 || BytesReceived <= 0)
        return 0;
    const qint64 num = 100 * qint64(BytesReceived);
    const qint64 den = 2 * qint64(PixelCount);
    qint64 q = num / den;
    const qint64 twiceRest = 2 * (num % den);
    // With 100 pixels, 1 byte is exactly 0.5 percent and stays at 0, while 3 bytes are 1.5 percent
    // and go up to 2.
    if (twiceRest > den || (twiceRest == den && (q & 1)))
        ++q;
    // The count includes echo and prompt, so the quotient can pass 100 and is clamped.
    return int(std::clamp<qint64>(q, 0, 100));
}
