// SPDX-License-Identifier: GPL-3.0-or-later
// The live-screen push parser against arbitrary bytes. The first byte says how many of the
// following bytes are chunk lengths; the rest is the stream. Each stream goes into a
// 480 x 320 and a 320 x 240 picture, once whole and once in those chunks: both must end
// alike, and nothing outside the reported rectangles may change.
#include "capture/livepushparser.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr QRgb Untouched = 0xFF123456; // not a colour any RGB565 word widens to

struct Outcome {
    QImage& picture;
    QRect changed;
    int regions = 0;
    int skipped = 0;
};

void check(bool ok) {
    if (!ok)
        std::abort();
}

void add(Outcome& out, const LiveUpdate& u, const LivePushParser& parser) {
    check(u.skipped == 0 || !u.problem.isEmpty());
    check(QRect(QPoint(0, 0), out.picture.size()).contains(u.changed) || u.changed.isEmpty());
    check(parser.pendingBytes() <= 18 + 2 * qsizetype(out.picture.width()) * out.picture.height());
    out.changed |= u.changed;
    out.regions += u.regions;
    out.skipped += u.skipped;
}

// The pictures live from run to run: fresh ones cost more in page faults than the parsing.
Outcome feedStream(const char* data, size_t size, const std::vector<size_t>& chunks, QImage& picture) {
    const QSize screen = picture.size();
    Outcome out{picture};
    out.picture.fill(Untouched);
    LivePushParser parser;
    size_t at = 0;
    for (size_t i = 0; at < size; ++i) {
        const size_t take = chunks.empty() ? size : std::min(chunks[i % chunks.size()], size - at);
        add(out, parser.feed(data + at, qsizetype(take), out.picture), parser);
        at += take;
    }
    check(out.picture.size() == screen && out.picture.format() == QImage::Format_RGB32);
    return out;
}

// The checks would otherwise fill the coverage map with the picture's pixels.
__attribute__((no_sanitize("coverage"))) bool untouched(const QRgb* from, int count) {
    QRgb differs = 0;
    for (int i = 0; i < count; ++i)
        differs |= from[i] ^ Untouched;
    return differs == 0;
}

__attribute__((no_sanitize("coverage"))) void checkOutside(const Outcome& out) {
    const QRect& c = out.changed;
    const int width = out.picture.width();
    for (int y = 0; y < out.picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(out.picture.constScanLine(y));
        if (c.isEmpty() || y < c.top() || y > c.bottom())
            check(untouched(line, width));
        else
            check(untouched(line, c.left()) && untouched(line + c.right() + 1, width - c.right() - 1));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t count = std::min<size_t>(data[0] % 8, size - 1);
    std::vector<size_t> chunks;
    for (size_t i = 0; i < count; ++i)
        chunks.push_back(size_t(data[1 + i]) * 13 % 2111 + 1);
    const char* stream = reinterpret_cast<const char*>(data + 1 + count);
    const size_t streamSize = size - 1 - count;

    static QImage pictures[2][2] = {
        {QImage(480, 320, QImage::Format_RGB32), QImage(480, 320, QImage::Format_RGB32)},
        {QImage(320, 240, QImage::Format_RGB32), QImage(320, 240, QImage::Format_RGB32)}};
    for (auto& pair : pictures) {
        const Outcome whole = feedStream(stream, streamSize, {}, pair[0]);
        const Outcome split =
            feedStream(stream, streamSize, chunks.empty() ? std::vector<size_t>{64} : chunks, pair[1]);
        check(whole.regions == split.regions && whole.skipped == split.skipped);
        check(whole.changed == split.changed);
        check(whole.picture == split.picture);
        checkOutside(whole);
    }
    return 0;
}
