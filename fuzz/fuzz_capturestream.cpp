// SPDX-License-Identifier: GPL-3.0-or-later
// The reply to a capture request, fed as the serial port delivers it. The same bytes must give
// the same outcome however they are split into chunks, for every model's frame size, and a
// completed capture must hand out its frame.
#include "capture/capturestream.h"
#include "decode/models.h"
#include "scratchfile.h"

#include <fuzzer/FuzzedDataProvider.h>

namespace {

qint64 frameSize(int model) {
    return modelAt(model).frame.pixelBytes();
}

struct Outcome {
    CaptureResult last = CaptureResult::Waiting;
    bool finished = false;
    QString message;
    QByteArray frame;
    bool operator==(const Outcome& o) const {
        return last == o.last && finished == o.finished && message == o.message && frame == o.frame;
    }
};

// Chunk sizes come from a small generator so that the whole input stays the stream itself.
Outcome feed(const QByteArray& bytes, qint64 dumpSize, quint32 seed, bool whole) {
    CaptureStream stream;
    stream.reset(dumpSize);
    Outcome out;
    qsizetype at = 0;
    while (at < bytes.size()) {
        seed = seed * 1664525u + 1013904223u;
        const qsizetype n = whole ? bytes.size() : 1 + qsizetype((seed >> 8) % 4096);
        const CaptureResult r =
            stream.append(QByteArrayView(bytes).sliced(at, std::min(n, bytes.size() - at)));
        at += n;
        if (r == CaptureResult::Completed) {
            out.frame = stream.frame().toByteArray();
            FUZZ_CHECK(qint64(out.frame.size()) == dumpSize);
        }
        if (r != CaptureResult::Waiting && r != CaptureResult::Ignored) {
            FUZZ_CHECK(out.last == CaptureResult::Waiting); // one outcome per request
            out.last = r;
        }
        FUZZ_CHECK(stream.finished() == (out.last != CaptureResult::Waiting));
        FUZZ_CHECK(stream.pixelBytesReceived() >= 0 && stream.pixelBytesReceived() <= dumpSize);
    }
    out.finished = stream.finished();
    out.message = stream.message();
    const int percent = progressPosition(stream.bytesReceived(), dumpSize);
    FUZZ_CHECK(percent >= 0 && percent <= 100);
    (void)stream.stalled();
    stream.reset(dumpSize);
    FUZZ_CHECK(!stream.finished() && stream.bytesReceived() == 0 && stream.pixelBytesReceived() == 0);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    const qint64 dumpSize = frameSize(fdp.ConsumeIntegralInRange<int>(0, modelCount() - 1));
    const quint32 seed = fdp.ConsumeIntegral<quint32>();
    const int shape = fdp.ConsumeIntegralInRange<int>(0, 2);
    const std::string rest = fdp.ConsumeRemainingBytesAsString();
    QByteArray bytes(rest.data(), qsizetype(rest.size()));
    if (shape > 0) {
        // A reply of about the right length, so completion and the prompt search are reached:
        // the input becomes the start of the frame and, past it, what follows the frame.
        const qsizetype head = std::min<qsizetype>(bytes.size(), dumpSize);
        QByteArray reply = CaptureStream::echo + bytes.left(head);
        reply.append(QByteArray(dumpSize - head + (shape == 2 ? -1 : 0), '\x5A'));
        reply.append(bytes.mid(head).isEmpty() ? CaptureStream::prompt : bytes.mid(head));
        bytes = reply;
    }
    const Outcome whole = feed(bytes, dumpSize, seed, true);
    const Outcome split = feed(bytes, dumpSize, seed, false);
    FUZZ_CHECK(whole == split);
    return 0;
}
