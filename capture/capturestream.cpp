#include "capture/capturestream.h"

#include "decode/models.h"

#include <QStringList>
#include <algorithm>

const QByteArray CaptureStream::request = QByteArrayLiteral("capture\r\n");
const QByteArray CaptureStream::echo = CaptureStream::request;
const QByteArray CaptureStream::prompt = QByteArrayLiteral("ch> ");

namespace {
const QByteArray promptMark = QByteArrayLiteral("ch>");
// Firmware without the command repeats the line with a question mark, then the prompt.
const QByteArray refusal = QByteArrayLiteral("capture?");
constexpr qsizetype refusalPromptWithin = 4; // "\r\n" between them, and a little slack
// A prompt this far past the frame end still counts as the frame's own.
constexpr qint64 promptSlack = 8;

qint64 largestFrameBytes() {
    qint64 largest = 0;
    for (const ModelInfo& m : modelTable())
        largest = std::max(largest, m.frame.pixelBytes());
    return largest;
}

QString noScreenDumpText() {
    return QStringLiteral("The instrument has no screen dump command (it answered \"capture?\"); "
                          "its firmware cannot send screenshots.");
}
} // namespace

void CaptureStream::reset(qint64 frameBytes) {
    m_buffer.truncate(0); // keeps the capacity, so the next capture does not reallocate
    m_frameBytes = std::max<qint64>(frameBytes, 0);
    m_bytesReceived = 0;
    m_frameStart = -1;
    m_scanned = 0;
    m_headChecked = false;
    m_state = State::Receiving;
    m_message.clear();
}

CaptureResult CaptureStream::append(QByteArrayView chunk) {
    m_bytesReceived += chunk.size();
    if (m_state != State::Receiving)
        return CaptureResult::Ignored;
    // Room for the largest frame any model sends, so that a reply for another model is measured
    // exactly and can be named.
    const qint64 limit =
        echo.size() + std::max(m_frameBytes, largestFrameBytes()) + prompt.size() + promptSlack + margin;
    if (m_buffer.size() + chunk.size() > limit) {
        // Only what a reply can still need is kept; the rest of an endless stream is dropped.
        m_buffer.append(chunk.first(std::max<qsizetype>(0, qsizetype(limit - m_buffer.size()))));
    } else {
        m_buffer.append(chunk);
    }
    if (m_frameStart < 0) {
        const CaptureResult r = scanForEcho();
        if (r != CaptureResult::Waiting)
            return r;
    }
    const CaptureResult r = m_frameStart < 0 ? CaptureResult::Waiting : scanForPrompt();
    if (r == CaptureResult::Waiting && m_buffer.size() >= limit)
        return fail(CaptureResult::NotAScreen,
                    QStringLiteral("The device sends a stream that is not a screen (%1 bytes and no "
                                   "frame in them). Is this the right port and model?")
                        .arg(m_bytesReceived));
    return r;
}

bool CaptureStream::isRefusalAt(qsizetype at) const {
    const qsizetype after = at + refusal.size();
    const qsizetype promptAt = m_buffer.indexOf(promptMark, after);
    return promptAt >= 0 && promptAt - after <= refusalPromptWithin;
}

CaptureResult CaptureStream::scanForEcho() {
    const qsizetype from = std::max<qsizetype>(0, m_scanned - refusal.size() - refusalPromptWithin - 3);
    const qsizetype echoAt = m_buffer.indexOf(echo, from);
    for (qsizetype at = m_buffer.indexOf(refusal, from); at >= 0 && (echoAt < 0 || at < echoAt);
         at = m_buffer.indexOf(refusal, at + 1)) {
        if (isRefusalAt(at))
            return fail(CaptureResult::NoScreenDumpCommand, noScreenDumpText());
    }
    m_scanned = m_buffer.size();
    if (echoAt < 0)
        return CaptureResult::Waiting;
    m_frameStart = echoAt + echo.size();
    m_scanned = m_frameStart;
    m_buffer.reserve(m_frameStart + m_frameBytes + prompt.size() + promptSlack);
    return CaptureResult::Waiting;
}

CaptureResult CaptureStream::scanForPrompt() {
    // Some firmware echoes the line first and only then refuses it.
    if (!m_headChecked) {
        const QByteArrayView head = QByteArrayView(m_buffer).sliced(m_frameStart);
        if (head.startsWith(refusal) && isRefusalAt(m_frameStart))
            return fail(CaptureResult::NoScreenDumpCommand, noScreenDumpText());
        m_headChecked = head.size() >= refusal.size() + refusalPromptWithin + promptMark.size();
    }
    // A prompt counts only at or past the frame end: pixel bytes may spell "ch> " anywhere.
    const qint64 frameEnd = m_frameStart + m_frameBytes;
    const qint64 from = std::max<qint64>(frameEnd, m_scanned - (promptMark.size() - 1));
    if (from >= m_buffer.size())
        return CaptureResult::Waiting;
    const qsizetype at = m_buffer.indexOf(promptMark, from);
    m_scanned = m_buffer.size();
    if (at < 0)
        return CaptureResult::Waiting;
    if (at > frameEnd + promptSlack)
        return fail(CaptureResult::Mismatch, mismatchText(at - m_frameStart, m_frameBytes));
    m_state = State::Completed;
    return CaptureResult::Completed;
}

CaptureResult CaptureStream::stalled() {
    if (m_state != State::Receiving || m_frameStart < 0 || !m_buffer.endsWith(prompt))
        return CaptureResult::Waiting;
    const qint64 pixelBytes = m_buffer.size() - prompt.size() - m_frameStart;
    if (pixelBytes >= m_frameBytes)
        return CaptureResult::Waiting;
    if (pixelBytes >= refusal.size() && QByteArrayView(m_buffer).sliced(m_frameStart).startsWith(refusal))
        return fail(CaptureResult::NoScreenDumpCommand, noScreenDumpText());
    return fail(CaptureResult::Mismatch, mismatchText(pixelBytes, m_frameBytes));
}

CaptureResult CaptureStream::fail(CaptureResult result, const QString& message) {
    m_state = State::Failed;
    m_message = message;
    m_buffer.clear();
    m_buffer.squeeze();
    return result;
}

QByteArrayView CaptureStream::frame() const {
    if (m_state != State::Completed)
        return {};
    return QByteArrayView(m_buffer).sliced(m_frameStart, m_frameBytes);
}

qint64 CaptureStream::pixelBytesReceived() const {
    if (m_frameStart < 0)
        return 0;
    return std::clamp<qint64>(m_buffer.size() - m_frameStart, 0, m_frameBytes);
}

QString mismatchText(qint64 pixelBytes, qint64 frameBytes) {
    QStringList names;
    bool allF = true;
    for (const ModelInfo& m : modelTable()) {
        if (pixelBytes != m.frame.pixelBytes())
            continue;
        names << QString::fromUtf8(m.caption);
        allF = allF && QByteArray(m.settingsName).startsWith("F ");
    }
    const QString senders = names.size() > 1 && allF ? QStringLiteral("the NanoVNA-F models")
                                                     : names.join(QStringLiteral(" or "));
    const QString what = senders.isEmpty() ? QStringLiteral("a size no known model sends")
                                           : QStringLiteral("as %1 would").arg(senders);
    return QStringLiteral("Received %1 pixel bytes, %2; the selected model sends %3. "
                          "Check the Hardware choice.")
        .arg(pixelBytes)
        .arg(what)
        .arg(frameBytes);
}

int progressPosition(qint64 bytesReceived, qint64 frameBytes) {
    if (frameBytes <= 0 || bytesReceived <= 0)
        return 0;
    const qint64 num = 100 * bytesReceived;
    qint64 q = num / frameBytes;
    const qint64 twiceRest = 2 * (num % frameBytes);
    if (twiceRest > frameBytes || (twiceRest == frameBytes && (q & 1)))
        ++q;
    return int(std::clamp<qint64>(q, 0, 100));
}
