// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recordcommand.h"

#include "app/animationwriter.h"
#include "app/capturecommand.h"
#include "app/commandline.h"
#include "app/commandport.h"
#include "app/picturefiles.h"
#include "app/pngexport.h"
#include "app/stopsignals.h"
#include "capture/capturefailure.h"
#include "capture/capturesession.h"
#include "capture/liveframefeed.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <cstdio>
#include <memory>

namespace {

// Parses the options of `panelsnap record` and carries out the recording. runRecord creates the
// writer, opens the session, then sits in an event loop while LiveFrameFeed delivers screens that
// go through finishPicture into the writer. The time limit, a stop signal, a writer problem or an
// instrument failure quits that loop, and one shared path afterwards stops Live, closes the
// session and finishes the file. The handlers leave their reason in failure, stopNote and
// writeFailed, from which the messages and the exit status are then chosen. Messages go to stderr,
// the finished file's path to stdout.
void printError(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("panelsnap: ") + text + QLatin1Char('\n')), stderr);
}

// Built from modelTable, so the help text follows the table without a change here.
QString modelList() {
    QStringList names;
    for (const ModelInfo& model : modelTable())
        names << QStringLiteral("\"%1\"").arg(QString::fromUtf8(model.settingsName));
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or auto");
}

QString outputPath(const QString& output) {
    const QString folder = QDir::currentPath();
    // The default name steps aside for existing files, "-2", "-3" and so on. A name the user gave
    // is taken as it is: a relative one is resolved against the current folder, an absolute one
    // stays unchanged.
    if (output.isEmpty())
        return nextFreePath(folder, defaultSaveName(QDateTime::currentDateTime()), QStringLiteral("gif"));
    return QDir(folder).absoluteFilePath(output);
}

} // namespace

RecordOptions parseRecordArguments(const QStringList& arguments, QString* helpText) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Records the instrument's live screen into an animated GIF or lossless WebP until the time is up or "
        "Ctrl+C; prints the file's path."));
    parser.addHelpOption();
    const QCommandLineOption port({QStringLiteral("p"), QStringLiteral("port")},
                                  QStringLiteral("The serial device (default: the first instrument found)."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption model({QStringLiteral("m"), QStringLiteral("model")},
                                   QStringLiteral("The model: %1 (default).").arg(modelList()),
                                   QStringLiteral("NAME"), QStringLiteral("auto"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The recording: .gif (default) or .webp. Default: the date "
                                                   "and time, in the current folder."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("Stop after N seconds (default: at Ctrl+C or SIGTERM)."),
                                     QStringLiteral("N"));
    const QCommandLineOption invert(QStringLiteral("invert"), QStringLiteral("Invert the colours."));
    const QCommandLineOption scale(QStringLiteral("scale"),
                                   QStringLiteral("Enlarge N times (1 to 4) with whole pixels."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({port, model, output, seconds, invert, scale});
    // When parseSubcommand returns false there is nothing to run, and the defaults are returned
    // unread. The lambda swaps the first line of Qt's help, its own usage line, for one that names
    // the subcommand; the line break itself is kept.
    if (!parseSubcommand(parser, arguments, helpText, [&parser] {
            return parser.helpText().replace(0, parser.helpText().indexOf(u'\n'),
                                             QStringLiteral("Usage: panelsnap record [options]"));
        }))
        return {};

    RecordOptions options;
    options.port = portArgument(parser, port);
    options.model = modelFromName(parser.value(model));
    options.output = parser.value(output);
    if (parser.isSet(output)) {
        // An explicit empty name differs from no -o at all. Without this test it would gain the
        // extension below and become a file called ".gif".
        if (options.output.isEmpty())
            throw PanelError(QStringLiteral("The output file name is empty."));
        // A name without an extension is a GIF, as the default is.
        if (QFileInfo(options.output).suffix().isEmpty())
            options.output += QStringLiteral(".gif");
        // runRecord dereferences the result of this same lookup without a test, so a name with an
        // unknown extension has to be refused here.
        if (!animationFormatForFileName(options.output))
            throw PanelError(QStringLiteral("A recording is written as .gif or .webp, not \"%1\".")
                                 .arg(QFileInfo(options.output).suffix()));
    }
    if (parser.isSet(seconds)) {
        bool ok = false;
        options.seconds = parser.value(seconds).toDouble(&ok);
        // Written as !(x > 0) so that "nan", which compares false with everything, is refused as
        // well. The upper bound keeps the milliseconds, at most 86400000, within the int the timer
        // takes.
        if (!ok || !(options.seconds > 0) || options.seconds > 24 * 3600)
            throw PanelError(QStringLiteral("The seconds must be a number above 0 and up to 86400, not \"%1\".")
                                 .arg(parser.value(seconds)));
    }
    options.invert = parser.isSet(invert);
    bool ok = false;
    options.scale = parser.value(scale).toInt(&ok);
    // toInt gives 0 and clears ok for text such as "2x" or "1.5", so fractions are refused and not
    // rounded.
    if (!ok || options.scale < 1 || options.scale > 4)
        throw PanelError(
            QStringLiteral("The scale must be 1, 2, 3 or 4, not \"%1\".").arg(parser.value(scale)));
    return options;
}

int runRecord(const RecordOptions& options) {
    const QString path = outputPath(options.output);
    std::unique_ptr<AnimationWriter> writer;
    try {
        // The file is started first: an unwritable folder is told before the instrument is touched.
        writer = createAnimationWriter(*animationFormatForFileName(path), path);
    } catch (const PanelError& e) {
        printError(QString::fromUtf8(e.what()));
        return ExitNotWritten;
    }
    CaptureOptions asCapture; // how a failure is worded names -p and -m
    asCapture.port = options.port;
    asCapture.model = options.model;
    CaptureSession session;
    try {
        // The writer already exists here, and a failure to open the session leaves before finish()
        // is called on it.
        openCommandSession(session, asCapture, true);
    } catch (const PanelError& e) {
        printError(QString::fromUtf8(e.what()));
        return ExitNoScreen;
    }

    QEventLoop loop;
    QElapsedTimer clock;
    QString failure;   // the instrument's
    QString stopNote;  // why the recording ended early, the file still good
    bool writeFailed = false;
    QTimer limit;
    limit.setSingleShot(true);
    // The limit and the stop signals merely quit the loop and set no reason, so both count as a
    // normal end of the recording.
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, &QEventLoop::quit);

    LiveFrameFeed feed(session);
    QObject::connect(&feed, &LiveFrameFeed::frame, &loop, [&](const QImage& screen) {
        // Time starts with the first screen, not with the connection: if it arrives after 2 s, a
        // recording of 5 s ends about 7 s after Live was started. The clock also gives the frame
        // times, so the first lies at about 0 ms.
        if (!clock.isValid()) {
            clock.start();
            if (options.seconds > 0)
                limit.start(int(options.seconds * 1000));
        }
        try {
            writer->addFrame(finishPicture(screen, options.invert, options.scale), clock.elapsed());
        } catch (const PanelError& e) {
            // A full disk, or a screen of another size: what was recorded until now is kept.
            stopNote = QString::fromUtf8(e.what());
            // Decides the exit status if no frame was kept. With frames kept, the file is finished
            // and the run still counts as written.
            writeFailed = true;
            loop.quit();
            return;
        }
        // Asked after the frame was added, so the frame that fills the writer is part of the
        // recording. Ending this way is no failure.
        if (writer->full()) {
            stopNote = QStringLiteral("The WebP recording holds as much as it may in memory and ends here; GIF "
                                      "records for as long as the disk has room.");
            loop.quit();
        }
    });
    QObject::connect(&session, &CaptureSession::problem, &loop, [&](const CaptureFailure& why) {
        // Unlike stopNote, a text in `failure` changes the exit status, even when the frames
        // recorded before it make a finished file.
        failure = commandLineFailureText(why, asCapture);
        loop.quit();
    });
    QObject::connect(&session, &CaptureSession::disconnected, &loop, [&](const QString& device) {
        failure = QStringLiteral("The device %1 went away.").arg(device);
        loop.quit();
    });
    // Live starts after the handlers are connected, so that no frame or problem goes unheard.
    session.startLive();
    loop.exec();
    // This timer quits the same loop that is used again below; left running, it could cut the wait
    // for "refresh off" short.
    limit.stop();
    // Ending Live sends "refresh off".
    session.stopLive();
    // Taken before the wait below, so that those 200 ms do not count as recording time. Without a
    // first frame the clock never started and the end is 0.
    const qint64 endMs = clock.isValid() ? clock.elapsed() : 0;
    // A session that is no longer open has nothing left to send, so the wait is skipped.
    if (session.isOpen()) {
        // The port writes from the event loop: "refresh off" must be on the wire before it closes.
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
    }
    session.close();

    if (!stopNote.isEmpty())
        printError(stopNote);
    if (!failure.isEmpty())
        printError(failure);
    // Without a frame there is nothing to finish, and no path is printed. The general message
    // appears when neither the instrument nor the writer gave a reason of its own.
    if (!writer->hasFrames()) {
        if (failure.isEmpty() && !writeFailed)
            printError(QStringLiteral("No screen came from the instrument before the recording ended."));
        return writeFailed ? ExitNotWritten : ExitNoScreen;
    }
    try {
        // The end time goes along because a frame's time says when it began, not how long the last
        // one was showing.
        writer->finish(endMs);
    } catch (const PanelError& e) {
        printError(QString::fromUtf8(e.what()));
        return ExitNotWritten;
    }
    if (writer->approximated())
        printError(QStringLiteral("Some frames had more than 256 colours: GIF keeps the nearest of them; WebP "
                                  "keeps every colour."));
    // The path is printed once finish() has succeeded, and alone on stdout, so a script can read
    // it from there.
    std::fputs(qPrintable(QDir::toNativeSeparators(path) + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    // An instrument that failed midway still leaves a finished file and its printed path, but the
    // status tells the caller that the recording was cut short.
    return failure.isEmpty() ? ExitWritten : ExitNoScreen;
}
