#include "fake_instrument.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
QString ModelList() {
    QStringList items;
    for (int i = 0; i < modelCount(); ++i)
        items << QStringLiteral("%1 %2 (\"%3\")")
                     .arg(i)
                     .arg(QString::fromUtf8(modelAt(i).caption),
                          QString::fromLatin1(modelAt(i).settingsName));
    return items.join(QStringLiteral(", "));
}

int ParseModel(const QString& text) {
    bool isNumber = false;
    const int n = text.toInt(&isNumber);
    if (isNumber && n >= 0 && n < modelCount())
        return n;
    if (const auto m = findModelBySettingsName(text))
        return *m;
    throw PanelError(
        QStringLiteral("Unknown model \"%1\": give a number or a settings name: %2").arg(text, ModelList()));
}

qint64 ParseCount(const QCommandLineParser& p, const QString& name, qint64 fallback) {
    if (!p.isSet(name))
        return fallback;
    bool ok = false;
    const qint64 v = p.value(name).toLongLong(&ok);
    if (!ok || v < 0)
        throw PanelError(QStringLiteral("--%1 takes a number of 0 or more").arg(name));
    return v;
}

int quitPipe[2] = {-1, -1};
// Only a write is safe in a signal handler; the event loop does the quitting.
void OnSignal(int) {
    const char c = 'q';
    [[maybe_unused]] const auto n = ::write(quitPipe[1], &c, 1);
}
} // namespace

int main(int argc, char* argv[]) {
    // Only the test screen's labels need a font; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("panelsnap-standin"));

    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Acts as a NanoVNA or tinySA on a pseudo-terminal. Prints the device path, "
                       "then answers \"capture\" until it is stopped."));
    p.addHelpOption();
    p.addOptions({
        {{QStringLiteral("m"), QStringLiteral("model")},
         QStringLiteral("Instrument: %1; the number or the settings name.").arg(ModelList()),
         QStringLiteral("model"),
         QStringLiteral("0")},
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
        {QStringLiteral("link"), QStringLiteral("Also make this symlink to the device."),
         QStringLiteral("path")},
    });
    p.process(app);

    QTextStream err(stderr);
    try {
        FakeInstrument::Options o;
        o.model = ParseModel(p.value(QStringLiteral("model")));
        o.pngPath = p.value(QStringLiteral("png"));
        o.chunkSize = int(ParseCount(p, QStringLiteral("chunk"), 0));
        o.paceMs = int(ParseCount(p, QStringLiteral("pace"), 0));
        o.cutAfter = ParseCount(p, QStringLiteral("cut"), -1);
        o.stalePrompt = p.isSet(QStringLiteral("stale-prompt"));
        o.noScreenDump = p.isSet(QStringLiteral("no-screen-dump"));

        FakeInstrument instrument(o);
        instrument.Start();
        if (p.isSet(QStringLiteral("link")))
            instrument.MakeLink(p.value(QStringLiteral("link")));
        QObject::connect(&instrument, &FakeInstrument::HungUp, &app,
                         [&err] { err << "line cut: the device hung up" << Qt::endl; });
        QObject::connect(&instrument, &FakeInstrument::LineReceived, &app,
                         [&err](const QString& line) { err << "> " << line << Qt::endl; });
        QTextStream(stdout) << instrument.DevicePath() << Qt::endl;
        // Ctrl+C and kill leave through the destructor, which removes the link.
        if (::pipe(quitPipe) == 0) {
            auto* notifier = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, &app);
            QObject::connect(notifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
            std::signal(SIGINT, OnSignal);
            std::signal(SIGTERM, OnSignal);
        }
        const int rc = app.exec();
        QObject::disconnect(&instrument, nullptr, &app, nullptr);
        return rc;
    } catch (const std::exception& e) {
        err << "panelsnap-standin: " << e.what() << Qt::endl;
        return 1;
    }
}
