// SPDX-License-Identifier: GPL-3.0-or-later
// The rolling buffer of the live screen's last seconds.
#include "app/recentframes.h"

#include <QTest>

namespace {

// The screen at step `n`: a cursor column walking across a flat background.
QImage screenAt(int n) {
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 40));
    // The column spans 60 rows and its place repeats after 120 steps, so steps 0 and 120 give
    // equal screens while neighbouring steps differ.
    for (int y = 10; y < 70; ++y)
        image.setPixel(n % 120, y, qRgb(255, 255, 0));
    return image;
}

// What one replay handed out: the frames, the time of each counted from the start of the window,
// and the window's length in ms.
struct Replayed {
    QList<QImage> frames;
    QList<qint64> times;
    qint64 length = 0;
};

Replayed replay(const RecentFrames& recent, qint64 nowMs) {
    Replayed r;
    r.length = recent.replay(nowMs, [&](const QImage& frame, qint64 at) {
        // copy() takes the pixels themselves, so the kept frame does not depend on memory the
        // buffer may use again for the next one.
        r.frames << frame.copy();
        r.times << at;
    });
    return r;
}

} // namespace

// The tests feed screens with made-up times, so nothing waits on a real clock. RecentFrames takes
// a length in ms and a limit in bytes, and each test makes one of the two, or neither, the bound
// that matters.
class TestRecentFrames : public QObject {
    Q_OBJECT

private slots:
    void keepsTheLastSeconds_data() {
        QTest::addColumn<int>("steps");  // one a 100 ms
        QTest::addColumn<int>("firstStep"); // the screen the saved window starts with
        QTest::newRow("shorter than the length: everything") << 120 << 0;
        QTest::newRow("a minute of Live: the last 30 s") << 600 << 300;
    }
    void keepsTheLastSeconds() {
        QFETCH(int, steps);
        QFETCH(int, firstStep);
        // A raw screen takes 120 * 80 * 4 = 38400 bytes, so even 600 of them unpacked stay below
        // 64 MiB and time alone decides what is dropped.
        RecentFrames recent(30000, 64 * 1024 * 1024);
        for (int n = 0; n < steps; ++n)
            recent.add(screenAt(n), n * 100);
        const qint64 now = steps * 100;
        const Replayed r = replay(recent, now);
        // With 600 steps now is 60000 and the window starts at 30000, the time of step 300: 300
        // frames over 30000 ms. With 120 steps it is 12000 ms and nothing is dropped.
        QCOMPARE(r.length, now - firstStep * 100);
        QCOMPARE(r.frames.size(), steps - firstStep);
        for (int i = 0; i < r.frames.size(); ++i) {
            QVERIFY2(r.frames[i] == screenAt(firstStep + i), qPrintable(QString::number(i)));
            QCOMPARE(r.times[i], qint64(i) * 100);
        }
    }

    void windowStartsInsideAFrame() {
        RecentFrames recent(1000, 1 << 20);
        recent.add(screenAt(0), 0);
        recent.add(screenAt(1), 500); // still showing when the window [1200, 2200) begins
        recent.add(screenAt(2), 1700);
        const Replayed r = replay(recent, 2200);
        QCOMPARE(r.length, 1000);
        QCOMPARE(r.frames.size(), 2);
        QVERIFY(r.frames[0] == screenAt(1));
        // The older frame is moved up to the window's start, 0, and the change at 1700 comes 1700
        // - 1200 = 500 ms later.
        QCOMPARE(r.times, (QList<qint64>{0, 500}));
    }

    void identicalFramesAreOne() {
        RecentFrames recent(30000, 1 << 20);
        // The integer division shows each of five screens ten times running.
        for (int n = 0; n < 50; ++n)
            recent.add(screenAt(n / 10), n * 100);
        QCOMPARE(recent.frameCount(), 5);
    }

    void bytesStayWithinTheLimit() {
        const qint64 limit = 200 * 1024;
        // An hour's length never comes into play in these ten seconds. A raw picture takes 160000
        // bytes, so two do not fit into the 204800 allowed.
        RecentFrames recent(3600 * 1000, limit);
        // Noise does not pack: each change takes its whole size.
        QImage noise(200, 200, QImage::Format_RGB32);
        quint32 state = 1;
        for (int n = 0; n < 100; ++n) {
            for (int y = 0; y < noise.height(); ++y)
                for (int x = 0; x < noise.width(); ++x)
                    noise.setPixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
            recent.add(noise, n * 100);
            QVERIFY(recent.bytes() <= limit);
        }
        // The newest screen is always there, whole.
        const Replayed r = replay(recent, 10000);
        QVERIFY(r.frames.last() == noise);
        // Of 100 pictures fewer than ten remain, so old ones really were dropped to keep the
        // limit.
        QVERIFY(r.frames.size() < 10);
    }

    // What is counted is what stays allocated: flat screens pack small and must stay small.
    void flatChangesTakeLittleMemory() {
        RecentFrames recent(3600 * 1000, 64 << 20);
        QImage screen(480, 320, QImage::Format_RGB32);
        const qint64 rawBytes = screen.sizeInBytes();
        const int changes = 50;
        for (int n = 0; n <= changes; ++n) {
            screen.fill(n % 2 ? Qt::black : Qt::darkBlue);
            recent.add(screen, n * 100);
        }
        // The loop runs from 0 to 50 inclusive: the first screen and 50 changes make 51 frames.
        QCOMPARE(recent.frameCount(), changes + 1);
        // A raw screen takes 480 * 320 * 4 = 614400 bytes, so the 50 changes must stay below
        // 3072000, a tenth of their raw size.
        QVERIFY2(recent.bytes() < changes * rawBytes / 10, qPrintable(QString::number(recent.bytes())));
    }

    void anotherSizeStartsAfresh() {
        RecentFrames recent(30000, 1 << 20);
        recent.add(screenAt(0), 0);
        recent.add(screenAt(1), 100);
        // Its size is what matters here: the two larger screens before it have to go.
        recent.add(QImage(60, 40, QImage::Format_RGB32), 200);
        QCOMPARE(recent.frameCount(), 1);
    }
};

// QImage works without a GUI application, so this test needs no display.
QTEST_GUILESS_MAIN(TestRecentFrames)
#include "tst_recentframes.moc"
