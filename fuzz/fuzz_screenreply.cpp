// SPDX-License-Identifier: GPL-3.0-or-later
// The reply to a screenshot request, of any kind, on arbitrary bytes: the first byte picks the
// kind, the next two seed the chunk sizes, the fourth the model's screen size. Every outcome must
// be the same as for the whole input in one piece.
#include "capture/screenreply.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

struct Outcome {
    ScreenReply::Result result;
    QImage picture;
    QString message;
};

// Feeds the input to one reply and returns how it ended. A seed of 0 passes everything in one
// piece; otherwise a generator cuts it into chunks of 1 to 97 bytes, the last one capped at what
// remains.
Outcome run(ScreenReply::Kind kind, const FrameFormat& format, QByteArrayView input, quint32 seed) {
    ScreenReply reply;
    reply.start(kind, format);
    qsizetype at = 0;
    while (at < input.size()) {
        qsizetype chunk = input.size() - at;
        if (seed) {
            seed = seed * 1103515245u + 12345u;
            chunk = std::min<qsizetype>(1 + (seed >> 16) % 97, chunk);
        }
        const int percent = reply.percent();
        if (percent < 0 || percent > 100)
            std::abort();
        reply.append(input.sliced(at, chunk));
        at += chunk;
    }
    // The count covers each byte handed in, including those that arrive after the reply has been
    // decided.
    if (reply.bytesReceived() != input.size())
        std::abort();
    // An empty append asks for the current result without adding data, which also covers an input
    // so short that the loop never ran.
    ScreenReply::Result result = reply.append(QByteArrayView());
    // Input that ends while the reply still waits is closed as a stall, so the checks below see a
    // final result.
    if (result == ScreenReply::Result::Waiting)
        result = reply.stalled();
    const bool completed = result == ScreenReply::Result::Completed;
    const bool failed = result == ScreenReply::Result::Failed;
    // A picture must exist exactly when the reply completed, and a message exactly when it failed.
    if (completed == reply.picture().isNull() || failed == reply.message().isEmpty())
        std::abort();
    // A V2 picture is not held to the size in the format passed to start().
    if (completed && kind != ScreenReply::Kind::V2 &&
        reply.picture().size() != QSize(format.width, format.height))
        std::abort();
    return {result, reply.picture(), reply.message()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    static const ScreenReply::Kind kinds[] = {ScreenReply::Kind::Raw, ScreenReply::Kind::Compressed,
                                              ScreenReply::Kind::V2};
    // The small screens let short inputs fill a frame: 8 x 4 pixels at two bytes each take 64
    // bytes.
    static const QSize sizes[] = {{8, 4}, {40, 6}, {130, 3}, {480, 320}};
    const ScreenReply::Kind kind = kinds[data[0] % 3];
    const QSize screen = sizes[data[3] % 4];
    const FrameFormat format{screen.width(), screen.height(), false, false, false};
    // Adding 1 keeps the seed from being 0, which would make run() skip the chunking.
    const quint32 seed = 1 + (data[1] | (quint32(data[2]) << 8));
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 4, qsizetype(size) - 4);

    const Outcome chunked = run(kind, format, input, seed);
    const Outcome whole = run(kind, format, input, 0);
    if (chunked.result != whole.result || chunked.picture != whole.picture)
        std::abort();
    return 0;
}
