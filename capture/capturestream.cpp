// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/capturestream.h"

#include "capture/capturefailure.h"

#include "capture/shellwords.h"
#include "decode/models.h"

#include <QStringList>
#include <algorithm>

const QByteArray CaptureStream::request = ShellWords::line(ShellWords::capture);
// The shell echoes every character, and the carriage return as a line end.
const QByteArray CaptureStream::echo = ShellWords::echo(ShellWords::capture);
const QByteArray CaptureStream::prompt = ShellWords::prompt;

namespace {
const QByteArray promptMark = QByteArray(ShellWords::prompt).trimmed();
// Firmware without the command repeats the line with a question mark, then the prompt.
const QByteArray refusal = ShellWords::refusal(ShellWords::capture);
constexpr qsizetype refusalPromptWithin = 4; // "\r\n" between them, and a little slack
// A prompt this far past the frame end still counts as the frame's own.
constexpr qint64 promptSlack = 8;
// What is kept of bytes before the echo: enough for an echo or a refusal cut between chunks.
constexpr qsizetype keptBeforeEcho = 32;

// Takes in models of every protocol, so it is an upper bound for countOverrun(), not a list of
// sizes the shell can send.
qint64 largestFrameBytes() {
    qint64 largest = 0;
    for (const ModelInfo& m : modelTable())
        largest = std::max(largest, m.frame.pixelBytes());
    return largest;
}

// Only an exact size counts; stalled() relies on this to tell a short reply from pixel bytes that
// happen to spell the prompt.
bool isSomeModelsFrame(qint64 pixelBytes) {
    for (const ModelInfo& m : modelTable())
        if (m.protocol == WireProtocol::TextShell && m.frame.pixelBytes() == pixelBytes)
            return true;
    return false;
}

QString notAScreenText(qint64 bytes) {
    return QStringLiteral("The device sends a stream that is not a screen (%1 bytes and no "
                          "frame in them).")
        .arg(bytes);
}

QString noScreenDumpText() {
    return QStringLiteral("The instrument has no screen dump command (it answered \"capture?\"); "
                          "its firmware cannot send screenshots.");
}
} // namespace

void CaptureStream::reset(qint64 frameBytes, const QByteArray& expectedEcho) {
    m_echo = expectedEcho;
    m_mismatchPixelBytes = -1;
    m_buffer.truncate(0); // keeps the capacity, so the next capture does not reallocate
    // A negative size becomes 0, so the frame end never lies before the frame start.
    m_frameBytes = std::max<qint64>(frameBytes, 0);
    m_bytesReceived = 0;
    m_frameStart = -1;
    m_scanned = 0;
    m_headChecked = false;
    m_overrun = false;
    m_overrunPixelBytes = 0;
    m_overrunTail.clear();
    m_state = State::Receiving;
    m_message.clear();
}

CaptureResult CaptureStream::append(QByteArrayView chunk) {
    // Counted before the state check, so bytes that are Ignored still show up in bytesReceived().
    m_bytesReceived += chunk.size();
    if (m_state != State::Receiving)
        return CaptureResult::Ignored;
    if (m_overrun)
        return countOverrun(chunk);
    // The most a reply may take, counted from the echo: with the 9-byte echo and a frame of 153600
    // bytes, 9 + 153600 + 4 + 8 + 4096 = 157717.
    const qint64 limit = m_echo.size() + m_frameBytes + prompt.size() + promptSlack + margin;
    if (m_frameStart < 0) {
        // Until the echo, the tail of an abandoned reply (up to a whole frame) may arrive; it is
        // searched and dropped, not kept.
        m_buffer.append(chunk);
        // Waiting is returned whether or not the echo was found; m_frameStart tells the two apart.
        const CaptureResult r = scanForEcho();
        if (r != CaptureResult::Waiting)
            return r;
        if (m_frameStart < 0) {
            if (m_bytesReceived >= limit)
                return fail(CaptureResult::NotAScreen, notAScreenText(m_bytesReceived));
            // m_scanned counts from the start of m_buffer, so it must shrink by whatever is cut
            // off the front.
            const qsizetype drop = m_buffer.size() - keptBeforeEcho;
            if (drop > 0) {
                m_buffer.remove(0, drop);
                m_scanned -= drop;
            }
            return CaptureResult::Waiting;
        }
        // From here on the buffer begins with the echo, which is what the limit above assumes.
        const qsizetype echoAt = m_frameStart - m_echo.size();
        m_buffer.remove(0, echoAt);
        m_frameStart -= echoAt;
        m_scanned -= echoAt;
    } else {
        m_buffer.append(chunk);
    }
    // Only what a reply can still need is kept; the rest is only searched for its prompt.
    QByteArray pastLimit;
    if (m_buffer.size() > limit) {
        pastLimit = m_buffer.sliced(limit);
        m_buffer.truncate(limit);
    }
    const CaptureResult r = scanForPrompt();
    // The limit lies beyond the last place for the frame's own prompt, so cut-off bytes matter
    // only in an overrun. m_overrunTail joins them to the kept part, and a prompt split at the
    // limit is still found.
    if (r == CaptureResult::Waiting && m_overrun && !pastLimit.isEmpty())
        return countOverrun(pastLimit);
    return r;
}

CaptureResult CaptureStream::countOverrun(QByteArrayView chunk) {
    // The kept tail is the last two bytes already counted, so positions in `seen` start that much
    // before the count. With 160000 counted and the prompt at index 5, the reply held 160000 - 2 +
    // 5 = 160003 pixel bytes.
    const QByteArray seen = m_overrunTail + chunk.toByteArray();
    const qsizetype at = seen.indexOf(promptMark);
    if (at >= 0)
        return failMismatch(m_overrunPixelBytes - m_overrunTail.size() + at);
    m_overrunPixelBytes += chunk.size();
    m_overrunTail = seen.right(promptMark.size() - 1);
    // Without this bound a device that streams forever would be counted forever.
    if (m_overrunPixelBytes > std::max(m_frameBytes, largestFrameBytes()) + margin)
        return fail(CaptureResult::NotAScreen, notAScreenText(m_bytesReceived));
    return CaptureResult::Waiting;
}

bool CaptureStream::isRefusalAt(qsizetype at) const {
    const qsizetype after = at + refusal.size();
    // In "capture?\r\nch> " the gap is 2, within the 4 allowed. A prompt that has not arrived yet
    // gives false, so callers must ask again when more bytes are in.
    const qsizetype promptAt = m_buffer.indexOf(promptMark, after);
    return promptAt >= 0 && promptAt - after <= refusalPromptWithin;
}

CaptureResult CaptureStream::scanForEcho() {
    // Steps back 8 + 4 + 3 = 15 bytes, so a refusal with its prompt is found however the chunks
    // cut it, as is an echo of up to 16 bytes.
    const qsizetype from = std::max<qsizetype>(0, m_scanned - refusal.size() - refusalPromptWithin - 3);
    const qsizetype echoAt = m_buffer.indexOf(m_echo, from);
    // Only refusals before the echo count here, since what follows it may be pixel bytes;
    // scanForPrompt() looks at the one place after the echo where a refusal can stand.
    for (qsizetype at = m_buffer.indexOf(refusal, from); at >= 0 && (echoAt < 0 || at < echoAt);
         at = m_buffer.indexOf(refusal, at + 1)) {
        if (isRefusalAt(at))
            return fail(CaptureResult::NoScreenDumpCommand, noScreenDumpText());
    }
    m_scanned = m_buffer.size();
    if (echoAt < 0)
        return CaptureResult::Waiting;
    m_frameStart = echoAt + m_echo.size();
    m_scanned = m_frameStart;
    m_buffer.reserve(m_echo.size() + m_frameBytes + prompt.size() + promptSlack + margin);
    return CaptureResult::Waiting;
}

CaptureResult CaptureStream::scanForPrompt() {
    // Some firmware echoes the line first and only then refuses it.
    if (!m_headChecked) {
        const QByteArrayView head = QByteArrayView(m_buffer).sliced(m_frameStart);
        if (head.startsWith(refusal) && isRefusalAt(m_frameStart))
            return fail(CaptureResult::NoScreenDumpCommand, noScreenDumpText());
        // A refusal with its prompt takes up to 8 + 4 + 3 = 15 bytes. Until that many are in, the
        // check is repeated with each chunk.
        m_headChecked = head.size() >= refusal.size() + refusalPromptWithin + promptMark.size();
    }
    // A prompt counts only at or past the frame end: pixel bytes may spell "ch> " anywhere.
    const qint64 frameEnd = m_frameStart + m_frameBytes;
    // The two bytes before m_scanned are searched again in case they begin a cut prompt, but never
    // any before the frame end.
    const qint64 from = std::max<qint64>(frameEnd, m_scanned - (promptMark.size() - 1));
    if (from >= m_buffer.size())
        return CaptureResult::Waiting;
    const qsizetype at = m_buffer.indexOf(promptMark, from);
    m_scanned = m_buffer.size();
    if (at < 0) {
        // With the frame end at 153609 this is 153620: in a longer buffer, a prompt starting
        // within the slack would be complete and already found.
        const qint64 promptLatest = frameEnd + promptSlack + promptMark.size();
        if (m_buffer.size() > promptLatest) {
            // Another model's longer frame, most likely: its prompt tells which.
            m_overrun = true;
            m_overrunPixelBytes = m_buffer.size() - m_frameStart;
            m_overrunTail = m_buffer.right(promptMark.size() - 1);
            m_buffer.clear();
            m_buffer.squeeze();
            // The empty chunk adds nothing to the count and only tests it against the upper bound.
            return countOverrun({});
        }
        return CaptureResult::Waiting;
    }
    // One chunk can bring a longer frame together with its prompt, so the size is known without an
    // overrun.
    if (at > frameEnd + promptSlack)
        return failMismatch(at - m_frameStart);
    m_state = State::Completed;
    return CaptureResult::Completed;
}

CaptureResult CaptureStream::stalled() {
    if (m_state != State::Receiving || m_frameStart < 0)
        return CaptureResult::Waiting;
    // No prompt ever came, so all bytes after the echo are taken as the size of the reply.
    if (m_overrun)
        return failMismatch(m_overrunPixelBytes);
    // For example, 153600 bytes and the prompt while 307200 are expected: append() would wait for
    // the rest for good, and only the pause shows that the reply is over.
    if (!m_buffer.endsWith(prompt))
        return CaptureResult::Waiting;
    const qint64 pixelBytes = m_buffer.size() - prompt.size() - m_frameStart;
    if (pixelBytes >= m_frameBytes)
        return CaptureResult::Waiting;
    // Unlike isRefusalAt(), this accepts a prompt at any distance, since the reply is known to
    // have ended with it.
    if (pixelBytes >= refusal.size() && QByteArrayView(m_buffer).sliced(m_frameStart).startsWith(refusal))
        return fail(CaptureResult::NoScreenDumpCommand, noScreenDumpText());
    // Pixel bytes may spell the prompt anywhere; a reply only ends early at another model's size.
    if (!isSomeModelsFrame(pixelBytes))
        return CaptureResult::Waiting;
    return failMismatch(pixelBytes);
}

CaptureResult CaptureStream::failMismatch(qint64 pixelBytes) {
    m_mismatchPixelBytes = pixelBytes;
    return fail(CaptureResult::Mismatch, mismatchText(pixelBytes, m_frameBytes));
}

// Hands the result back so that callers can return it directly. The buffer's memory is freed, so a
// failed capture has no frame to show.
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
    // The view points into m_buffer, so it must not be used after the next reset().
    return QByteArrayView(m_buffer).sliced(m_frameStart, m_frameBytes);
}

qint64 CaptureStream::pixelBytesReceived() const {
    if (m_frameStart < 0)
        return 0;
    // The buffer was emptied when the overrun began, but the whole frame had arrived by then.
    if (m_overrun)
        return m_frameBytes;
    return std::clamp<qint64>(m_buffer.size() - m_frameStart, 0, m_frameBytes);
}

QString mismatchText(qint64 pixelBytes, qint64 frameBytes) {
    return QStringLiteral("Received %1 pixel bytes, %2; the selected model sends %3.")
        .arg(pixelBytes)
        .arg(sizeSendersText(pixelBytes))
        .arg(frameBytes);
}

int progressPosition(qint64 bytesReceived, qint64 frameBytes) {
    if (frameBytes <= 0 || bytesReceived <= 0)
        return 0;
    // Integer rounding: 1 of 200 is exactly 0.5 and stays at the even 0, while 3 of 200 is 1.5 and
    // goes up to 2.
    const qint64 num = 100 * bytesReceived;
    qint64 q = num / frameBytes;
    const qint64 twiceRest = 2 * (num % frameBytes);
    if (twiceRest > frameBytes || (twiceRest == frameBytes && (q & 1)))
        ++q;
    return int(std::clamp<qint64>(q, 0, 100));
}
