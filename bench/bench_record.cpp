// SPDX-License-Identifier: GPL-3.0-or-later
// Recording the live screen: file size per minute, memory after an hour, CPU for encoding.
// The hour is simulated: the stand-in's screen is stepped as its live screen steps and each
// step goes through the writer with the time it would have had, without waiting the hour.
#include "bench.h"

#include "app/animationwriter.h"
#include "app/recentframes.h"
#include "app/webpanimationwriter.h"

#include <QFile>
#include <QGuiApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

#ifdef PANELSNAP_BENCH_STANDIN
#include "instrumentscreen.h"

namespace {

// The stand-in's live screen at its default pace and at the fastest frames the writers keep.
constexpr int typicalIntervalMs = 100;
constexpr int fastestIntervalMs = AnimationWriter::minFrameMs;

// Resident memory of this process, from /proc (Linux).
double residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

struct Result {
    qint64 frames = 0;
    double seconds = 0; // of recording
    qint64 bytes = 0;
    double cpuSeconds = 0;
    double growthMiB = 0;
};

// Steps the screen as the stand-in's live screen does and writes each step until `seconds` of
// recording or until the writer is full.
Result record(AnimationFormat format, int intervalMs, double seconds, const QString& path) {
    InstrumentScreen screen(480, 320, false);
    Result result;
    const double before = residentMiB();
    const std::clock_t cpuStart = std::clock();
    {
        const auto writer = createAnimationWriter(format, path);
        qint64 at = 0;
        for (int step = 0; at < seconds * 1000 && !writer->full(); ++step, at += intervalMs) {
            screen.stepSweep();
            if (step % 8 == 7) {
                quint16 colour = 0;
                screen.toggleStatus(&colour);
            }
            writer->addFrame(screen.image(), at);
            ++result.frames;
        }
        result.growthMiB = residentMiB() - before;
        writer->finish(at);
        result.seconds = at / 1000.0;
    }
    result.cpuSeconds = double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    result.bytes = QFileInfo(path).size();
    return result;
}

std::optional<double> runRecordSection() {
    // The stand-in's screen draws text, which needs a GUI application.
    static int argc = 1;
    static char name[] = "panelsnap-bench";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    QTemporaryDir dir;
    std::printf("recording: the stand-in's 480 x 320 live screen, sweep cursor and status box\n");
    for (const AnimationFormat format : {AnimationFormat::Gif, AnimationFormat::Webp}) {
        const QString name = animationSuffix(format);
        const Result minute = record(format, typicalIntervalMs, 60, dir.filePath(QStringLiteral("minute.") + name));
        std::printf("%s: %lld frames a minute at %d ms: %lld bytes per minute, %.2f %% of a core\n",
                    qPrintable(name), static_cast<long long>(minute.frames), typicalIntervalMs,
                    static_cast<long long>(minute.bytes), 100.0 * minute.cpuSeconds / minute.seconds);
    }
    double worstCpu = 0;
    for (const AnimationFormat format : {AnimationFormat::Gif, AnimationFormat::Webp}) {
        const QString name = animationSuffix(format);
        const Result hour = record(format, fastestIntervalMs, 3600, dir.filePath(QStringLiteral("hour.") + name));
        const double cpu = 100.0 * hour.cpuSeconds / hour.seconds;
        worstCpu = std::max(worstCpu, cpu);
        std::printf("%s: an hour at %d ms a frame: %lld frames in %.0f s of recording, %lld bytes, process grew "
                    "%.1f MiB, %.2f %% of a core%s\n",
                    qPrintable(name), fastestIntervalMs, static_cast<long long>(hour.frames), hour.seconds,
                    static_cast<long long>(hour.bytes), hour.growthMiB, cpu,
                    hour.seconds < 3600 ? " (stopped at its memory budget)" : "");
    }
    {
        InstrumentScreen screen(480, 320, false);
        RecentFrames recent(30000, 24 * 1024 * 1024);
        const double before = residentMiB();
        for (qint64 at = 0; at < 3600 * 1000; at += fastestIntervalMs) {
            screen.stepSweep();
            recent.add(screen.image(), at);
        }
        const double grown = residentMiB() - before;
#ifdef __GLIBC__
        // What the allocator keeps of freed blocks counts as the process's too; this shows how much.
        malloc_trim(0);
#endif
        std::printf("last 30 s buffer after an hour at %d ms: %d frames, %lld bytes of changes, process grew "
                    "%.1f MiB (%.1f MiB once the allocator gives back what is free)\n",
                    fastestIntervalMs, recent.frameCount(), static_cast<long long>(recent.bytes()), grown,
                    residentMiB() - before);
    }
    std::printf("record goal under 5 %% of a core: %s\n", worstCpu < 5 ? "met" : "NOT met");
    return worstCpu;
}

const bool g_recordRegistered = registerBenchSection("record", runRecordSection);

} // namespace
#endif
