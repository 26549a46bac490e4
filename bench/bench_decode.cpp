#include "bench.h"

#include "decode/frame.h"
#include "decode/pixel.h"

#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int FrameRuns = 201;
constexpr int CopyRuns = 2001;

volatile quint8 g_sink;

// Decoding is branch-free, so random bytes cost the same as a real screen.
TByteArr RandomFrame(size_t size) {
    QRandomGenerator rng(12345);
    TByteArr bytes(size);
    for (quint8& b : bytes)
        b = quint8(rng.generate());
    return bytes;
}

std::optional<double> RunDecodeSection() {
    std::printf("decode and assemble one frame (DecodeDump + PaintDump), median of %d runs;\n"
                "memcpy of the frame's pixel bytes, median of %d runs\n",
                FrameRuns, CopyRuns);
    std::printf("%-8s %9s %12s %12s %8s\n", "model", "size", "frame us", "memcpy us", "ratio");
    double worst = 0;
    for (const ModelInfo& m : ModelTable()) {
        const qint32 pixels = m.width * m.height;
        const size_t dumpSize = 2 * size_t(pixels);
        const TByteArr dump = RandomFrame(dumpSize);
        ColorArr colors(static_cast<size_t>(pixels));
        ColorArr reordered(ReorderedColorsSize, 0);
        QImage screen(m.width, m.height, QImage::Format_RGB32);
        QImage view(m.width, m.height, QImage::Format_RGB32);
        QImage* viewArg = m.drawOnView ? &view : nullptr;
        const double frameUs = MedianMicroseconds(FrameRuns, [&] {
            DecodeDump(m.model, pixels, dump, colors);
            PaintDump(m.model, m.width, m.height, colors, reordered, screen, viewArg);
        });

        TByteArr copy(dumpSize);
        const double copyUs = MedianMicroseconds(CopyRuns, [&] {
            std::memcpy(copy.data(), dump.data(), dumpSize);
            g_sink = copy[dumpSize / 2];
        });
        const double ratio = frameUs / copyUs;
        worst = std::max(worst, ratio);
        std::printf("%-8s %4dx%-4d %12.1f %12.1f %8.2f\n", m.settingsName, m.width, m.height, frameUs, copyUs,
                    ratio);
    }
    return worst;
}

const bool g_registered = RegisterBenchSection("decode", RunDecodeSection);

} // namespace
