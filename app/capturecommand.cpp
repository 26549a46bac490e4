// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/capturecommand.h"

#include "app/picturefiles.h"
#include "app/pngexport.h"
#include "app/serialportlist.h"
#include "capture/capturesession.h"
#include "decode/models.h"
#include "decode/types.h"
#include "image/upscale.h"

#include <QBuffer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageWriter>
#include <cstdio>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

// Fetches one screen from an instrument and delivers it as a picture file or as PNG on standard
// output. runCapture() finds the port, opens a CaptureSession and waits in a local event loop
// until a signal has left either a picture or a failure in its local variables. A picture passes
// through finishPicture() and is then written; a failure becomes text through
// commandLineFailureText(). Standard output carries just the picture or its path, while progress
// and errors go to standard error.
bool stderrIsTerminal() {
#ifdef Q_OS_WIN
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(fileno(stderr)) != 0;
#endif
}

namespace {

void printError(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("panelsnap: ") + text + QLatin1Char('\n')), stderr);
}

// The picture as PNG on standard output, for a pipe; nothing else goes there.
int writeToStandardOutput(const QImage& picture) {
    // The PNG is made in memory first, so a failed encoding leaves standard output empty instead
    // of half written.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(picture)) {
        printError(QStringLiteral("Could not make the PNG: %1").arg(writer.errorString()));
        return ExitNotWritten;
    }
#ifdef Q_OS_WIN
    // In text mode Windows would turn each 0x0A byte into two bytes and break the PNG.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // fwrite() may only fill a buffer; a full disk or a closed pipe can show as late as the flush,
    // so both results count.
    if (std::fwrite(png.constData(), 1, size_t(png.size()), stdout) != size_t(png.size()) ||
        std::fflush(stdout) != 0) {
        printError(QStringLiteral("Could not write the picture to standard output."));
        return ExitNotWritten;
    }
    return ExitWritten;
}

} // namespace

// A given absolute path stays as it is and a relative one is resolved against `folder`. Only the
// generated name is checked for being free.
QString captureOutputPath(const QString& output, const QString& folder, const QDateTime& now) {
    if (!output.isEmpty())
        return QDir(folder).absoluteFilePath(output);
    return QDir(folder).absoluteFilePath(
        QFileInfo(nextFreePath(folder, defaultSaveName(now), QStringLiteral("png"))).fileName());
}

QImage finishPicture(const QImage& picture, bool invert, int scale) {
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    if (invert)
        image.invertPixels(QImage::InvertRgb);
    // Inverting before enlarging touches fewer pixels for the same result: at scale 3 a 320 x 240
    // picture becomes 960 x 720, nine times as many.
    if (scale > 1)
        image = stretchNearest(image, image.width() * scale, image.height() * scale);
    return image;
}

QString progressBar(qint64 bytes, int percent, const QLocale& locale) {
    constexpr int width = 30;
    // Integer division rounds down: 45 percent gives 45 * 30 / 100 = 13 marks and 17 dashes. The
    // bound keeps both lengths from going negative; the printed number is not bounded.
    const int filled = qBound(0, percent, 100) * width / 100;
    return QStringLiteral("[%1%2]  %3 bytes  %4%")
        .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('-')))
        .arg(locale.toString(bytes))
        .arg(percent, 3);
}

bool identifyFor(const CaptureOptions& options) {
    if (!options.model)
        return true;
    // Only the firmware's identity says whether "capture rle" is safe to send.
    const InstrumentFamily family = modelAt(*options.model).family;
    // With `raw` no compressed request is allowed, so a named model needs no probe. Without a name
    // the probe runs even then, because the model itself is still open.
    return !options.raw && (family == InstrumentFamily::NanoVnaDH || family == InstrumentFamily::TinySa ||
                            family == InstrumentFamily::TinyPfa);
}

int runCapture(const CaptureOptions& options) {
    QString port = options.port;
    std::optional<int> usbModel;
    if (port.isEmpty()) {
        const QList<SerialPortEntry> ports = availableSerialPorts();
        port = firstInstrumentPort(ports);
        if (port.isEmpty()) {
            printError(noInstrumentMessage(ports));
            return ExitNoScreen;
        }
        // This runs only for a port found here; with a port given by the user there is no USB
        // guess.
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
    } catch (const CaptureFailureError& e) {
        printError(commandLineFailureText(e.failure(), options));
        return ExitNoScreen;
    }

    const bool terminal = stderrIsTerminal();
    const QLocale locale;
    QEventLoop loop;
    QImage picture;
    std::optional<CaptureFailure> failure;
    // The signals are connected before the request, so a result that comes during requestCapture()
    // is not lost.
    QObject::connect(&session, &CaptureSession::frameReady, &loop,
                     [&](const QImage& frame, const QString& summary) {
                         picture = frame;
                         // The escape sequence returns to the start of the line and erases it, so
                         // no rest of the progress bar stays behind the summary.
                         if (terminal)
                             std::fprintf(stderr, "\r\033[K%s\n", qPrintable(summary));
                         loop.quit();
                     });
    QObject::connect(&session, &CaptureSession::problem, &loop, [&](const CaptureFailure& why) {
        failure = why;
        loop.quit();
    });
    QObject::connect(&session, &CaptureSession::disconnected, &loop, [&](const QString& path) {
        failure = CaptureFailure{CaptureFailure::Reason::Disconnected, path};
        loop.quit();
    });
    if (terminal) {
        QObject::connect(&session, &CaptureSession::identified, &loop, [](const auto&, const QString& text) {
            std::fprintf(stderr, "\r\033[K%s\n", qPrintable(text));
        });
        // Redrawn per percent: a redraw per chunk would flood a slow terminal over ssh.
        QObject::connect(&session, &CaptureSession::progress, &loop,
                         [&, shown = -1](qint64 bytes, int percent) mutable {
                             // `shown` lives inside the mutable lambda and starts at -1, so it
                             // keeps its value from one signal to the next.
                             if (bytes <= 0 || percent <= 0 || percent == shown)
                                 return;
                             shown = percent;
                             std::fprintf(stderr, "\r%s", qPrintable(progressBar(bytes, percent, locale)));
                         });
    }
    session.requestCapture();
    // quit() has no effect on a loop that is not running yet. If the request has already brought a
    // result, exec() would wait for a signal that may not come again.
    if (picture.isNull() && !failure)
        loop.exec();
    session.close();
    if (picture.isNull()) {
        if (terminal)
            std::fputs("\r\033[K", stderr);
        printError(failure ? commandLineFailureText(*failure, options)
                           : QStringLiteral("No screen arrived."));
        return ExitNoScreen;
    }

    const QImage finished = finishPicture(picture, options.invert, options.scale);
    // No path is printed in this case, as it would end up in the PNG data.
    if (options.output == QLatin1String("-"))
        return writeToStandardOutput(finished);
    const QString path = captureOutputPath(options.output, QDir::currentPath(), QDateTime::currentDateTime());
    try {
        savePicture(finished, path);
    } catch (const PanelError& e) {
        printError(QString::fromUtf8(e.what()));
        return ExitNotWritten;
    }
    // The path stands alone on standard output, so a script can read it from there.
    std::fputs(qPrintable(QDir::toNativeSeparators(path) + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
    return ExitWritten;
}

QString commandLineFailureText(const CaptureFailure& failure, const CaptureOptions& options) {
    using Reason = CaptureFailure::Reason;
    const QString facts = captureFailureFacts(failure);
    // Only what the user named can be wrong: -m auto leaves the model to the instrument.
    const QString portAndModel = options.model ? QStringLiteral("-p names its port and -m its model")
                                               : QStringLiteral("-p names its port");
    switch (failure.reason) {
    case Reason::NoDeviceName:
    case Reason::NoSuchDevice:
    case Reason::PermissionDenied:
    case Reason::DeviceInUse:
    case Reason::OpenFailed: {
        // Both values go into one arg() call, so a percent sign in the device name is not taken
        // for a placeholder.
        QString text = QStringLiteral("Could not open device %1: %2").arg(failure.device, facts);
        if (failure.reason == Reason::NoSuchDevice)
            text += QStringLiteral(" Check that the instrument is plugged in and switched on, and that -p "
                                   "names it (\"panelsnap ports\" lists the ports).");
        return text;
    }
    case Reason::NoAnswer:
        return QStringLiteral(
                   "The instrument on %1 did not answer. Check that it is switched on and that %2.")
            .arg(failure.device, portAndModel);
    case Reason::NotAScreen:
        // arg() applies to the literal alone, which leaves percent signs in `facts` untouched.
        return facts + QStringLiteral(" Check that the device on %1 is the instrument and that %2.")
                           .arg(failure.device, portAndModel);
    case Reason::WrongSize: {
        // Two models of the frame's size give: Name the model with -m "A" or -m "B". With none, a
        // wrong port is the likelier cause, so the advice changes.
        QStringList names;
        for (int model : failure.modelsOfSize())
            names << QStringLiteral("-m \"%1\"").arg(QLatin1String(modelAt(model).settingsName));
        if (names.isEmpty())
            return facts + QStringLiteral(" Check that -p names the instrument's port.");
        return facts + QStringLiteral(" Name the model with %1.").arg(names.join(QStringLiteral(" or ")));
    }
    case Reason::Stopped:
        return facts + QStringLiteral(" Check the cable and run the capture again.");
    case Reason::Disconnected:
        return facts + QStringLiteral(" Plug it in again and run the capture again.");
    // These reasons get the facts alone. Naming them instead of using a default lets a compiler
    // warn when a new reason is not handled.
    case Reason::PortNotOpen:
    case Reason::NoScreenDumpCommand:
    case Reason::BadFrame:
    case Reason::WriteFailed:
        break;
    }
    return facts;
}
