// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench.h"

#ifdef PANELSNAP_BENCH_STANDIN
#include "app/serve/screenupdate.h"
#include "app/serve/shareserver.h"
#include "capture/capturesession.h"
#include "fake_instrument.h"
#include "standinfamily.h"

#include <QGuiApplication>
#include <QMutex>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Length of the measured span only. Each of the three runs also spends up to 10 s settling before
// it.
constexpr int SecondsPerRun = 6;
constexpr double GoalMedianMs = 30;
// In percent of one core, compared with the 20-viewer run after the run without viewers has been
// taken off.
constexpr double GoalCorePercent = 25;

// Counts the calling thread alone, so what the viewers spend on their own thread stays out of the
// figure. Only the difference of two calls on the same thread means anything.
double threadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Used for pushes as well as for arrivals. Both are stamped from the same steady clock, so times
// taken on the two threads can be subtracted.
struct Arrival {
    Clock::time_point at;
    QRect region;
};

// The viewers, on a thread of their own: each draws what it gets into a picture as the page
// does, and notes when each region arrived.
class Viewers : public QObject {
public:
    Viewers(QUrl url, QString origin, int count)
        : m_url(std::move(url)), m_origin(std::move(origin)), m_count(count) {}
    // Must run on the viewers' thread: the sockets become children of this object and belong to
    // the thread that creates them.
    void open() {
        for (int i = 0; i < m_count; ++i) {
            auto* socket = new QWebSocket(m_origin, QWebSocketProtocol::VersionLatest, this);
            // Only the first viewer records, so the latencies and bytes are those of one
            // connection, whatever the number of viewers.
            const bool first = i == 0;
            auto screen = std::make_shared<QImage>();
            connect(socket, &QWebSocket::textMessageReceived, this, [screen](const QString& text) {
                if (text.contains(QLatin1String("\"screen\""))) {
                    // Takes what follows the key and cuts it at the next comma or brace:
                    // "width":480,"height":320} gives 480 here and 320 below. A missing key gives
                    // 0.
                    const int w = text.section(QLatin1String("\"width\":"), 1)
                                      .section(u',', 0, 0)
                                      .section(u'}', 0, 0)
                                      .toInt();
                    const int h = text.section(QLatin1String("\"height\":"), 1)
                                      .section(u',', 0, 0)
                                      .section(u'}', 0, 0)
                                      .toInt();
                    *screen = QImage(w, h, QImage::Format_RGB32);
                }
            });
            connect(socket, &QWebSocket::binaryMessageReceived, this,
                    [this, screen, first](const QByteArray& m) {
                        const Clock::time_point now = Clock::now();
                        ScreenUpdate::applyRegion(*screen, m);
                        if (!first || m.size() < ScreenUpdate::HeaderSize)
                            return;
                        // Low byte first: 0x40 then 0x01 is 320. The casts keep bytes above 0x7F
                        // from turning negative. The four words start at offset 1, after one
                        // leading byte.
                        auto word = [&m](int at) { return uchar(m[at]) | (uchar(m[at + 1]) << 8); };
                        QMutexLocker lock(&mutex);
                        arrivals.push_back({now, QRect(word(1), word(3), word(5), word(7))});
                        bytes += m.size();
                    });
            socket->open(m_url);
        }
    }
    // Guards `arrivals` and `bytes`, which the sockets fill on the viewers' thread while runWith
    // clears and reads them from its own.
    QMutex mutex;
    std::vector<Arrival> arrivals;
    // Whole messages, header included, for exactly the entries in `arrivals`.
    qint64 bytes = 0;

private:
    QUrl m_url;
    QString m_origin;
    int m_count;
};

struct Figures {
    double medianMs = 0, p95Ms = 0, bytesPerUpdate = 0, corePercent = 0, pushedBytesPerUpdate = 0;
    int updates = 0;
};

// Serves events for `ms`, sleeping while there are none, so the thread's CPU time is what the
// work took rather than a polling loop's.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Figures runWith(int viewerCount) {
    FakeInstrument::Options options;
    options.family = StandInFamily::NanoVnaH4;
    options.liveIntervalMs = 40;
    FakeInstrument vna(options);
    vna.Start();
    CaptureSession session;
    ShareServer server(session);
    ShareServer::Options share;
    share.port = 0;
    // Without viewers the bench turns live on itself: the cost of the stand-in and of reading
    // the pushes, to take away from the runs with viewers.
    share.drivesLive = viewerCount > 0;
    server.start(share);
    SerialSettings serial;
    serial.device = vna.DevicePath();
    session.open(serial);
    // The session is still draining the port after open(), so this request is only noted and goes
    // out once the line has fallen quiet.
    if (viewerCount == 0)
        session.startLive();

    std::vector<Arrival> pushes;
    qint64 pushedBytes = 0;
    // Runs on this thread, where the session lives, so `pushes` and `pushedBytes` need no lock.
    QObject::connect(&session.live(), &LiveMirror::updated, &server, [&](const QRect& r) {
        pushes.push_back({Clock::now(), r});
        // Reckoned from the region, not counted on the wire: 100 x 20 pixels make 14 + 4000 + 6 =
        // 4020 bytes.
        pushedBytes += 14 + 2 * qint64(r.width()) * r.height() + 6; // a bulk push as the firmware sends it
    });

    QThread thread;
    // No parent, because Qt refuses to move an object that has one to another thread.
    auto* viewers =
        new Viewers(QUrl(server.url()
                             .replace(QLatin1String("http://"), QLatin1String("ws://"))
                             .replace(QLatin1String("/?token="), QLatin1String("/socket?token="))),
                    QStringLiteral("http://127.0.0.1:%1").arg(server.port()), viewerCount);
    viewers->moveToThread(&thread);
    // Deletes the viewers, and with them their sockets, on their own thread as it ends.
    QObject::connect(&thread, &QThread::finished, viewers, &QObject::deleteLater);
    thread.start();
    // Queued to the viewers' thread, since `viewers` has already moved there. A direct call would
    // create the sockets on this one.
    QMetaObject::invokeMethod(viewers, [viewers] { viewers->open(); });

    // Until every viewer is there and live has settled.
    const auto settle = Clock::now() + std::chrono::seconds(10);
    // Without viewers only the 20 pushes count. When the 10 s are over the run goes on with
    // whatever is there.
    while (Clock::now() < settle && (server.viewerCount() < viewerCount || pushes.size() < 20))
        runEventsFor(10);
    // Pushes and arrivals from the settling time are dropped together, so that the figures cover
    // the measured span.
    pushes.clear();
    pushedBytes = 0;
    {
        QMutexLocker lock(&viewers->mutex);
        viewers->arrivals.clear();
        viewers->bytes = 0;
    }
    const double cpuStart = threadCpuSeconds();
    const auto start = Clock::now();
    runEventsFor(SecondsPerRun * 1000);
    const double cpu = threadCpuSeconds() - cpuStart;
    // Measured, not taken as 6 s, because the event loop may return late.
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // The CPU time is already taken, so this pause costs the figure nothing. It gives the last
    // pushes time to reach the viewer.
    vna.SetLivePaused(true);
    runEventsFor(300);

    Figures f;
    std::vector<double> latencies;
    {
        QMutexLocker lock(&viewers->mutex);
        // Both lists are in time order, so this index only moves forward.
        size_t from = 0;
        for (const Arrival& push : pushes) {
            while (from < viewers->arrivals.size() && viewers->arrivals[from].at < push.at)
                ++from;
            // The first later arrival that overlaps the push counts as its answer. With pushes at
            // 0 and 40 ms and overlapping arrivals at 5 and 46 ms, the latencies are 5 and 6 ms.
            // One arrival may answer several pushes, and a push without any adds no latency.
            for (size_t i = from; i < viewers->arrivals.size(); ++i)
                if (viewers->arrivals[i].region.intersects(push.region)) {
                    latencies.push_back(
                        std::chrono::duration<double, std::milli>(viewers->arrivals[i].at - push.at).count());
                    break;
                }
        }
        f.updates = int(viewers->arrivals.size());
        f.bytesPerUpdate = viewers->arrivals.empty() ? 0 : double(viewers->bytes) / viewers->arrivals.size();
    }
    f.pushedBytesPerUpdate = pushes.empty() ? 0 : double(pushedBytes) / pushes.size();
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        // With 150 latencies the median is entry 75 and the 95th percentile entry 142, counted
        // from 0. An even count takes the upper of the two middle values.
        f.medianMs = latencies[latencies.size() / 2];
        f.p95Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 95 / 100)];
    }
    // 1.5 s of CPU time in 6 s is 25 %.
    f.corePercent = 100 * cpu / wall;
    // `viewers` is deleted as the thread finishes and must not be used after this.
    thread.quit();
    thread.wait();
    server.stop();
    session.close();
    return f;
}

std::optional<double> runServeSection() {
    // The stand-in draws its screen's labels with a font, so a GUI application, off screen.
    static int argc = 1;
    // Static, because QGuiApplication keeps referring to argc and argv as long as it lives.
    static char name[] = "panelsnap-bench";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        // Must come before the application is constructed, which loads the platform plugin. A
        // platform set by the user is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    std::printf(
        "serve: the stand-in's live screen (NanoVNA-H 4, a step every 40 ms) to WebSocket viewers on "
        "loopback, %d s per run;\nlatency from the push read off the serial port to a viewer having drawn it "
        "as the page does\n",
        SecondsPerRun);
    // The baseline: its CPU share is subtracted from both runs with viewers.
    const Figures none = runWith(0);
    const Figures one = runWith(1);
    const Figures twenty = runWith(20);
    std::printf("serve  0 viewers: stand-in and serial reading alone, %.1f %% of a core\n", none.corePercent);
    for (const auto& [n, f] : {std::pair{1, one}, std::pair{20, twenty}})
        std::printf(
            "serve %2d viewer%s: latency median %.2f ms, p95 %.2f ms; %d updates, %.0f bytes per update sent "
            "(%.0f pushed by the instrument); serving %.1f %% of a core (thread %.1f %%)\n",
            n, n == 1 ? " " : "s", f.medianMs, f.p95Ms, f.updates, f.bytesPerUpdate, f.pushedBytesPerUpdate,
            f.corePercent - none.corePercent, f.corePercent);
    // 12 % with 20 viewers and 4 % without leave 8 %, or 0.4 % per viewer.
    const double serving20 = twenty.corePercent - none.corePercent;
    std::printf("serve cpu per viewer: %.2f %% of a core\n", serving20 / 20);
    std::printf("serve goal median under %.0f ms: %s; 20 viewers under %.0f %% of a core: %s\n", GoalMedianMs,
                std::max(one.medianMs, twenty.medianMs) < GoalMedianMs ? "met" : "NOT met", GoalCorePercent,
                serving20 < GoalCorePercent ? "met" : "NOT met");
    return twenty.medianMs;
}

// Initialising this constant registers the section; nothing else in here calls runServeSection.
const bool g_serveRegistered = registerBenchSection("serve", runServeSection);

} // namespace
#endif
