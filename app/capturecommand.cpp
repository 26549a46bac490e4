/*
 * Takes one screenshot without a window: picks a serial port, runs a capture session inside a
 * local event loop and writes the finished picture. The session's signal handlers fill `picture`
 * or `failure` and end the loop; what they left behind decides between saving and an error status.
 * Progress and messages go to stderr, so stdout carries nothing but the path of the written file.
 */
#include "app/capturecommand.h"

#include "app/picturefiles.h"
#include "app/pngexport.h"
#include "app/serialportlist.h"
#include "capture/capturesession.h"
#include "decode/models.h"
#include "decode/types.h"
#include "image/upscale.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// A bar redrawn with "\r" would only litter a log file or a pipe.
bool stderrIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

void printError(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("panelsnap: ") + text + QLatin1Char('\n')), stderr);
}

} // namespace

QString captureOutputPath(const QString& output, const QString& folder, const QDateTime& now,
                          const QLocale& locale) {
    // An absolute `output` comes back with its own folder, because absoluteFilePath only prefixes
    // relative names. A given name is used even when such a file exists; only the default name is
    // numbered to avoid one.
    if (!output.isEmpty())
        return QDir(folder).absoluteFilePath(output);
    // nextFreePath returns the folder and name joined. The folder is cut off again because
    // absoluteFilePath adds it: a relative folder "shots" would otherwise appear twice in the
    // path.
    return QDir(folder).absoluteFilePath(
        QFileInfo(nextFreePath(folder, defaultSaveName(now, locale), QStringLiteral("png"))).fileName());
}

QImage finishPicture(const QImage& picture, bool invert, int scale) {
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (invert)
        image.invertPixels(QImage::InvertRgb);
    // A 480 x 320 picture at scale 3 becomes 1440 x 960; at scale 1 the copy is skipped.
    if (scale > 1)
        image = stretchNearest(image, image.width() * scale, image.height() * scale);
    return image;
}

QString progressBar(qint64 bytes, int percent, const QLocale& locale) {
    constexpr int width = 30;
    // Rounded down: 45 percent gives 45 * 30 / 100 = 13 marks and 17 dashes, and 99 percent still
    // leaves one dash. The clamp keeps the bar at 30 cells whatever `percent` is.
    const int filled = qBound(0, percent, 100) * width / 100;
    return QStringLiteral("[%1%2]  %3 bytes  %4%")
        .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('-')))
        .arg(locale.toString(bytes))
        .arg(percent, 3);
}

bool identifyFor(const CaptureOptions& options) {
    if (!options.model)
        return true;
    // A raw capture never asks for compression, so the probe's answer would not matter. The model
    // must be a valid table index, as modelFromName returns it.
    return !options.raw && modelAt(*options.model).family == InstrumentFamily::NanoVnaDH;
}

int runCapture(const CaptureOptions& options) {
    QString port = options.port;
    // Filled only when the port is chosen here; with a port given by name it stays empty and,
    // unless a model was named too, the session starts with model 0.
    std::optional<int> usbModel;
    if (port.isEmpty()) {
        const QList<SerialPortEntry> ports = availableSerialPorts();
        port = firstInstrumentPort(ports);
        if (port.isEmpty()) {
            printError(noInstrumentMessage(ports));
            return ExitNoScreen;
        }
        for (const SerialPortEntry& entry : ports)
            if (entry.device == port)
                usbModel = guessFromUsb(entry.usb).model;
    }

    CaptureSession session;
    // Where nothing tells the model, the frame's size and layout still can.
    session.setModel(options.model.value_or(usbModel.value_or(0)));
    session.setCompressionAllowed(!options.raw);
    SerialSettings settings;
    settings.device = port;
    settings.identify = identifyFor(options);
    try {
        session.open(settings);
    } catch (const PanelError& e) {
        // A message of two lines, such as a failure and its reason, is joined with ": " to stay on
        // one line of the terminal or log.
        printError(QString::fromUtf8(e.what()).replace(QLatin1Char('\n'), QStringLiteral(": ")));
        return ExitNoScreen;
    }

    const bool terminal = stderrIsTerminal();
    const QLocale locale;
    // Context object of all connections below. Declared after the session, it is destroyed before
    // it, which cuts the connections before the session's destructor could signal into locals that
    // are gone.
    QEventLoop loop;
    QImage picture;
    QString failure;
    QObject::connect(&session, &CaptureSession::frameReady, &loop,
                     [&](const QImage& frame, const QString& summary) {
                         picture = frame;
                         // The escape sequence clears the line from its start, so no tail of a
                         // longer progress bar remains behind the summary.
                         if (terminal)
                             std::fprintf(stderr, "\r\033[K%s\n", qPrintable(summary));
                         loop.quit();
                     });
    QObject::connect(&session, &CaptureSession::problem, &loop, [&](const QString& text) {
        failure = text;
        loop.quit();
    });
    QObject::connect(&session, &CaptureSession::disconnected, &loop, [&](const QString& path) {
        failure = QStringLiteral("The device %1 went away.").arg(path);
        loop.quit();
    });
    if (terminal) {
        QObject::connect(&session, &CaptureSession::identified, &loop, [](const auto&, const QString& text) {
            std::fprintf(stderr, "\r\033[K%s\n", qPrintable(text));
        });
        // Redrawn per percent: a redraw per chunk would flood a slow terminal over ssh.
        QObject::connect(&session, &CaptureSession::progress, &loop,
                         [&, shown = -1](qint64 bytes, int percent) mutable {
                             // `shown` lives in the lambda from one signal to the next; starting
                             // at -1, it lets the first percentage above zero through.
                             if (bytes <= 0 || percent <= 0 || percent == shown)
                                 return;
                             shown = percent;
                             std::fprintf(stderr, "\r%s", qPrintable(progressBar(bytes, percent, locale)));
                         });
    }
    session.requestCapture();
    // quit() does nothing to a loop that is not running yet. If a handler already ran inside
    // requestCapture, entering the loop now could wait forever.
    if (picture.isNull() && failure.isEmpty())
        loop.exec();
    session.close();
    // A picture that arrived counts even if a problem was reported as well; `failure` is looked at
    // only without one.
    if (picture.isNull()) {
        if (terminal)
            std::fputs("\r\033[K", stderr);
        printError(failure);
        return ExitNoScreen;
    }

    const QString path =
        captureOutputPath(options.output, QDir::currentPath(), QDateTime::currentDateTime(), locale);
    try {
        savePicture(finishPicture(picture, options.invert, options.scale), path);
    } catch (const PanelError& e) {
        printError(QString::fromUtf8(e.what()));
        return ExitNotWritten;
    }
    // Printed only after savePicture returned, so a script that reads a path from stdout knows the
    // file was written.
    std::fputs(qPrintable(QDir::toNativeSeparators(path) + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    return ExitWritten;
}
