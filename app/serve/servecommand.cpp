// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/servecommand.h"

#include "app/commandline.h"
#include "app/serve/accesstoken.h"
#include "app/serve/servedinstrument.h"
#include "app/windowslots.h"
#include "decode/types.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>
#include <csignal>
#include <cstdio>

namespace {

// Carries `panelsnap serve` from its arguments to an exit status. parseServeArguments builds the
// ServeOptions, and its helpers for the listen address and the TLS files throw PanelError on bad
// input, which runServeCommand prints and turns into a status. runServeCommand then creates one
// ServedInstrument per device, lends their sessions to a ShareServer and starts the server before
// any port is opened. While the event loop runs, one timer retries absent instruments and another
// watches the flag set by the signal handler. Shutdown goes in order: the retries, the server,
// then the instruments.
const QString usageHint = QStringLiteral("\nTry \"panelsnap serve --help\".");
// Also the longest wait, while the event loop is free, before a returned device is tried again.
constexpr int reopenIntervalMs = 1000;

// volatile sig_atomic_t is the type that a signal handler may portably write.
volatile std::sig_atomic_t g_stopRequested = 0;

// Only sets the flag, because QCoreApplication::quit() may not be called from a signal handler;
// stopPoll in runServeCommand does that.
void requestStop(int) {
    g_stopRequested = 1;
}

void printError(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("panelsnap: ") + text + QLatin1Char('\n')), stderr);
}

QByteArray readFile(const QString& path, const char* what) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PanelError(QStringLiteral("Cannot read the %1 \"%2\": %3")
                             .arg(QLatin1String(what), path, file.errorString()));
    return file.readAll();
}

QSslConfiguration tlsConfiguration(const QString& certPath, const QString& keyPath) {
    const QList<QSslCertificate> chain =
        QSslCertificate::fromData(readFile(certPath, "certificate"), QSsl::Pem);
    if (chain.isEmpty())
        throw PanelError(QStringLiteral("\"%1\" holds no PEM certificate.").arg(certPath));
    const QByteArray keyBytes = readFile(keyPath, "key");
    QSslKey key;
    // QSslKey has to be told the algorithm, so each one is tried until the key parses. No
    // passphrase is given, so an encrypted key stays null and ends in the error below.
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        key = QSslKey(keyBytes, algorithm, QSsl::Pem);
        if (!key.isNull())
            break;
    }
    if (key.isNull())
        throw PanelError(QStringLiteral("\"%1\" holds no unencrypted PEM private key.").arg(keyPath));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Browsers are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

QString serveHelp(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // Only the first line, Qt's own usage line, is replaced; the option list after it stays.
    const qsizetype end = text.indexOf(u'\n');
    text.replace(0, end, QStringLiteral("Usage: panelsnap serve [options]"));
    return text + QStringLiteral(
                      "\nThe first line printed is the link to open, token included; with several -p, the "
                      "page that lists the instruments, each at /1/, /2/ ... in the order given. Anyone "
                      "with the link sees the screens and may touch them: share it like a password.\n"
                      "Exit status: 0 stopped by SIGINT or SIGTERM, 1 the address cannot be taken, "
                      "2 wrong usage.\n");
}

} // namespace

std::pair<QHostAddress, quint16> parseListenAddress(const QString& text) {
    // The last colon is the separator, since an IPv6 address has colons too: "[::1]:8765" splits
    // at 5 into "[::1]" and "8765". A missing colon and an empty host (":8765") are both refused.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        throw PanelError(QStringLiteral("The address \"%1\" is not ADDRESS:PORT.").arg(text));
    QString host = text.left(colon);
    bool ok = false;
    const uint port = text.mid(colon + 1).toUInt(&ok);
    // Empty text, a minus sign or trailing letters make toUInt fail; the range test keeps the cast
    // to quint16 from wrapping. Port 0 is accepted.
    if (!ok || port > 65535)
        throw PanelError(QStringLiteral("The port in \"%1\" is not a number from 0 to 65535.").arg(text));
    // QHostAddress takes "::1" without the brackets, which only set the address apart from the
    // port.
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    QHostAddress address;
    // localhost is mapped to the IPv4 loopback without a lookup. Other host names fail, because
    // setAddress parses addresses and resolves nothing.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(host))
        throw PanelError(
            QStringLiteral("\"%1\" is not an IP address (e.g. 127.0.0.1 or 0.0.0.0).").arg(host));
    return {address, quint16(port)};
}

ServeOptions parseServeArguments(const QStringList& arguments, QString* helpText) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Serves the instrument's screen, live and with touch, to any browser; no display "
                       "needed. Stops on SIGINT or SIGTERM."));
    parser.addHelpOption();
    const QCommandLineOption port(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("The serial device (default: the first instrument found); several -p serve "
                       "each instrument on its own page."),
        QStringLiteral("DEVICE"));
    const QCommandLineOption model({QStringLiteral("m"), QStringLiteral("model")},
                                   QStringLiteral("The model: a settings name or auto (default)."),
                                   QStringLiteral("NAME"), QStringLiteral("auto"));
    const QCommandLineOption listen(
        QStringLiteral("listen"),
        QStringLiteral("Where to listen (default 127.0.0.1:8765; 0.0.0.0:8765 for "
                       "every network)."),
        QStringLiteral("ADDRESS:PORT"), QStringLiteral("127.0.0.1:8765"));
    const QCommandLineOption token(
        QStringLiteral("token"),
        QStringLiteral("The token in the link (default: 128 random bits, new at each "
                       "start); letters, digits and - . _ ~"),
        QStringLiteral("TOKEN"));
    const QCommandLineOption viewOnly(
        QStringLiteral("view-only"),
        QStringLiteral("Show the screen only: touches from browsers are refused."));
    const QCommandLineOption cert(
        QStringLiteral("cert"), QStringLiteral("TLS certificate (PEM), with --key."), QStringLiteral("FILE"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("TLS private key (PEM), with --cert."),
                                 QStringLiteral("FILE"));
    parser.addOptions({port, model, listen, token, viewOnly, cert, key});
    // The default options returned here are not meant to be used: runServeCommand checks the help
    // text before it looks at them.
    if (!parseSubcommand(parser, arguments, helpText, [&parser] { return serveHelp(parser); }))
        return {};
    ServeOptions options;
    for (const QString& device : parser.values(port)) {
        if (device.isEmpty())
            throw PanelError(QStringLiteral("The port name is empty."));
        // Compared by port identity rather than by spelling, so two names with the same identity
        // are refused even if their texts differ.
        for (const QString& earlier : std::as_const(options.ports))
            if (WindowSlots::portIdentity(earlier) == WindowSlots::portIdentity(device))
                throw PanelError(QStringLiteral("The port %1 is given twice (as %2): each -p names "
                                                "another instrument.")
                                     .arg(device, earlier));
        options.ports << device;
    }
    options.model = modelFromName(parser.value(model));
    std::tie(options.share.address, options.share.port) = parseListenAddress(parser.value(listen));
    // Without --token the field keeps its default from ShareServer::Options.
    if (parser.isSet(token)) {
        if (!AccessToken::isUsable(parser.value(token)))
            throw PanelError(QStringLiteral("The token must be 1 to 256 letters, digits or - . _ ~"));
        options.share.token = parser.value(token).toLatin1();
    }
    options.share.viewOnly = parser.isSet(viewOnly);
    // True when exactly one of the two is given.
    if (parser.isSet(cert) != parser.isSet(key))
        throw PanelError(QStringLiteral("--cert and --key go together."));
    if (parser.isSet(cert))
        options.share.tls = tlsConfiguration(parser.value(cert), parser.value(key));
    options.share.drivesLive = true;
    return options;
}

int runServeCommand(const QStringList& arguments) {
    ServeOptions options;
    QString help;
    try {
        // mid(2) drops the program name and `serve`. A program name is put back in front because
        // QCommandLineParser skips the first entry.
        options = parseServeArguments(QStringList{QStringLiteral("panelsnap")} + arguments.mid(2), &help);
    } catch (const PanelError& e) {
        printError(QString::fromUtf8(e.what()) + usageHint);
        return ExitUsage;
    }
    if (!help.isEmpty()) {
        std::fputs(qPrintable(help), stdout);
        return ExitWritten;
    }

    // Without -p the list holds one empty name, which ServedInstrument takes as "the first
    // instrument found", so the loop below still runs once.
    const QStringList devices = options.ports.isEmpty() ? QStringList{QString()} : options.ports;
    // Declared before `server`, and so destroyed after it: the server holds pointers to these
    // sessions. The unique_ptrs keep the sessions at fixed addresses while the vector grows.
    std::vector<std::unique_ptr<ServedInstrument>> instruments;
    QList<ShareServer::Instrument> shared;
    for (const QString& device : devices) {
        instruments.push_back(std::make_unique<ServedInstrument>(device, options.model, devices.size() > 1));
        shared.append({&instruments.back()->session(), device});
    }
    ShareServer server(shared);
    // Started before the first reopen(), so when the address is taken the command ends without
    // having opened a port.
    try {
        server.start(options.share);
    } catch (const PanelError& e) {
        printError(QStringLiteral("Cannot listen on %1:%2: %3")
                       .arg(options.share.address.toString())
                       .arg(options.share.port)
                       .arg(QString::fromUtf8(e.what())));
        return ExitNoScreen;
    }
    std::fputs(qPrintable(server.url() + QLatin1Char('\n')), stdout);
    // The instruments' own pages follow for scripts; the first line stays the one to open.
    if (instruments.size() > 1)
        for (int i = 0; i < server.instrumentCount(); ++i)
            std::fputs(qPrintable(QStringLiteral("%1\t%2\n").arg(server.instrumentUrl(i), devices[i])),
                       stdout);
    // Output to a pipe is buffered in full, so without the flush a script would wait for the link
    // while the event loop runs.
    std::fflush(stdout);

    // Viewer counts go to stderr, which leaves stdout to the links.
    QObject::connect(&server, &ShareServer::viewersChanged, &server, [](int count) {
        std::fprintf(stderr, "panelsnap: %d viewer%s\n", count, count == 1 ? "" : "s");
    });
    // An absent or unplugged instrument is waited for: its page says so meanwhile.
    QTimer reopenTimer;
    reopenTimer.setInterval(reopenIntervalMs);
    for (size_t i = 0; i < instruments.size(); ++i) {
        ServedInstrument* instrument = instruments[i].get();
        // Connected to the server before the first reopen(), so that even the first failure shows
        // on the page. That call is made directly because the timer first fires only after a full
        // interval.
        instrument->showNoticesOn(server, int(i));
        QObject::connect(&reopenTimer, &QTimer::timeout, instrument, &ServedInstrument::reopen);
        instrument->reopen();
    }
    reopenTimer.start();

    // Cleared before the handlers are installed, so a stop left over from an earlier call does not
    // end this one.
    g_stopRequested = 0;
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    QTimer stopPoll;
    // Turns the flag into a normal quit on the event loop; at 100 ms a tick, a signal takes effect
    // within about a tenth of a second.
    QObject::connect(&stopPoll, &QTimer::timeout, &stopPoll, [] {
        if (g_stopRequested)
            QCoreApplication::quit();
    });
    stopPoll.start(100);
    QCoreApplication::exec();

    // Stopped first, so that no tick reopens a session closed below.
    reopenTimer.stop();
    server.stop();
    // Leaves each instrument as it was found: "refresh off" goes out before the port closes.
    for (const auto& instrument : instruments)
        instrument->close();
    // The default handling comes back only after the instruments are closed. Until then a second
    // signal just sets the flag again and cannot cut the closing short.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    return ExitWritten;
}
