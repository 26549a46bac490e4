// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/types.h"
#include "fake_instrument.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
// Also handles the option's default "0", so a start without a model takes the same path. An
// unknown name throws and does not fall back to some instrument, which would hide a typing error.
StandInFamily ParseFamily(const QString& text) {
    if (const auto f = findStandInFamily(text))
        return *f;
    // Model numbers start at 0, so the highest one is the count less one.
    throw PanelError(QStringLiteral("Unknown instrument \"%1\": give one of %2, a model number 0 to %3 "
                                    "or a settings name")
                         .arg(text, standInFamilyNames().join(QStringLiteral(", ")))
                         .arg(modelCount() - 1));
}

// An absent option gives 0, the same as an explicit 0. Fractions are accepted, as row-ms needs for
// values such as 0.8; text and negative numbers throw.
double ParseRate(const QCommandLineParser& p, const QString& name) {
    if (!p.isSet(name))
        return 0;
    bool ok = false;
    const double v = p.value(name).toDouble(&ok);
    if (!ok || v < 0)
        throw PanelError(QStringLiteral("--%1 takes a number of 0 or more").arg(name));
    return v;
}

// The fallback is not range-checked, so a caller can pass -1 to mean "not given", a value no user
// can enter. That keeps an explicit 0 apart from an absent option.
qint64 ParseCount(const QCommandLineParser& p, const QString& name, qint64 fallback) {
    if (!p.isSet(name))
        return fallback;
    bool ok = false;
    const qint64 v = p.value(name).toLongLong(&ok);
    if (!ok || v < 0)
        throw PanelError(QStringLiteral("--%1 takes a number of 0 or more").arg(name));
    return v;
}

// Global because a signal handler receives no context of its own. main() fills it before it
// installs the handlers, so OnSignal() does not write to -1.
int quitPipe[2] = {-1, -1};
// Only a write is safe in a signal handler; the event loop does the quitting.
void OnSignal(int) {
    // The byte's value does not matter; that the pipe becomes readable is what wakes the event
    // loop. A failed write has nowhere to be reported from here.
    const char c = 'q';
    [[maybe_unused]] const auto n = ::write(quitPipe[1], &c, 1);
}
} // namespace

// Parses the options, starts the instrument, makes the link, prints the path and then runs the
// event loop. Returns the loop's result, or 1 after a message on stderr if the setup throws.
int main(int argc, char* argv[]) {
    // Only the test screen's labels need a font; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable has to be set before this line, because QGuiApplication picks its
    // platform plugin while it is constructed. A value already in the environment is kept.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("panelsnap-standin"));

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Acts as a NanoVNA or tinySA on a pseudo-terminal. Prints the device path, "
                       "then answers as the instrument's firmware does until it is stopped."));
    p.addHelpOption();
    // The parser knows options only by their text, so the names here must match those read further
    // down; the compiler will not notice a difference.
    p.addOptions({
        {{QStringLiteral("m"), QStringLiteral("model"), QStringLiteral("family")},
         QStringLiteral("Instrument: %1; or a model number 0 to %2 of the app's table or its settings name.")
             .arg(standInFamilyNames().join(QStringLiteral(", ")))
             .arg(modelCount() - 1),
         QStringLiteral("name"),
         QStringLiteral("0")},
        {QStringLiteral("firmware"),
         QStringLiteral(
             "Firmware version to report (NanoVNA-D: a number such as \"1.2.46\", \"1.2.29\", "
             "\"1.0.45\"; NanoVNA-X: \"0.9.90\", \"0.9.102\"; tinySA: \"tinySA_v1.4-240-gf5d5bed\"). "
             "\"capture rle\" is compressed from NanoVNA-D 1.2.38 on, by NanoVNA-X 0.9.1 to 0.9.90 "
             "and by the tinySA Ultra from tinySA4_v1.4-252; NanoVNA-D 1.2.17 to 1.2.37 draw the "
             "argument on the screen; live screen from NanoVNA-D 1.2.00 and on NanoVNA-X's H4 build."),
         QStringLiteral("version")},
        {QStringLiteral("no-info"), QStringLiteral("NanoVNA-F: answer \"info?\" as firmware without it.")},
        {QStringLiteral("byte-rate"),
         QStringLiteral("Bytes per second on the wire (USB full speed about 900000, 115200 baud 11520; "
                        "0: as fast as the terminal takes)."),
         QStringLiteral("bytes")},
        {QStringLiteral("row-ms"),
         QStringLiteral("Display read-back before each row of a capture, in ms (0.8 on a real instrument)."),
         QStringLiteral("ms")},
        {QStringLiteral("live-ms"),
         QStringLiteral("Time between steps of the animated screen after \"refresh on\" (default 100)."),
         QStringLiteral("ms")},
        {QStringLiteral("touch-ms"),
         QStringLiteral("How long the UI takes to read a remote touch, in ms (tinySA 300, NanoVNA-D 0); a "
                        "touch released sooner is lost."),
         QStringLiteral("ms")},
        {QStringLiteral("png"), QStringLiteral("Screen picture, scaled to the instrument's size."),
         QStringLiteral("file")},
        {QStringLiteral("chunk"), QStringLiteral("Bytes per write (0: as many as fit)."),
         QStringLiteral("n")},
        {QStringLiteral("pace"), QStringLiteral("Milliseconds between writes."), QStringLiteral("ms")},
        {QStringLiteral("cut"), QStringLiteral("Hang up after sending this many bytes."),
         QStringLiteral("n")},
        {QStringLiteral("stale-prompt"), QStringLiteral("Send a leftover \"ch> \" before each answer.")},
        {QStringLiteral("no-screen-dump"),
         QStringLiteral("Answer \"capture?\" like firmware without the command.")},
        {QStringLiteral("no-card"),
         QStringLiteral("Start with the SD card slot empty (NanoVNA-D/-H, tinySA Ultra).")},
        {QStringLiteral("sd-length-error"),
         QStringLiteral("\"sd_read\" announces each file this many bytes longer (negative: shorter) than "
                        "it sends."),
         QStringLiteral("n")},
        {QStringLiteral("stall"),
         QStringLiteral("Fall silent, line still up, after sending this many bytes."), QStringLiteral("n")},
        {QStringLiteral("link"), QStringLiteral("Also make this symlink to the device."),
         QStringLiteral("path")},
    });
    // Ends the process itself for the help option and for unknown options, so the code below deals
    // only with a command line that parsed.
    p.process(app);

    // Declared outside the try block, because the handler at the end and the lambdas write to it;
    // it also outlives the instrument whose signals call them.
    QTextStream err(stderr);
    try {
        FakeInstrument::Options o;
        o.family = ParseFamily(p.value(QStringLiteral("model")));
        o.firmwareVersion = p.value(QStringLiteral("firmware"));
        // Set only on request, so that otherwise the default in Options stands.
        if (p.isSet(QStringLiteral("no-info")))
            o.infoLines = QStringList();
        o.byteRate = ParseRate(p, QStringLiteral("byte-rate"));
        o.rowReadbackMs = ParseRate(p, QStringLiteral("row-ms"));
        o.liveIntervalMs = int(ParseCount(p, QStringLiteral("live-ms"), 100));
        // ParseRate() returns 0 for an absent option, and here 0 has a meaning of its own: the
        // touch is read at once. The check keeps the instrument's usual delay from being
        // overwritten.
        if (p.isSet(QStringLiteral("touch-ms")))
            o.touchReadMs = ParseRate(p, QStringLiteral("touch-ms"));
        o.pngPath = p.value(QStringLiteral("png"));
        o.chunkSize = int(ParseCount(p, QStringLiteral("chunk"), 0));
        o.paceMs = int(ParseCount(p, QStringLiteral("pace"), 0));
        // -1 stands for "never"; 0 is a valid request to hang up before anything is sent. The
        // stall option below works the same way.
        o.cutAfter = ParseCount(p, QStringLiteral("cut"), -1);
        o.stalePrompt = p.isSet(QStringLiteral("stale-prompt"));
        o.noScreenDump = p.isSet(QStringLiteral("no-screen-dump"));
        o.noCard = p.isSet(QStringLiteral("no-card"));
        // Read directly because ParseCount() would refuse the negative lengths this option allows.
        // Without the option the result is 0.
        o.cardLengthError = p.value(QStringLiteral("sd-length-error")).toInt();
        o.stallAfter = ParseCount(p, QStringLiteral("stall"), -1);

        // Lives on the stack inside the try block, so its destructor runs on a normal return and
        // also when a later step throws.
        FakeInstrument instrument(o);
        instrument.Start();
        if (p.isSet(QStringLiteral("link")))
            instrument.MakeLink(p.value(QStringLiteral("link")));
        // Passing app as the context ties these three connections to it, which lets one
        // disconnect() below remove them together.
        QObject::connect(&instrument, &FakeInstrument::HungUp, &app,
                         [&err] { err << "line cut: the device hung up" << Qt::endl; });
        QObject::connect(&instrument, &FakeInstrument::LineReceived, &app,
                         [&err](const QString& line) { err << "> " << line << Qt::endl; });
        QObject::connect(&instrument, &FakeInstrument::TouchFelt, &app, [&err](QPoint at, int heldMs, bool longPress) {
            err << "touch felt at " << at.x() << " " << at.y() << ", held " << heldMs << " ms"
                << (longPress ? " (long press)" : "") << Qt::endl;
        });
        // The path is the only thing written to stdout, and endl flushes it, so a script can read
        // it through a pipe at once. The log goes to stderr. MakeLink() has been called by then,
        // so a script may wait for this line before using the link.
        QTextStream(stdout) << instrument.DevicePath() << Qt::endl;
        // Ctrl+C and kill leave through the destructor, which removes the link.
        if (::pipe(quitPipe) == 0) {
            // The handlers are installed only once the pipe is open and watched. If pipe() fails,
            // both signals keep their default action and end the process without running
            // destructors.
            auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
            QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
        }
        const int rc = app.exec();
        // The instrument is destroyed on leaving this block; anything it emits while going down
        // should no longer reach the log.
        QObject::disconnect(&instrument, nullptr, &app, nullptr);
        return rc;
    } catch (const std::exception& e) {
        err << "panelsnap-standin: " << e.what() << Qt::endl;
        return 1;
    }
}
