// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench.h"

// Only where the stand-in is built (it needs a pseudo-terminal).
#ifdef PANELSNAP_BENCH_STANDIN

#include "capture/capturesession.h"
#include "fake_instrument.h"
#include "standinfamily.h"

#include <QGuiApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QImage>
#include <cstdio>
#include <memory>

namespace {

// A real instrument reads its display back row by row before sending it, raw or compressed.
constexpr double rowReadbackMs = 0.8;
constexpr double usbFullSpeed = 900000;  // bytes per second
constexpr double uart115200 = 11520;     // 115,200 baud, ten bits a byte
constexpr int captureTimeoutMs = 120000; // a raw screen at 115,200 baud takes about 27 s
constexpr int identifyTimeoutMs = 10000;

struct CaptureRun {
    bool ok = false;
    qint64 bytes = 0;
    double seconds = 0;
    QImage picture;
    QString text; // the summary, or what went wrong
};

// Waits in the event loop, as the window does, until `done` holds or the deadline passes.
template <typename Done> bool spinUntil(Done done, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

// One screen of a NanoVNA-H 4 on NanoVNA-D 1.2.46, through a real session on a pseudo-terminal.
// The port is opened and the instrument identified before the clock starts.
CaptureRun captureOnce(double byteRate, bool compressed) {
    CaptureRun run;
    FakeInstrument::Options options;
    options.family = StandInFamily::NanoVnaH4;
    options.firmwareVersion = QStringLiteral("1.2.46");
    options.byteRate = byteRate;
    options.rowReadbackMs = rowReadbackMs;
    FakeInstrument vna(options);
    CaptureSession session;
    try {
        vna.Start();
        session.setModel(*standInFamilyInfo(StandInFamily::NanoVnaH4).model);
        SerialSettings settings;
        settings.device = vna.DevicePath();
        session.open(settings);
    } catch (const std::exception& e) {
        run.text = QString::fromUtf8(e.what());
        return run;
    }
    if (!spinUntil([&] { return !session.isIdentifying(); }, identifyTimeoutMs)) {
        run.text = QStringLiteral("the instrument was not identified");
        return run;
    }
    session.setCompressionAllowed(compressed);

    bool finished = false;
    QObject::connect(&session, &CaptureSession::progress, [&](qint64 bytes, int) { run.bytes = bytes; });
    QObject::connect(&session, &CaptureSession::frameReady,
                     [&](const QImage& picture, const QString& summary) {
                         run.ok = true;
                         run.picture = picture;
                         run.text = summary;
                         finished = true;
                     });
    QObject::connect(&session, &CaptureSession::problem, [&](const CaptureFailure& failure) {
        run.text = captureFailureFacts(failure);
        finished = true;
    });
    QElapsedTimer clock;
    clock.start();
    session.requestCapture();
    if (!spinUntil([&] { return finished; }, captureTimeoutMs))
        run.text = QStringLiteral("no answer within %1 s").arg(captureTimeoutMs / 1000);
    run.seconds = clock.nsecsElapsed() / 1e9;
    if (run.ok && run.picture != vna.Screen()) {
        run.ok = false;
        run.text = QStringLiteral("the picture differs from the instrument's screen");
    }
    session.close();
    return run;
}

std::optional<double> runCaptureSection() {
    // The session needs an event loop and the stand-in draws its screen's text with fonts; the
    // other sections need neither, so the application lives here.
    static int argc = 1;
    static char name[] = "panelsnap-bench";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }

    std::printf("capture one NanoVNA-H 4 screen (NanoVNA-D 1.2.46, stand-in on a pseudo-terminal),\n"
                "%.1f ms read-back per row, one run each\n",
                rowReadbackMs);
    std::printf("%-12s %-11s %10s %9s\n", "link", "reply", "bytes", "seconds");
    double secondsAt115200[2] = {0, 0};
    double secondsAtUsb[2] = {0, 0};
    for (const double rate : {usbFullSpeed, uart115200}) {
        for (const bool compressed : {false, true}) {
            const CaptureRun run = captureOnce(rate, compressed);
            if (!run.ok) {
                std::printf("%.0f B/s %s capture failed: %s\n", rate, compressed ? "compressed" : "raw",
                            qPrintable(run.text));
                return std::nullopt;
            }
            std::printf("%-12s %-11s %10lld %9.2f\n",
                        qPrintable(QStringLiteral("%1 B/s").arg(rate, 0, 'f', 0)),
                        compressed ? "compressed" : "raw", qlonglong(run.bytes), run.seconds);
            (rate == uart115200 ? secondsAt115200 : secondsAtUsb)[compressed ? 1 : 0] = run.seconds;
        }
    }
    if (secondsAtUsb[1] > secondsAtUsb[0])
        std::printf("at %.0f B/s the compressed capture was slower than the raw one\n", usbFullSpeed);
    const double speedUp = secondsAt115200[0] / secondsAt115200[1];
    std::printf("compressed capture speed-up at 115200 baud: %.2f\n", speedUp);
    return speedUp;
}

const bool g_registered = registerBenchSection("capture", runCaptureSection);

} // namespace

#endif
