// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/screenreply.h"

#include "capture/shellwords.h"
#include "decode/framedecoder.h"
#include "decode/types.h"

#include <algorithm>

namespace {
// Both constants are built from constexpr arrays, so they do not depend on the order in which
// other files' globals are initialised.
const QByteArray compressedRequest = ShellWords::line(ShellWords::captureCompressed);
const QByteArray compressedEcho = ShellWords::echo(ShellWords::captureCompressed);
} // namespace

// A request must be paired with start() for the same kind, because append() picks the parser by
// kind and not by looking at the bytes.
QByteArray ScreenReply::request(Kind kind) {
    switch (kind) {
    case Kind::Raw:
        return CaptureStream::request;
    case Kind::Compressed:
        return compressedRequest;
    case Kind::V2:
        return V2Protocol::screenshotRequest;
    }
    return {};
}

// All three parsers are reset whatever the kind: a compressed request also uses m_stream, first to
// judge the bytes ahead of the echo and later for a raw frame, and rawFrame() reads m_stream for
// every kind.
void ScreenReply::start(Kind kind, const FrameFormat& format) {
    m_kind = kind;
    m_format = format;
    m_stream.reset(format.pixelBytes());
    m_compressed.reset(QSize(format.width, format.height));
    m_v2.reset();
    m_beforeEcho.clear();
    m_echoSeen = false;
    m_rawAfterAll = false;
    m_bytesReceived = 0;
    m_result = Result::Waiting;
    m_picture = QImage();
    m_message.clear();
    m_failure = CaptureFailure();
}

// Each chunk goes to one path, and the from...() methods turn that parser's verdict into m_result.
// Completed and Failed are final: later bytes are still counted in m_bytesReceived but change
// nothing else until start().
ScreenReply::Result ScreenReply::append(QByteArrayView chunk) {
    m_bytesReceived += chunk.size();
    if (m_result != Result::Waiting)
        return m_result;
    if (m_kind == Kind::V2)
        return fromV2(m_v2.append(chunk));
    if (m_kind == Kind::Compressed && !m_rawAfterAll)
        return appendCompressed(chunk);
    return fromStream(m_stream.append(chunk));
}

ScreenReply::Result ScreenReply::appendCompressed(QByteArrayView chunk) {
    if (!m_echoSeen) {
        // Where this chunk begins within the collected bytes; needed below to tell its new bytes
        // ahead of the echo from those m_stream has already had.
        const qsizetype chunkStart = m_beforeEcho.size();
        m_beforeEcho.append(chunk);
        // The whole collection is searched, since the echo may be split between chunks. It is 13
        // bytes long, so once margin + 13 bytes hold no echo, even one starting at the last
        // allowed position would have been seen.
        const qsizetype at = m_beforeEcho.indexOf(compressedEcho);
        // Judged by where the echo starts, not by how much has come, so that the outcome does not
        // depend on how the reply was cut into chunks.
        if (at > CaptureStream::margin ||
            (at < 0 && m_beforeEcho.size() >= CaptureStream::margin + compressedEcho.size()))
            return fail(QStringLiteral("The instrument did not take the capture command (%1 bytes and no "
                                       "answer to it).")
                            .arg(m_bytesReceived),
                        CaptureFailure::Reason::NotAScreen);
        // A refusal ("capture?") and stale prompts ahead of the echo are judged as a raw reply
        // would be; what follows the echo is the screen's and could spell anything.
        const qsizetype ahead = at < 0 ? chunk.size() : std::max<qsizetype>(0, at - chunkStart);
        // With 10 bytes collected earlier and the echo found at 14, the first 4 bytes of this
        // chunk go to m_stream. If the echo began in an earlier chunk, the count is 0. Only a
        // refusal matters here; other verdicts are passed over.
        if (m_stream.append(chunk.first(ahead)) == CaptureResult::NoScreenDumpCommand)
            return fail(m_stream.message(), CaptureFailure::Reason::NoScreenDumpCommand);
        if (at < 0)
            return Result::Waiting;
        m_echoSeen = true;
        // From here chunk points into m_beforeEcho, so that buffer may be cleared only after the
        // parser has taken the bytes.
        chunk = QByteArrayView(m_beforeEcho).sliced(at + compressedEcho.size());
        const Result r = fromCompressed(m_compressed.append(chunk));
        m_beforeEcho.clear();
        return r;
    }
    return fromCompressed(m_compressed.append(chunk));
}

// Waiting leaves m_result as it is; the other verdicts either end the reply or hand it over to
// m_stream.
ScreenReply::Result ScreenReply::fromCompressed(CompressedFrameParser::Result r) {
    switch (r) {
    case CompressedFrameParser::Result::Waiting:
        return Result::Waiting;
    case CompressedFrameParser::Result::Completed:
        m_picture = m_compressed.picture();
        return m_result = Result::Completed;
    case CompressedFrameParser::Result::Failed:
        return fail(m_compressed.message());
    case CompressedFrameParser::Result::NotCompressed:
        // The firmware sent raw pixels after all: they follow the same echo.
        m_rawAfterAll = true;
        // The reset drops what m_stream was fed ahead of the echo and makes it look for the echo
        // of "capture rle". The echo and the bytes held by m_compressed are then replayed, so the
        // stream sees one unbroken raw reply; later chunks reach it directly through append().
        m_stream.reset(m_format.pixelBytes(), compressedEcho);
        return fromStream(m_stream.append(compressedEcho + m_compressed.rawBytes()));
    }
    return Result::Waiting;
}

ScreenReply::Result ScreenReply::fromStream(CaptureResult r) {
    switch (r) {
    case CaptureResult::Waiting:
    case CaptureResult::Ignored:
        // Still Waiting here, because append() and stalled() return early once the result is
        // final.
        return m_result;
    case CaptureResult::Completed: {
        const QByteArrayView frame = m_stream.frame();
        try {
            // Decoding can still reject a frame of the right length; fail() then also discards
            // whatever m_picture holds.
            decodeFrame(m_format, frame.data(), frame.size(), m_picture);
        } catch (const PanelError& e) {
            return fail(QString::fromStdString(e.what()));
        }
        return m_result = Result::Completed;
    }
    case CaptureResult::Mismatch:
        return fail(m_stream.message(), CaptureFailure::Reason::WrongSize);
    case CaptureResult::NoScreenDumpCommand:
        return fail(m_stream.message(), CaptureFailure::Reason::NoScreenDumpCommand);
    case CaptureResult::NotAScreen:
        return fail(m_stream.message(), CaptureFailure::Reason::NotAScreen);
    }
    return m_result;
}

ScreenReply::Result ScreenReply::fromV2(V2FrameParser::Result r) {
    switch (r) {
    case V2FrameParser::Result::Waiting:
        return Result::Waiting;
    case V2FrameParser::Result::Completed:
        m_picture = m_v2.picture();
        return m_result = Result::Completed;
    case V2FrameParser::Result::Failed:
        return fail(m_v2.message());
    }
    return Result::Waiting;
}

// Asks the parser that currently owns the reply. A compressed request whose echo has not come
// falls through to m_stream, which has been given every byte so far.
ScreenReply::Result ScreenReply::stalled() {
    if (m_result != Result::Waiting)
        return m_result;
    if (m_kind == Kind::Compressed && m_echoSeen && !m_rawAfterAll) {
        if (m_compressed.stalled() == CompressedFrameParser::Result::Failed)
            return fail(m_compressed.message());
        return Result::Waiting;
    }
    if (m_kind == Kind::V2) {
        // Short of its header the reply has no size to report progress against.
        if (m_bytesReceived > 0 && m_v2.size().isEmpty())
            return fail(QStringLiteral("The instrument stopped inside the screen's header (%1 of %2 bytes).")
                            .arg(m_bytesReceived)
                            .arg(V2FrameParser::headerBytes));
        return Result::Waiting;
    }
    const CaptureResult r = m_stream.stalled();
    return r == CaptureResult::Waiting ? Result::Waiting : fromStream(r);
}

// The one way into Failed: it sets the message and the failure facts together and drops the
// picture, so no partial image outlives an error.
ScreenReply::Result ScreenReply::fail(const QString& text, CaptureFailure::Reason reason) {
    m_message = text;
    m_failure = CaptureFailure();
    m_failure.reason = reason;
    m_failure.detail = text;
    // For a wrong size the count covers pixel bytes alone, so that it compares with the expected
    // pixel bytes; for other reasons it is everything received, echo and stale bytes included.
    m_failure.received =
        reason == CaptureFailure::Reason::WrongSize ? m_stream.mismatchPixelBytes() : m_bytesReceived;
    m_failure.expected = m_format.pixelBytes();
    m_picture = QImage();
    return m_result = Result::Failed;
}

// True from start() on for a compressed request, until the parser reports NotCompressed; progress
// therefore switches to the raw count at that moment.
bool ScreenReply::cameCompressed() const {
    return m_kind == Kind::Compressed && !m_rawAfterAll;
}

qint64 ScreenReply::payloadReceived() const {
    if (m_kind == Kind::V2)
        return m_v2.pixelBytesReceived();
    if (cameCompressed())
        return m_compressed.bytesReceived();
    return m_stream.pixelBytesReceived();
}

qint64 ScreenReply::payloadExpected() const {
    if (m_kind == Kind::V2)
        return m_v2.pixelBytesExpected();
    return m_format.pixelBytes();
}

int ScreenReply::percent() const {
    // A finished reply, completed or failed, reports 0 and not 100.
    if (m_result != Result::Waiting)
        return 0;
    // Before the header has given a size the total is raised to 1, so progress is never measured
    // against zero.
    if (m_kind == Kind::V2)
        return progressPosition(m_v2.pixelBytesReceived(), std::max<qint64>(1, m_v2.pixelBytesExpected()));
    if (cameCompressed()) {
        // The length of a compressed reply depends on the picture, so progress is counted in rows:
        // 240 decoded rows of 480 are half way.
        const int rows = std::max(1, m_compressed.size().height());
        return progressPosition(m_compressed.rowsDecoded(), rows);
    }
    return progressPosition(m_stream.bytesReceived(), m_format.pixelBytes());
}
