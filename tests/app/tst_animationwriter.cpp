// SPDX-License-Identifier: GPL-3.0-or-later
// The GIF and WebP writers, read back by Qt's GIF reader and libwebp's demuxer.
#include "app/animationwriter.h"
#include "app/webpanimationwriter.h"
#include "decode/types.h"
#include "support/animationreader.h"
#include "support/readonlydir.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <unistd.h>

// Records small synthetic screens through the animation writers, reads the files back and compares
// pictures and durations with what a viewer should see. The main test runs one table of recordings
// for both formats; the others cover what must hold when a recording is empty, abandoned, too
// large or cannot be written. A writer takes frames with their start times, and finish() supplies
// the end of the last one and puts the file under its final name. Until then an earlier file of
// that name has to stay as it was. The declaration lets the format be a column of test data.
Q_DECLARE_METATYPE(AnimationFormat)

namespace {

// A frame going in has a start time, while a ShownFrame read back has a duration. A frame lasts
// until the next one starts, and the last until the end time given to finish().
struct TimedFrame {
    QImage image;
    qint64 atMs = 0;
};

// A screen as the instruments draw one: a few flat colours, a grid and a trace.
QImage instrumentScreen() {
    QImage image(160, 96, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 0));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (x % 16 == 0 || y % 16 == 0)
                image.setPixel(x, y, qRgb(0x40, 0x40, 0x40));
            // The trace runs between y = 37 and y = 59: x = 0 gives 48 + 0 - 11 = 37, and x = 5
            // gives 48 + 12 - 11 = 49. It is set after the grid and so covers it where they cross.
            if (y == 48 + (x * 7) % 23 - 11)
                image.setPixel(x, y, qRgb(0xff, 0xe0, 0x00));
        }
    return image;
}

// 256 colours cover most of the screen; hundreds of others, one pixel each, sit next to them.
QImage manyColours() {
    QImage image(160, 96, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The picture is 16 by 16 blocks of 10 x 6 pixels, numbered 0 to 255. The pixel at x =
            // 57, y = 13 is in block 2 * 16 + 5 = 37. Red equals the number, so no two blocks
            // share a colour.
            const int base = (y / 6) * 16 + x / 10;
            QRgb colour = qRgb(base, 255 - base, (base * 37) & 0xff);
            // About one pixel in 29 differs from its block by a single step of blue. Together with
            // the 256 block colours this is more than one GIF palette holds, yet the nearest
            // palette colour can be only one step away.
            if ((x * 7 + y * 13) % 29 == 0)
                colour = qRgb(base, 255 - base, ((base * 37) & 0xff) ^ 1);
            image.setPixel(x, y, colour);
        }
    return image;
}

QImage filled(QRgb colour) {
    QImage image(160, 96, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The image comes in by value and setPixel() detaches it, so the caller's picture stays unchanged
// and can serve for several frames.
QImage withPixel(QImage image, QPoint at, QRgb colour) {
    image.setPixel(at, colour);
    return image;
}

QImage withBox(QImage image, const QRect& box, QRgb colour) {
    // QRect's bottom() and right() are inside the box, hence <=. A box {10, 10, 30, 20} covers x
    // 10 to 39 and y 10 to 29.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            image.setPixel(x, y, colour);
    return image;
}

// A viewer cannot tell consecutive frames of one picture from one frame: they count as one.
QList<ShownFrame> merged(const QList<ShownFrame>& frames) {
    QList<ShownFrame> out;
    for (const ShownFrame& f : frames) {
        // Three white frames of 100 ms become one of 300 ms. This makes the comparison independent
        // of how a writer splits or joins still pictures.
        if (!out.isEmpty() && out.last().image == f.image)
            out.last().durationMs += f.durationMs;
        else
            out.append(f);
    }
    return out;
}

// The largest difference in red, green or blue at any pixel; alpha is left out. Both images must
// have the same size.
int worstChannelError(const QImage& a, const QImage& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

QString formatName(AnimationFormat format) {
    return animationSuffix(format);
}

} // namespace

// Stands outside the unnamed namespace because the macro specialises a Qt template and has to be
// used at global scope.
Q_DECLARE_METATYPE(QList<TimedFrame>)
Q_DECLARE_METATYPE(QList<ShownFrame>)

class TestAnimationWriter : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Adds the same recordings for either format. Each row gives frames with start times, the end
    // time, and the pictures with durations expected after merging.
    void addScreens(AnimationFormat format) {
        const QString f = formatName(format);
        const QImage screen = instrumentScreen();
        const QImage black = filled(qRgb(0, 0, 0)), white = filled(qRgb(255, 255, 255));
        const QRgb marker = qRgb(0xff, 0, 0);
        const auto row = [&](const char* name, QList<TimedFrame> in, qint64 end, QList<ShownFrame> out,
                             bool approximate = false) {
            // The format goes in front of the name so that the GIF and WebP rows can be told
            // apart.
            QTest::newRow(qPrintable(f + u' ' + QLatin1String(name))) << format << in << end << out << approximate;
        };
        row("flat, a run of identical frames is one", {{white, 0}, {white, 100}, {white, 200}, {black, 300}}, 500,
            {{white, 300}, {black, 200}});
        // The second marker is in the last column and row of the 160 x 96 picture, so a changed
        // area that is one pixel short shows up. Going back to the plain screen checks that the
        // old marker is removed.
        row("one pixel changing", {{screen, 0}, {withPixel(screen, {5, 7}, marker), 100}, {screen, 200},
                                   {withPixel(screen, {159, 95}, marker), 300}},
            450, {{screen, 100}, {withPixel(screen, {5, 7}, marker), 100}, {screen, 100},
                  {withPixel(screen, {159, 95}, marker), 150}});
        row("a box moving over the screen",
            {{screen, 0}, {withBox(screen, {10, 10, 30, 20}, marker), 120},
             {withBox(screen, {60, 50, 30, 20}, marker), 250}},
            370, {{screen, 120}, {withBox(screen, {10, 10, 30, 20}, marker), 130},
                  {withBox(screen, {60, 50, 30, 20}, marker), 120}});
        // The screen at 100 would last 5 ms, less than a GIF's hundredth of a second. It is
        // dropped and white takes over its start, so white lasts 300 - 100 = 200 ms.
        row("frames closer than the shortest delay: the later stays", {{black, 0}, {screen, 100}, {white, 105}},
            300, {{black, 100}, {white, 200}});
        // A GIF delay is 16 bits of hundredths, at most 655350 ms. The 700000 ms here need more
        // than one frame of the same picture, which merged() joins again.
        row("a still screen for longer than a GIF delay holds", {{screen, 0}, {white, 700000}}, 700100,
            {{screen, 700000}, {white, 100}});
        const QImage colours = manyColours();
        row("many colours", {{colours, 0}, {withBox(colours, {40, 30, 50, 20}, marker), 150}}, 400,
            {{colours, 150}, {withBox(colours, {40, 30, 50, 20}, marker), 250}},
            format == AnimationFormat::Gif);
    }

private slots:
    void roundTrip_data() {
        QTest::addColumn<AnimationFormat>("format");
        QTest::addColumn<QList<TimedFrame>>("input");
        QTest::addColumn<qint64>("endMs");
        QTest::addColumn<QList<ShownFrame>>("expected");
        QTest::addColumn<bool>("approximate");
        addScreens(AnimationFormat::Gif);
        addScreens(AnimationFormat::Webp);
    }
    void roundTrip() {
        QFETCH(AnimationFormat, format);
        QFETCH(QList<TimedFrame>, input);
        QFETCH(qint64, endMs);
        QFETCH(QList<ShownFrame>, expected);
        QFETCH(bool, approximate);
        const QString path = m_dir.filePath(QStringLiteral("rec.") + animationSuffix(format));
        // All rows share one folder and one name for each format, so the file of the row before
        // would break the check that nothing exists yet.
        QFile::remove(path);
        {
            const auto writer = createAnimationWriter(format, path);
            for (const TimedFrame& frame : input)
                writer->addFrame(frame.image, frame.atMs);
            QVERIFY(!QFile::exists(path)); // nothing under the final name before the end
            writer->finish(endMs);
            QCOMPARE(writer->approximated(), approximate);
        }
        const QList<ShownFrame> shown = merged(ReadAnimation(path));
        QCOMPARE(shown.size(), expected.size());
        int total = 0;
        for (int i = 0; i < shown.size(); ++i) {
            const QImage want = expected[i].image.convertToFormat(QImage::Format_RGB32);
            // Approximated colours may be off by 2 in a channel; all other rows have to match
            // exactly.
            if (approximate)
                QVERIFY2(worstChannelError(shown[i].image, want) <= 2, qPrintable(QString::number(i)));
            else
                QVERIFY2(shown[i].image == want, qPrintable(QStringLiteral("frame %1 differs").arg(i)));
            // GIF counts in hundredths of a second.
            QVERIFY2(std::abs(shown[i].durationMs - expected[i].durationMs) <= 10,
                     qPrintable(QStringLiteral("frame %1 lasts %2 ms").arg(i).arg(shown[i].durationMs)));
            total += shown[i].durationMs;
        }
        // The sum gets the same 10 ms as a single frame, so rounding errors must not add up over
        // the recording.
        QVERIFY2(std::abs(total - endMs) <= 10, qPrintable(QString::number(total)));
    }

    // Upper case is accepted, and a name without a dot has no extension even if it reads "gif".
    void formatByExtension() {
        QCOMPARE(animationFormatForFileName(QStringLiteral("a/b.GIF")), AnimationFormat::Gif);
        QCOMPARE(animationFormatForFileName(QStringLiteral("x.webp")), AnimationFormat::Webp);
        QVERIFY(!animationFormatForFileName(QStringLiteral("x.png")));
        QVERIFY(!animationFormatForFileName(QStringLiteral("gif")));
    }

    void nothingRecordedWritesNothing_data() {
        QTest::addColumn<AnimationFormat>("format");
        QTest::newRow("gif") << AnimationFormat::Gif;
        QTest::newRow("webp") << AnimationFormat::Webp;
    }
    void nothingRecordedWritesNothing() {
        QFETCH(AnimationFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.") + animationSuffix(format));
        const auto writer = createAnimationWriter(format, path);
        // Finishing without frames throws, and the folder has to be empty while the writer still
        // exists, so its working file must be gone by then.
        QVERIFY_THROWS_EXCEPTION(PanelError, writer->finish(1000));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void unwritableFolderIsReportedAtOnce_data() { nothingRecordedWritesNothing_data(); }
    // The error has to come from creating the writer, before any frame is recorded, and to name
    // the file the user chose.
    void unwritableFolderIsReportedAtOnce() {
        QFETCH(AnimationFormat, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.") + animationSuffix(format));
        ReadOnlyDir readOnly(dir.path());
        QString message;
        try {
            createAnimationWriter(format, path);
        } catch (const PanelError& e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    void abandonedRecordingKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("rec.gif"));
        QVERIFY(WriteWholeFile(path, "an earlier recording"));
        {
            // Leaving this block destroys the writer without finish(), which is how a recording is
            // abandoned.
            const auto writer = createAnimationWriter(AnimationFormat::Gif, path);
            for (int i = 0; i < 5; ++i)
                writer->addFrame(withPixel(instrumentScreen(), {i, i}, qRgb(255, 0, 0)), i * 100);
        }
        QCOMPARE(ReadWholeFile(path), QByteArray("an earlier recording"));
        // Hidden files are listed too, so a leftover working file would be noticed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rec.gif")});
    }

    void webpSaysFullAtItsBudget() {
        QTemporaryDir dir;
        WebpAnimationWriter writer(dir.filePath(QStringLiteral("rec.webp")));
        writer.setMemoryBudget(20000);
        const QImage colours = manyColours();
        int frames = 0;
        // The colour changes with each frame, so merged() joins none of them. The limit of 1000
        // ends the loop if the writer never reports full.
        for (; !writer.full() && frames < 1000; ++frames)
            writer.addFrame(withBox(colours, {frames % 100, 0, 40, 40}, qRgb(frames, 0, 0)), frames * 100);
        QVERIFY(writer.full());
        QVERIFY2(frames > 2 && frames < 1000, qPrintable(QString::number(frames)));
        writer.finish(frames * 100);
        // The frame that fills the budget is counted as well: each frame added has to be in the
        // file.
        QCOMPARE(merged(ReadAnimation(writer.path())).size(), frames);
    }

    // A 64 KiB tmpfs fills up under a recording; mounting it needs root (as in CI).
    void fullDiskIsReported_data() { nothingRecordedWritesNothing_data(); }
    void fullDiskIsReported() {
        QFETCH(AnimationFormat, format);
        if (::geteuid() != 0)
            QSKIP("the full-disk test mounts a tmpfs, which needs root");
        QTemporaryDir dir;
        const QString disk = dir.filePath(QStringLiteral("disk"));
        QVERIFY(QDir().mkpath(disk));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                        QStringLiteral("-o"), QStringLiteral("size=64k"),
                                                        QStringLiteral("tmpfs"), disk}) != 0)
            QSKIP("no permission to mount a tmpfs here");
        // Declared after the temporary folder and so run before it is removed; a folder with a
        // disk still mounted in it could not be deleted.
        const auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
        const QString path = disk + QStringLiteral("/rec.") + animationSuffix(format);
        QVERIFY(WriteWholeFile(path, "an earlier recording"));
        QString message;
        try {
            const auto writer = createAnimationWriter(format, path);
            // Noise does not compress: a few frames exceed the disk.
            QImage noise(200, 200, QImage::Format_RGB32);
            quint32 state = 1;
            for (int i = 0; i < 8; ++i) {
                for (int y = 0; y < noise.height(); ++y)
                    for (int x = 0; x < noise.width(); ++x)
                        noise.setPixel(x, y, (state = state * 1664525u + 1013904223u) >> 8);
                writer->addFrame(noise, i * 100);
            }
            // Either addFrame() or finish() may be the first to meet the full disk, so both are
            // inside the try block.
            writer->finish(800);
        } catch (const PanelError& e) {
            message = QString::fromUtf8(e.what());
        }
        // The message has to give the system's own reason, not just say that writing failed.
        QVERIFY2(message.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(message));
        QCOMPARE(ReadWholeFile(path), QByteArray("an earlier recording"));
        QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rec.") +
                                                                               animationSuffix(format)});
    }
};

// Images need no window system, so the test runs without a display.
QTEST_GUILESS_MAIN(TestAnimationWriter)
#include "tst_animationwriter.moc"
