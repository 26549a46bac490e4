// SPDX-License-Identifier: GPL-3.0-or-later
// `panelsnap record` and `panelsnap capture --every` as a script meets them: the real
// executable against the stand-in, which answers from this test's event loop meanwhile.
#include "app/commandline.h"
#include "decode/types.h"
#include "fake_instrument.h"
#include "support/animationreader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <csignal>

// Runs the command as a child process against an instrument living in the test, then checks the
// exit code, both output streams and the files written. Since the instrument answers from this
// process's event loop, waiting must keep that loop turning. While the command runs, a timer notes
// how the instrument's screen changes and a connection notes the lines it receives. The recording
// tests then hold the animation's frames against the noted screens, and the lines show whether the
// live mode was switched off again. The declaration here lets the instrument family serve as a
// column of test data.
Q_DECLARE_METATYPE(StandInFamily)

namespace {

constexpr int runTimeoutMs = 30000;

// The outcome of one run. The exit code stays -1 until finish() has seen a normal end.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

} // namespace

class TestRecordCommand : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeInstrument> m_vna;
    QStringList m_heard;
    // Starts with the screen before the command runs and grows on a change, so neighbours differ.
    // The frame checks rely on this order.
    QList<QImage> m_shown; // every screen the stand-in showed, in order
    QTimer m_watch;

    void startInstrument(StandInFamily family) {
        FakeInstrument::Options options;
        options.family = family;
        options.liveIntervalMs = 80;
        m_vna = std::make_unique<FakeInstrument>(options);
        m_vna->Start();
        connect(m_vna.get(), &FakeInstrument::LineReceived, this, [this](const QString& l) { m_heard << l; });
        // Set before the watch starts, since its handler compares with last(). The fixed format
        // matters because images of different formats do not compare equal.
        m_shown = {m_vna->Screen().convertToFormat(QImage::Format_RGB32)};
        // The stand-in changes its screen in its own timer events; this looks between them.
        m_watch.setInterval(1);
        connect(&m_watch, &QTimer::timeout, this, [this] {
            const QImage now = m_vna->Screen().convertToFormat(QImage::Format_RGB32);
            if (now != m_shown.last())
                m_shown << now;
        });
        m_watch.start();
    }

    void start(QProcess& process, const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without these variables the command cannot reach a display, so it has to manage without
        // one.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        process.setProcessEnvironment(env);
        // Relative output names in the arguments thus end up in the test's temporary folder.
        process.setWorkingDirectory(m_dir->path());
        process.start(QStringLiteral(PANELSNAP_EXECUTABLE), arguments);
        QVERIFY2(process.waitForStarted(), qPrintable(process.errorString()));
    }

    void finish(QProcess& process, Run& result) {
        // Not waitForFinished: the stand-in needs this event loop to answer.
        QTRY_COMPARE_WITH_TIMEOUT(process.state(), QProcess::NotRunning, runTimeoutMs);
        // Checked before the exit code is read, because that code means nothing after a crash.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        result.exitCode = process.exitCode();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
    }

    // For runs that need nothing done in between. A test that has to act while the command is
    // running calls start() and finish() itself.
    void run(const QStringList& arguments, Run& result) {
        QProcess process;
        start(process, arguments);
        if (!QTest::currentTestFailed())
            finish(process, result);
    }

    // Each frame is a screen the stand-in showed, in the order it showed them. The firmware
    // draws a change cell by cell; on a busy machine a pause inside one can be taken for its end,
    // so a frame may also be a screen half way to the next, each pixel exactly one of the two.
    void expectShownScreens(const QList<ShownFrame>& frames) {
        const auto between = [](const QImage& frame, const QImage& from, const QImage& to) {
            for (int y = 0; y < frame.height(); ++y)
                for (int x = 0; x < frame.width(); ++x)
                    if (frame.pixel(x, y) != from.pixel(x, y) && frame.pixel(x, y) != to.pixel(x, y))
                        return false;
            return true;
        };
        // The place reached in m_shown. It never moves back, which is what enforces the order.
        qsizetype next = 0;
        int exact = 0;
        for (int i = 0; i < frames.size(); ++i) {
            // An exact match is looked for first, with an index of its own, so that a search
            // without success leaves next where it was.
            qsizetype at = next;
            while (at < m_shown.size() && frames[i].image != m_shown[at])
                ++at;
            if (at < m_shown.size()) {
                ++exact;
                next = at;
                continue;
            }
            // Looks for a neighbouring pair that accounts for every pixel. With screens A, B, C
            // and frames A, half B and half C, then C: next stays 0 for A, moves to 1 for the
            // mixed frame, and C is then found at 2.
            while (next + 1 < m_shown.size() && !between(frames[i].image, m_shown[next], m_shown[next + 1]))
                ++next;
            QVERIFY2(next + 1 < m_shown.size(),
                     qPrintable(QStringLiteral("frame %1 of %2 is no screen the stand-in showed, in order")
                                    .arg(i)
                                    .arg(frames.size())));
        }
        // Mixed frames are the exception: a recording without one whole screen fails, and so does
        // one without frames.
        QVERIFY(exact > 0);
    }

    // If the live mode was ever asked for, an "off" must follow the last "on". When none follows,
    // indexOf gives -1, which is not greater than the position of "on". Runs that never asked for
    // it pass.
    void expectLeftAsFound() {
        const qsizetype on = m_heard.lastIndexOf(QStringLiteral("refresh on"));
        if (on >= 0)
            QVERIFY2(m_heard.indexOf(QStringLiteral("refresh off"), on) > on, qPrintable(m_heard.join(u'|')));
    }

private slots:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_heard.clear();
    }
    void cleanup() {
        // The watch goes first, as its handler reaches through m_vna.
        m_watch.stop();
        // The timer outlives the single test. Without this, the next startInstrument() would add a
        // second handler beside the old one.
        m_watch.disconnect();
        m_vna.reset();
        m_dir.reset();
    }

    void recordsForSomeSeconds_data() {
        QTest::addColumn<StandInFamily>("family");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("animated"); // the firmware pushes its live screen
        QTest::newRow("H 4 pushes, GIF") << StandInFamily::NanoVnaH4 << "rec.gif" << true;
        QTest::newRow("tinySA pushes, WebP") << StandInFamily::TinySa << "rec.webp" << true;
        QTest::newRow("NanoVNA-F by repeated captures, GIF") << StandInFamily::NanoVnaF31 << "rec.gif" << false;
    }
    void recordsForSomeSeconds() {
        QFETCH(StandInFamily, family);
        QFETCH(QString, output);
        QFETCH(bool, animated);
        startInstrument(family);
        Run r;
        run({QStringLiteral("record"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"), output,
             QStringLiteral("--seconds"), QStringLiteral("2")},
            r);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(r.exitCode == ExitWritten, r.err.constData());
        const QString path = m_dir->filePath(output);
        // Standard output must hold the full path and a newline and nothing else, so that a script
        // can use it as it is.
        QCOMPARE(QString::fromLocal8Bit(r.out), QDir::toNativeSeparators(path) + u'\n');
        const QList<ShownFrame> frames = ReadAnimation(path);
        QVERIFY(!frames.isEmpty());
        // The recording has to open with the screen as it was before the first live change.
        QVERIFY(frames.first().image == m_shown.first());
        if (animated)
            QVERIFY2(frames.size() > 5, qPrintable(QString::number(frames.size())));
        expectShownScreens(frames);
        int total = 0;
        for (const ShownFrame& f : frames)
            total += f.durationMs;
        // The frame durations must add up to the two seconds asked for, give or take a tenth: 1800
        // to 2200 ms.
        QVERIFY2(std::abs(total - 2000) <= 200, qPrintable(QString::number(total)));
        expectLeftAsFound();
    }

    void sigintFinishesTheFile_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("signal");
        QTest::newRow("GIF, SIGINT") << "rec.gif" << SIGINT;
        QTest::newRow("WebP, SIGTERM") << "rec.webp" << SIGTERM;
    }
    void sigintFinishesTheFile() {
        QFETCH(QString, output);
        QFETCH(int, signal);
        startInstrument(StandInFamily::NanoVnaH4);
        QProcess process;
        // No --seconds is given, so it is the signal that has to end this recording.
        start(process, {QStringLiteral("record"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"),
                        output});
        if (QTest::currentTestFailed())
            return;
        // The signal must not come before recording has begun, and this line shows that live
        // pushes were asked for.
        QTRY_VERIFY_WITH_TIMEOUT(m_heard.contains(QStringLiteral("refresh on")), runTimeoutMs);
        QTest::qWait(600);
        // The animation stops; what was sent still arrives before the signal.
        m_vna->SetLivePaused(true);
        QTest::qWait(300);
        // Read once the screen stands still, so it can be required as the last frame of the file.
        const QImage last = m_vna->Screen().convertToFormat(QImage::Format_RGB32);
        ::kill(pid_t(process.processId()), signal);
        Run r;
        finish(process, r);
        if (QTest::currentTestFailed())
            return;
        // Together with the normal exit checked in finish(), this shows that the command caught
        // the signal and completed its file instead of being killed.
        QVERIFY2(r.exitCode == ExitWritten, r.err.constData());
        const QList<ShownFrame> frames = ReadAnimation(m_dir->filePath(output));
        QVERIFY(frames.size() > 3);
        QVERIFY(frames.first().image == m_shown.first());
        QVERIFY(frames.last().image == last);
        expectShownScreens(frames);
        expectLeftAsFound();
    }

    void recordUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("said");
        QTest::newRow("PNG is for still pictures") << QStringList{"-o", "rec.png"} << "gif or .webp";
        QTest::newRow("no seconds") << QStringList{"--seconds", "0"} << "seconds";
        QTest::newRow("scale") << QStringList{"--scale", "5"} << "scale";
    }
    void recordUsage() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, said);
        Run r;
        // No instrument is started here: wrong arguments have to be turned down without one.
        run(QStringList{QStringLiteral("record")} + arguments, r);
        QCOMPARE(r.exitCode, int(ExitUsage));
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(said), r.err.constData());
        // Not even an empty output file may be left behind.
        QVERIFY(QDir(m_dir->path()).isEmpty());
    }

    void unwritableOutputTouchesNoInstrument() {
        startInstrument(StandInFamily::NanoVnaH4);
        Run r;
        run({QStringLiteral("record"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("-o"),
             QStringLiteral("no/such/folder/rec.gif"), QStringLiteral("--seconds"), QStringLiteral("1")},
            r);
        QCOMPARE(r.exitCode, int(ExitNotWritten));
        // The folder does not exist, and the command has to find that out before it sends the
        // instrument a single line.
        QVERIFY(m_heard.isEmpty());
    }

    void seriesWritesEachPicture_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("names"); // a pattern for the names, %1 the number
        QTest::newRow("%n") << "shot-%n.png" << "shot-%1\\.png";
        QTest::newRow("%t and %n, BMP") << "%t_%n.bmp" << "\\d{14}_%1\\.bmp";
    }
    void seriesWritesEachPicture() {
        QFETCH(QString, pattern);
        QFETCH(QString, names);
        startInstrument(StandInFamily::NanoVnaH4);
        QElapsedTimer clock;
        clock.start();
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("--every"),
             QStringLiteral("1"), QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("-o"), pattern},
            r);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(r.exitCode == ExitWritten, r.err.constData());
        // Three pictures one second apart have two pauses between them, hence at least 2000 ms.
        QVERIFY(clock.elapsed() >= 2000);
        const QStringList paths = QString::fromLocal8Bit(r.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(paths.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QFileInfo file(paths[i]);
            QCOMPARE(file.absolutePath(), QDir(m_dir->path()).absolutePath());
            // arg() puts the picture's number into the pattern: for the first picture the second
            // row becomes ^\d{14}_1\.bmp$, fourteen digits of time and then the number.
            QVERIFY2(QRegularExpression(QStringLiteral("^") + names.arg(i + 1) + u'$').match(file.fileName()).hasMatch(),
                     qPrintable(file.fileName()));
            // Capturing must not set the instrument's screen moving, so all three pictures equal
            // the one it started with.
            QVERIFY(QImage(paths[i]).convertToFormat(QImage::Format_RGB32) == m_shown.first());
        }
    }

    void seriesGoesOnAfterAFailure() {
        startInstrument(StandInFamily::TinySa);
        // Picture 2 cannot be written where a folder has its name.
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("shot-2.png")));
        Run r;
        run({QStringLiteral("capture"), QStringLiteral("-p"), m_vna->DevicePath(), QStringLiteral("--every"),
             QStringLiteral("0.5"), QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("-o"),
             QStringLiteral("shot-%n.png")},
            r);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(r.exitCode, 1);
        // The message has to name the picture that failed, since the exit code covers the whole
        // series.
        QVERIFY2(QString::fromLocal8Bit(r.err).contains(QStringLiteral("picture 2")), r.err.constData());
        const QStringList paths = QString::fromLocal8Bit(r.out).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(paths.size(), 2);
        QVERIFY(paths[0].endsWith(QStringLiteral("shot-1.png")));
        // The number counts attempts, not files written: after the failure at 2 the next picture
        // is 3, and standard output lists just the two that exist.
        QVERIFY(paths[1].endsWith(QStringLiteral("shot-3.png")));
        QVERIFY(QImage(paths[1]).convertToFormat(QImage::Format_RGB32) == m_shown.first());
    }

    void seriesUsage() {
        Run r;
        // A count makes no sense without --every, and an interval of zero is refused as well.
        // finish() overwrites all of r, so it can serve both runs.
        run({QStringLiteral("capture"), QStringLiteral("--count"), QStringLiteral("3")}, r);
        QCOMPARE(r.exitCode, int(ExitUsage));
        run({QStringLiteral("capture"), QStringLiteral("--every"), QStringLiteral("0")}, r);
        QCOMPARE(r.exitCode, int(ExitUsage));
    }
};

QTEST_MAIN(TestRecordCommand)
#include "tst_recordcommand.moc"
