// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/seriescommand.h"

#include "app/capturecommand.h"
#include "app/commandport.h"
#include "app/picturefiles.h"
#include "app/stopsignals.h"
#include "capture/capturefailure.h"
#include "capture/capturesession.h"
#include "decode/types.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QLocale>
#include <QSet>
#include <QTimer>
#include <cstdio>

namespace {

// Messages go to stderr, which leaves stdout to the paths that runSeries() prints, so another
// program can read them.
void printError(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("panelsnap: ") + text + QLatin1Char('\n')), stderr);
}

} // namespace

// Without --every the options stay as they came in. The checks run from the combination of options
// to the single values, so --count alone is reported before its number is looked at.
void parseSeriesOptions(const QString& every, const QString& count, CaptureOptions& options) {
    if (!count.isEmpty() && every.isEmpty())
        throw PanelError(QStringLiteral("--count goes with --every."));
    if (every.isEmpty())
        return;
    if (options.output == QLatin1String("-"))
        throw PanelError(QStringLiteral("A series writes files: \"-o -\" is for one picture."));
    bool ok = false;
    options.every = every.toDouble(&ok);
    // Both bounds are allowed: 0.1 becomes 100 ms in runSeries() and 86400 becomes 86,400,000 ms,
    // which still fits the timer's int.
    if (!ok || options.every < 0.1 || options.every > 24 * 3600)
        throw PanelError(
            QStringLiteral("The seconds of --every must be a number from 0.1 to 86400, not \"%1\".").arg(every));
    if (!count.isEmpty()) {
        options.count = count.toInt(&ok);
        // An explicit 0 is refused because runSeries() takes a count of 0 as a series without end.
        if (!ok || options.count < 1)
            throw PanelError(QStringLiteral("The count must be a whole number above 0, not \"%1\".").arg(count));
    }
}

// One pass from left to right, so text that was put in is not expanded again. For picture 7,
// "s%n-100%%.png" gives "s7-100%.png", and "%%n" gives a literal "%n".
QString seriesFileName(const QString& pattern, int number, const QDateTime& now) {
    QString name;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // At the last character this is a null QChar, so a lone "%" at the end is kept as it is.
        const QChar next = i + 1 < pattern.size() ? pattern.at(i + 1) : QChar();
        if (c == u'%' && next == u'n') {
            name += QString::number(number);
        } else if (c == u'%' && next == u't') {
            name += now.toString(QStringLiteral("yyyyMMddHHmmss"));
        } else if (c == u'%' && next == u'%') {
            name += u'%';
        } else {
            name += c;
            // Skips the extra step below, which is there to pass the second character of a pair.
            // An unknown pair such as "%x" thus comes out unchanged.
            continue;
        }
        ++i;
    }
    return name;
}

// The series is a cycle: the tick calls take(), the session answers with a frame, a problem or a
// disconnect, and next() starts the tick again or quits the loop. The tick is single-shot, so a
// new capture is not asked for while one is under way.
int runSeries(const CaptureOptions& options) {
    CaptureSession session;
    QEventLoop loop;
    QTimer tick;
    tick.setSingleShot(true);
    QElapsedTimer clock;
    clock.start();
    int number = 0;     // the picture under way or last taken
    int failures = 0;
    bool stopping = false;
    // True from take() to next(). The disconnect and stop handlers use it to tell a picture under
    // way from the wait between two.
    bool busy = false;
    QSet<QString> written; // a name that comes again (no %n, %t within a second) gets "-2" ...

    const auto fail = [&](const QString& text) {
        ++failures;
        printError(QStringLiteral("picture %1: %2").arg(number).arg(text));
    };
    const auto next = [&] {
        busy = false;
        // Failed pictures count too: with --count 3 and one failure, the series ends with two
        // files.
        if (stopping || (options.count > 0 && number >= options.count)) {
            loop.quit();
            return;
        }
        // On the grid of the start: a slow capture does not push the later ones back.
        const qint64 due = qint64(number) * qint64(options.every * 1000);
        // With --every 5, a first picture done at 7 s was due to be followed at 5 s, so the second
        // starts at once. If that one is done at 8 s, the third waits 2 s for the 10 s mark.
        tick.start(int(std::max<qint64>(0, due - clock.elapsed())));
    };
    const auto take = [&] {
        ++number;
        busy = true;
        if (!session.isOpen()) {
            // The first picture, or the port went away: opened again for each try.
            try {
                openCommandSession(session, options, identifyFor(options));
            } catch (const PanelError& e) {
                fail(QString::fromUtf8(e.what()));
                // A port that does not open uses up this picture only; the next tick tries again.
                next();
                return;
            }
        }
        session.requestCapture();
    };
    QObject::connect(&tick, &QTimer::timeout, &loop, take);
    QObject::connect(&session, &CaptureSession::frameReady, &loop, [&](const QImage& frame) {
        const QDateTime now = QDateTime::currentDateTime();
        QString path = captureOutputPath(options.output.isEmpty() ? QString()
                                                                  : seriesFileName(options.output, number, now),
                                         QDir::currentPath(), now);
        if (written.contains(path)) {
            const QFileInfo info(path);
            // The name is split at its last dot, so "scan.1.png" keeps "scan.1" as its base.
            path = nextFreePath(info.absolutePath(), info.completeBaseName(), info.suffix());
        }
        try {
            savePicture(finishPicture(frame, options.invert, options.scale), path);
            // Noted only once the file is written, so a name whose write failed does not count as
            // taken.
            written.insert(path);
            std::fputs(qPrintable(QDir::toNativeSeparators(path) + QLatin1Char('\n')), stdout);
            // Output to a pipe is buffered; the flush lets a reader have each path as soon as its
            // file is there.
            std::fflush(stdout);
        } catch (const PanelError& e) {
            fail(QString::fromUtf8(e.what()));
        }
        next();
    });
    QObject::connect(&session, &CaptureSession::problem, &loop, [&](const CaptureFailure& why) {
        fail(commandLineFailureText(why, options));
        next();
    });
    QObject::connect(&session, &CaptureSession::disconnected, &loop, [&](const QString& device) {
        // A port lost between pictures is no failure, as take() opens it again. The test also
        // keeps next() from running twice when a problem was already reported for this picture.
        if (busy) {
            fail(QStringLiteral("The device %1 went away.").arg(device));
            next();
        }
    });
    StopSignals stopSignals;
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &loop, [&] {
        stopping = true;
        // During a picture only the flag is set, and next() quits once the picture is done.
        if (!busy) {
            tick.stop();
            loop.quit();
        }
    });
    // The first picture starts from inside the loop as well. If take() were called directly and
    // the port failed to open with a count of 1, quit() would come before exec() and be lost.
    tick.start(0);
    loop.exec();
    session.close();
    return failures > 0 ? ExitNoScreen : ExitWritten;
}
