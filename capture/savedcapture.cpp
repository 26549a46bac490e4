// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/savedcapture.h"

#include "capture/rawfile.h"
#include "capture/shellwords.h"
#include "decode/compressedframe.h"
#include "decode/framedecoder.h"
#include "decode/types.h"

#include <QDir>

namespace {

const QByteArray compressedEcho = ShellWords::echo(ShellWords::captureCompressed);
const QByteArray prompt = ShellWords::prompt;
constexpr qsizetype headerBytes = 8;

QByteArrayView viewOf(const TByteArr& bytes) {
    return QByteArrayView(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

} // namespace

bool isSavedCompressedReply(QByteArrayView head) {
    if (head.startsWith(compressedEcho))
        return true;
    // 'B' 'M' alone would also take a BMP picture picked by mistake.
    return head.size() >= headerBytes && head.startsWith("BM") && head[6] == 8 && head[7] == 1;
}

QImage decodeSavedCompressedReply(QByteArrayView bytes) {
    if (bytes.startsWith(compressedEcho))
        bytes = bytes.sliced(compressedEcho.size());
    CompressedFrameParser parser;
    const CompressedFrameParser::Result r = parser.append(bytes);
    if (r == CompressedFrameParser::Result::Completed)
        return parser.picture();
    if (r == CompressedFrameParser::Result::NotCompressed)
        throw PanelError(QStringLiteral("It holds the reply to \"capture rle\" but no compressed screen."));
    if (r == CompressedFrameParser::Result::Failed)
        throw PanelError(parser.message());
    // Saved without the prompt, or with part of it: every row is in, so the rest completes it.
    // The last row's bytes may also spell the start of the prompt, so each ending is tried.
    if (parser.size().height() > 0 && parser.rowsDecoded() == parser.size().height()) {
        for (qsizetype had = 0; had < prompt.size(); ++had) {
            CompressedFrameParser attempt = parser;
            if (attempt.append(QByteArrayView(prompt).sliced(had)) ==
                CompressedFrameParser::Result::Completed)
                return attempt.picture();
        }
    }
    parser.stalled();
    throw PanelError(parser.message());
}

QImage loadSavedCapture(const QString& fileName, const FrameFormat& rawFormat) {
    TByteArr head;
    readFileBytes(fileName, head, compressedEcho.size() + headerBytes);
    if (isSavedCompressedReply(viewOf(head))) {
        TByteArr bytes;
        readFileBytes(fileName, bytes, savedCompressedMaxBytes);
        try {
            return decodeSavedCompressedReply(viewOf(bytes));
        } catch (const PanelError& e) {
            throw PanelError(QStringLiteral("Cannot open the compressed capture \"%1\": %2")
                                 .arg(QDir::toNativeSeparators(fileName), QString::fromUtf8(e.what())));
        }
    }
    TByteArr bytes;
    loadRawCapture(fileName, bytes);
    // A raw file is always an 800 x 480 frame, read in the given model's byte order.
    FrameFormat format = rawFormat;
    format.width = 800;
    format.height = 480;
    QImage frame;
    decodeFrame(format, reinterpret_cast<const char*>(bytes.data()), format.pixelBytes(), frame);
    return frame;
}
