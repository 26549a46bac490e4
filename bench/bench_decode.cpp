// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench.h"

#include "decode/framedecoder.h"
#include "decode/models.h"

#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Times the decoding of one frame for each model in the table and sets it against a plain memcpy
// of the same number of bytes. The copy serves as a yardstick, so the figure says more than a bare
// time that depends on the machine. The worst ratio of the table is returned.
constexpr int frameRuns = 201;
constexpr int copyRuns = 2001;

// A volatile write must be carried out, so storing a copied byte here keeps the compiler from
// dropping the memcpy as unused.
volatile char g_sink;

// Decoding is branch-free, so random bytes cost the same as a real screen.
QByteArray randomFrame(qint64 size) {
    // The fixed seed gives the same bytes on every run, which keeps results comparable.
    QRandomGenerator rng(12345);
    QByteArray bytes(size, '\0');
    for (char& b : bytes)
        b = char(rng.generate());
    return bytes;
}

std::optional<double> runDecodeSection() {
    std::printf("decode one frame into the picture's scan lines, median of %d runs;\n"
                "memcpy of the frame's pixel bytes, median of %d runs\n",
                frameRuns, copyRuns);
    std::printf("%-8s %9s %12s %12s %8s\n", "model", "size", "frame us", "memcpy us", "ratio");
    double worst = 0;
    for (const ModelInfo& m : modelTable()) {
        const qint64 bytes = m.frame.pixelBytes();
        const QByteArray frame = randomFrame(bytes);
        QImage picture(m.width(), m.height(), QImage::Format_RGB32);
        const double frameUs =
            medianMicroseconds(frameRuns, [&] { decodeFrame(m.frame, frame.constData(), bytes, picture); });
        QByteArray copy(bytes, '\0');
        const double copyUs = medianMicroseconds(copyRuns, [&] {
            std::memcpy(copy.data(), frame.constData(), size_t(bytes));
            g_sink = copy[bytes / 2];
        });
        // A decode of 300 us against a copy of 60 us gives 5.00.
        const double ratio = frameUs / copyUs;
        worst = std::max(worst, ratio);
        std::printf("%-8s %4dx%-4d %12.1f %12.1f %8.2f\n", m.settingsName, m.width(), m.height(), frameUs, copyUs,
                    ratio);
    }
    return worst;
}

const bool g_registered = registerBenchSection("decode", runDecodeSection);

} // namespace
