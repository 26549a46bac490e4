// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/filescommand.h"

#include "app/capturecommand.h"
#include "app/commandline.h"
#include "app/commandport.h"
#include "app/safefile.h"
#include "capture/capturesession.h"
#include "capture/cardreply.h"
#include "capture/cardsession.h"
#include "decode/types.h"

#include <QCommandLineParser>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <optional>

namespace {

// Turns the `files` arguments into checked options and carries them out on the instrument's card.
// Parsing checks the names without an instrument; the run opens the port, waits for the
// identification and checks them again for that instrument's family before it sends a card
// command. Card commands answer through signals, so each one runs in a local event loop that makes
// it a blocking call. Results go to stdout and messages to stderr. In the exit status, a file that
// could not be written outranks a card failure.
void printError(const QString& text) {
    std::fputs(qPrintable(QStringLiteral("panelsnap: ") + text + QLatin1Char('\n')), stderr);
}

void printOut(const QString& text) {
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    // Into a pipe stdout is usually block-buffered; the flush lets a script act on each path as
    // soon as its file is done.
    std::fflush(stdout);
}

// The facts, and what to do about them from a script.
QString commandLineText(const CardFailure& failure) {
    using R = CardFailure::Reason;
    const QString facts = cardFailureText(failure);
    switch (failure.reason) {
    case R::NoCard:
        return facts + QStringLiteral(" Insert the card and run the command again.");
    case R::NoFile:
        return facts + QStringLiteral(" \"panelsnap files list\" shows the card's files.");
    case R::NotSupported:
        return facts + QStringLiteral(" Check that -p names a NanoVNA-D/-H or a tinySA Ultra.");
    case R::NoAnswer:
        return facts + QStringLiteral(" Check that it is switched on and that -p names its port.");
    case R::Short:
    case R::OverLong:
    case R::Garbled:
        return facts + QStringLiteral(" Nothing was written; check the cable and run the command again.");
    case R::Disconnected:
        return facts + QStringLiteral(" Plug it in again and run the command again.");
    // These reasons have no advice to add and fall through to the bare facts. They are listed,
    // rather than left to a default label, so that a compiler can warn when a new reason is not
    // handled here.
    case R::Refused:
    case R::PortNotOpen:
    case R::Busy:
    case R::UnsendableName:
        break;
    }
    return facts;
}

// Whether the card can serve the rest of the names after this failure.
bool worthGoingOn(const CardFailure& failure) {
    using R = CardFailure::Reason;
    // These reasons concern a single file or reply, so the next name may still succeed. After the
    // others, such as NoCard or Disconnected, the remaining names are not tried.
    return failure.reason == R::NoFile || failure.reason == R::Refused || failure.reason == R::Short ||
           failure.reason == R::OverLong || failure.reason == R::Garbled;
}

// One card command in a local event loop: the failure, if any.
std::optional<CardFailure> runOne(CardSession& card, const std::function<void()>& start) {
    QEventLoop loop;
    std::optional<CardFailure> failure;
    const auto quit = [&loop] { loop.quit(); };
    // The success signals only end the loop here; what they carry is collected by connections that
    // runFiles makes itself before the call.
    const QMetaObject::Connection connections[] = {
        QObject::connect(&card, &CardSession::listed, &loop, quit),
        QObject::connect(&card, &CardSession::fileRead, &loop, quit),
        QObject::connect(&card, &CardSession::removed, &loop, quit),
        QObject::connect(&card, &CardSession::cancelled, &loop, quit),
        QObject::connect(&card, &CardSession::failed, &loop,
                         [&](const CardFailure& why) {
                             // Copied, because the signal's argument is a reference and the value
                             // is returned after the loop has ended.
                             failure = why;
                             loop.quit();
                         }),
    };
    start();
    loop.exec();
    // The slots refer to locals of this call, and `card` lives on to run the next command.
    for (const auto& c : connections)
        QObject::disconnect(c);
    return failure;
}

// Until the probe has told what the instrument is, so the names can be checked for its shell.
void waitUntilIdentified(CaptureSession& session) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // A closed session ends the wait as well, since nothing more will be identified on it.
        if (!session.isOpen() || session.state() == CaptureSession::State::Idle)
            loop.quit();
    });
    poll.start(20);
    // Upper bound of the wait: an instrument that never becomes idle must not hang the command.
    // The caller then goes on with whatever identity the session has.
    QTimer::singleShot(CardSession::lendWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

// Goes from the general to the particular: help, port, action, then the rules that tie names and
// options to that action. Whatever can be refused here is refused before a port is opened.
FilesOptions parseFilesArguments(const QStringList& arguments, QString* helpText) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists, fetches or deletes the files the instrument saved on its SD card (NanoVNA-D/-H, tinySA "
        "Ultra).\n"
        "  list               the files: name and size in bytes, separated by a tab\n"
        "  get NAME... [-o DIR]  writes each file, byte for byte, under its own name; prints the paths\n"
        "  rm NAME... --yes   deletes the files on the card"));
    parser.addHelpOption();
    const QCommandLineOption port(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("The serial device, as for capture. Default: the first port whose USB descriptor "
                       "names an instrument."),
        QStringLiteral("DEVICE"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("get: the folder to write into (made when missing). "
                                                   "Default: the current folder."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption yes(QStringLiteral("yes"), QStringLiteral("rm: yes, delete them."));
    parser.addOptions({port, output, yes});
    parser.addPositionalArgument(QStringLiteral("list|get|rm"), QStringLiteral("What to do."));
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("Files on the card."),
                                 QStringLiteral("[NAME...]"));
    // parse() only records errors and a request for help, whereas process() would print and end
    // the program by itself.
    if (!parser.parse(arguments))
        throw PanelError(parser.errorText());
    // Comes before the checks below, so that `files --help` is not refused for lacking an action.
    if (parser.isSet(QStringLiteral("help")) && helpText) {
        // Qt's text opens with a generic usage line; everything up to the first line break is
        // replaced by one that shows the three actions.
        QString text = parser.helpText();
        *helpText = text.replace(0, text.indexOf(u'\n'),
                                 QStringLiteral("Usage: panelsnap files [-p DEVICE] "
                                                "list | get NAME... [-o DIR] | rm "
                                                "NAME... --yes"));
        return {};
    }
    FilesOptions options;
    options.port = portArgument(parser, port);
    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        throw PanelError(QStringLiteral("Say what to do: list, get or rm."));
    // Taking the action off leaves just the names: `get a.bmp b.bmp` becomes Get with a.bmp and
    // b.bmp.
    const QString action = positional.takeFirst();
    if (action == QLatin1String("list"))
        options.action = FilesOptions::Action::List;
    else if (action == QLatin1String("get"))
        options.action = FilesOptions::Action::Get;
    else if (action == QLatin1String("rm"))
        options.action = FilesOptions::Action::Remove;
    else
        throw PanelError(QStringLiteral("Unknown action \"%1\": use list, get or rm.").arg(action));
    options.names = positional;
    if (options.action == FilesOptions::Action::List && !options.names.isEmpty())
        throw PanelError(QStringLiteral("list takes no names (\"%1\").").arg(options.names.first()));
    if (options.action != FilesOptions::Action::List && options.names.isEmpty())
        throw PanelError(QStringLiteral("Name the files to %1.").arg(action));
    if (parser.isSet(output) && options.action != FilesOptions::Action::Get)
        throw PanelError(QStringLiteral("-o is for get."));
    options.folder = parser.value(output);
    // value() is empty both for a missing -o and for `-o ""`. Only isSet() tells them apart, and
    // the second must not quietly mean the current folder.
    if (parser.isSet(output) && options.folder.isEmpty())
        throw PanelError(QStringLiteral("The output folder name is empty."));
    if (options.action == FilesOptions::Action::Remove && !parser.isSet(yes))
        throw PanelError(
            QStringLiteral("rm deletes the files on the instrument's card for good: add --yes."));
    // The command word shares the line with the name, so its length counts in the check. For List
    // the choice does not matter: there are no names and the loop below does not run.
    const qsizetype commandLength = qstrlen(cardCommandWord(
        options.action == FilesOptions::Action::Get ? CardReply::Command::Read : CardReply::Command::Delete));
    for (const QString& name : std::as_const(options.names)) {
        QString problem = CardFiles::nameProblem(name, commandLength);
        // `get` saves under the last part of the name only. "DCIM/" leaves an empty part and
        // "DCIM/.." leaves "..", and neither can be a file to write.
        const QString fileName = QFileInfo(name).fileName();
        if (problem.isEmpty() && options.action == FilesOptions::Action::Get &&
            (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")))
            problem = QStringLiteral("\"%1\" names no file.").arg(name);
        if (!problem.isEmpty())
            throw PanelError(problem);
    }
    return options;
}

int runFiles(const FilesOptions& options) {
    CaptureSession session;
    // Declared after the session it is built on, so it is destroyed first.
    CardSession card(session);
    CaptureOptions portOptions;
    portOptions.port = options.port;
    try {
        // Identification is asked for because the line limit below depends on the instrument's
        // family.
        openCommandSession(session, portOptions, true);
    } catch (const PanelError& e) {
        printError(QString::fromUtf8(e.what()));
        return ExitNoScreen;
    }
    waitUntilIdentified(session);
    const qsizetype commandLength =
        qstrlen(cardCommandWord(options.action == FilesOptions::Action::Remove ? CardReply::Command::Delete
                                                                               : CardReply::Command::Read));
    // All names are checked before the first command, so that a bad name at the end of the list
    // does not leave an `rm` half done.
    for (const QString& name : options.names) {
        const QString problem =
            CardFiles::nameProblem(name, commandLength, CardFiles::lineLimit(session.identity().family));
        if (!problem.isEmpty()) {
            printError(problem);
            session.close();
            return ExitUsage;
        }
    }

    int status = ExitWritten;
    if (options.action == FilesOptions::Action::List) {
        QVector<CardFile> files;
        // runOne returns only the failure; the list itself arrives here, in a variable that
        // outlives the loop.
        QObject::connect(&card, &CardSession::listed, &card,
                         [&](const QVector<CardFile>& listed) { files = listed; });
        if (const auto failure = runOne(card, [&] { card.list(); })) {
            printError(commandLineText(*failure));
            status = ExitNoScreen;
        }
        for (const CardFile& f : files)
            printOut(QStringLiteral("%1\t%2").arg(f.name).arg(f.size));
        session.close();
        return status;
    }

    const QDir folder(options.folder.isEmpty() ? QDir::currentPath() : options.folder);
    // Done before the first read, so that a folder that cannot be made costs no transfer. mkpath()
    // also makes missing parents.
    if (options.action == FilesOptions::Action::Get && !folder.exists() && !QDir().mkpath(folder.path())) {
        printError(
            QStringLiteral("Cannot make the folder \"%1\".").arg(QDir::toNativeSeparators(folder.path())));
        session.close();
        return ExitNotWritten;
    }
    const bool terminal = stderrIsTerminal();
    const QLocale locale;
    QObject::connect(&card, &CardSession::progress, &card,
                     [&, shown = -1](qint64 bytes, qint64 total) mutable {
                         // Multiplied before dividing, in 64 bits: 512 of 2048 bytes is 51200 /
                         // 2048 = 25, where 512 / 2048 would give 0. An unknown total counts as 0
                         // percent.
                         const int percent = total > 0 ? int(bytes * 100 / total) : 0;
                         // `shown` lives in the lambda from one call to the next, so the bar is
                         // redrawn only when the percentage moves, and not at all when stderr goes
                         // to a file.
                         if (!terminal || percent == shown)
                             return;
                         shown = percent;
                         std::fprintf(stderr, "\r%s", qPrintable(progressBar(bytes, percent, locale)));
                     });
    for (const QString& name : options.names) {
        std::optional<CardFailure> failure;
        if (options.action == FilesOptions::Action::Get) {
            QByteArray bytes;
            // Connected anew for each name, because it fills this round's `bytes`. It has to be
            // disconnected before `bytes` goes out of scope, as `card` would keep the connection
            // alive.
            const auto keep = QObject::connect(&card, &CardSession::fileRead, &card,
                                               [&](const QString&, const QByteArray& b) { bytes = b; });
            failure = runOne(card, [&] { card.read(name); });
            QObject::disconnect(keep);
            // Wipes the progress bar, so that the path or message that follows starts on an empty
            // line.
            if (terminal)
                std::fputs("\r\033[K", stderr);
            if (!failure) {
                // Folders in the card's name are dropped: "DCIM/a.bmp" is written as a.bmp
                // directly in the output folder.
                const QString path = folder.absoluteFilePath(QFileInfo(name).fileName());
                try {
                    writeFileSafely(path, bytes);
                    printOut(QDir::toNativeSeparators(path));
                } catch (const PanelError& e) {
                    // A failed write does not end the loop; the remaining names are still fetched.
                    printError(QString::fromUtf8(e.what()));
                    status = ExitNotWritten;
                }
            }
        } else {
            // The name is printed only after the card has confirmed, so stdout lists exactly what
            // was deleted.
            failure = runOne(card, [&] { card.remove(name); });
            if (!failure)
                printOut(name);
        }
        if (failure) {
            printError(commandLineText(*failure));
            if (status == ExitWritten)
                status = ExitNoScreen;
            if (!worthGoingOn(*failure))
                break;
        }
    }
    session.close();
    return status;
}
