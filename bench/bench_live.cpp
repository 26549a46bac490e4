// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench.h"

#include "capture/livepush.h"
#include "capture/livepushparser.h"
#include "decode/rgb565.h"

#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Replays a generated stream of screen pushes through the live parser and reports how many it
// applies per second of wall time. The stream is built once, outside the timed part, and each run
// starts with a new parser and a black picture. A skipped push or a wrong count ends the program,
// so a figure appears only when every run applied the whole stream.
constexpr int Pushes = 10000;
constexpr int ChunkSize = 64;
constexpr int Runs = 9;
// About 450 bulk cells a second fit through USB full speed; the parser must keep 50 times that.
constexpr double GoalPushesPerSecond = 50 * 450;

QImage instrumentScreen() {
    QImage image(480, 320, QImage::Format_RGB32);
    // The sum outgrows 16 bits and wraps in the cast: x = 479, y = 0 gives 467983, which becomes
    // 9231.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, rgb565ToRgb(quint16(x * 977 + y * 131)));
    return image;
}

// What a NanoVNA-D sends while its sweep cursor walks the plot: mostly 32 x 32 cells, now and
// then a fill or a line of text, and the echo of a touch between pushes.
QByteArray recordedStream(const QImage& screen) {
    QByteArray stream;
    for (int i = 0; i < Pushes; ++i) {
        const PushTrailer trailer = PushTrailer::PromptCrLf;
        // Of every ten pushes one is a fill, one a text strip and eight are cells.
        switch (i % 10) {
        case 3:
            // The remainders keep the rectangle on the screen: it ends at 399 + 64 = 463 across
            // and 299 + 16 = 315 down at most.
            stream += encodeFillPush(QRect((i * 7) % 400, (i * 3) % 300, 64, 16), quint16(i), trailer);
            break;
        case 6:
            stream += encodeBulkPush(QRect(0, (i / 10 % 29) * 11, 7 * 24, 11), screen, trailer);
            break;
        default: {
            // 15 columns by 10 rows of cells cover the 480 x 320 screen exactly. Push 47 goes to
            // column 2, row 3, so its corner is at (64, 96).
            const int cell = i % 150;
            stream += encodeBulkPush(QRect(cell % 15 * 32, cell / 15 * 32, 32, 32), screen, trailer);
        }
        }
        // The echoes alternate: a touch after push 24, a release after push 49, a touch after push
        // 74.
        if (i % 25 == 24)
            stream += i % 50 == 49 ? QByteArray("release\r\nch> ") : QByteArray("touch 120 88\r\nch> ");
    }
    return stream;
}

std::optional<double> runLiveSection() {
    const QImage source = instrumentScreen();
    const QByteArray stream = recordedStream(source);
    std::printf("live pushes: %d pushes, %lld bytes, fed in %d-byte chunks into a 480 x 320 picture, "
                "median of %d runs\n",
                Pushes, static_cast<long long>(stream.size()), ChunkSize, Runs);

    std::vector<double> wallUs, cpuUs;
    for (int run = 0; run < Runs; ++run) {
        QImage picture(480, 320, QImage::Format_RGB32);
        picture.fill(Qt::black);
        LivePushParser parser;
        int regions = 0;
        QElapsedTimer wall;
        const std::clock_t cpuStart = std::clock();
        wall.start();
        // Chunks are cut by size alone, so a push may be split anywhere and the parser has to
        // carry its beginning over to the next call.
        for (qsizetype at = 0; at < stream.size(); at += ChunkSize) {
            const LiveUpdate u = parser.feed(stream.constData() + at,
                                             std::min<qsizetype>(ChunkSize, stream.size() - at), picture);
            regions += u.regions;
            if (u.skipped)
                qFatal("live bench: a push was skipped: %s", qPrintable(u.problem));
        }
        wallUs.push_back(wall.nsecsElapsed() / 1e3);
        cpuUs.push_back(double(std::clock() - cpuStart) * 1e6 / CLOCKS_PER_SEC);
        if (regions != Pushes)
            qFatal("live bench: %d of %d pushes applied", regions, Pushes);
    }
    std::sort(wallUs.begin(), wallUs.end());
    std::sort(cpuUs.begin(), cpuUs.end());
    // Index 4 of the nine sorted times. Wall and CPU medians are picked separately and may come
    // from different runs.
    const double wall = wallUs[wallUs.size() / 2];
    const double cpu = cpuUs[cpuUs.size() / 2];
    // A median of 50000 us is 0.05 s, which makes 200000 pushes per second against a goal of
    // 22500.
    const double perSecond = Pushes / (wall / 1e6);
    std::printf("live stream replay: %.2f ms wall, %.2f ms cpu\n", wall / 1e3, cpu / 1e3);
    std::printf("live pushes per second: %.0f\n", perSecond);
    std::printf("live cpu per push us: %.2f\n", cpu / Pushes);
    std::printf("live goal %.0f pushes per second: %s\n", GoalPushesPerSecond,
                perSecond >= GoalPushesPerSecond ? "met" : "NOT met");
    return perSecond;
}

const bool g_liveRegistered = registerBenchSection("live", runLiveSection);

} // namespace
