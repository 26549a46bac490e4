// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench.h"
#include "capture/capturestream.h"
#include "decode/models.h"

#include <QByteArrayList>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <vector>

namespace {
constexpr int ChunkSize = 64;
constexpr int Runs = 31;

// One receive: request, the reply in pieces, and the pixel copy of the completion.
qint64 receiveOnce(CaptureStream& stream, const QByteArrayList& pieces, qint64 frameBytes, QByteArray& dump) {
    QElapsedTimer t;
    t.start();
    stream.reset(frameBytes);
    CaptureResult last = CaptureResult::Waiting;
    for (const QByteArray& piece : pieces)
        last = stream.append(piece);
    if (last != CaptureResult::Completed)
        qFatal("receive bench: the reply did not complete");
    dump = stream.frame().toByteArray();
    return t.nsecsElapsed();
}

double Median(std::vector<qint64> v) {
    std::sort(v.begin(), v.end());
    return double(v[v.size() / 2]);
}
} // namespace

// Median time of a NanoVNA-F reply received in 64-byte chunks against the same reply in one
// piece; returns their ratio. A parser that searches from the start on every chunk shows here.
double RunReceiveBench() {
    const qint64 dumpSize = modelAt(0).frame.pixelBytes();
    QByteArray frame(dumpSize, '\0');
    for (qint64 i = 0; i < dumpSize; ++i)
        frame[i] = char((i * 131 + (i >> 9)) & 0xFF);
    const QByteArray reply = CaptureStream::echo + frame + CaptureStream::prompt;
    QByteArrayList chunks;
    for (qsizetype i = 0; i < reply.size(); i += ChunkSize)
        chunks << reply.mid(i, ChunkSize);
    const QByteArrayList whole{reply};

    CaptureStream stream;
    QByteArray dump;
    std::vector<qint64> chunked, single;
    for (int run = 0; run < Runs; ++run) {
        // Interleaved, so a slow spell of the machine hits both alike.
        chunked.push_back(receiveOnce(stream, chunks, dumpSize, dump));
        single.push_back(receiveOnce(stream, whole, dumpSize, dump));
    }
    const double chunkedNs = Median(chunked), singleNs = Median(single);
    const double ratio = chunkedNs / std::max(singleNs, 1.0);
    QTextStream out(stdout);
    out << "receive " << reply.size() << " bytes in " << ChunkSize
        << "-byte chunks: " << QString::number(chunkedNs / 1e6, 'f', 3) << " ms (median of " << Runs << ")\n";
    out << "receive " << reply.size() << " bytes in one piece: " << QString::number(singleNs / 1e6, 'f', 3)
        << " ms\n";
    out << "chunked/whole receive ratio: " << QString::number(ratio, 'f', 2) << "\n";
    out.flush();
    return ratio;
}

namespace {
const bool g_receiveRegistered =
    registerBenchSection("receive", [] { return std::optional<double>(RunReceiveBench()); });
} // namespace
