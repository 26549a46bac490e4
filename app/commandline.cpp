// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/commandline.h"

#include "app/capturecommand.h"
#include "app/filescommand.h"
#include "app/recordcommand.h"
#include "app/seriescommand.h"
#include "app/serialportlist.h"
#include "decode/models.h"
#include "decode/types.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>
#include <panelsnap_version.h>

namespace {

// Decides whether the program runs as a command, parses the arguments and starts the chosen
// subcommand. runCommandLine() dispatches on the first argument; the option parsers it calls
// report wrong usage by throwing PanelError, which it turns into a message and the usage exit
// status. parseSubcommand() and portArgument() hold the checks that do not depend on one command.
// Help text travels back through a string the caller must look at before it uses the options,
// since these are only defaults when help was asked for.
const QString programName = QStringLiteral("panelsnap");

void printOut(const QString& text) {
    std::fputs(qPrintable(text), stdout);
    // Flushing at once lets a reader on a pipe see each text when it is printed, not when the
    // buffer fills up.
    std::fflush(stdout);
}

void printError(const QString& text) {
    std::fputs(qPrintable(programName + QStringLiteral(": ") + text + QLatin1Char('\n')), stderr);
}

// Returns the exit status, so a caller can report and leave in one statement. With "ports" as
// subcommand the hint reads: Try "panelsnap ports --help".
int usageError(const QString& text, const QString& subcommand = QString()) {
    const QString help = subcommand.isEmpty() ? programName : programName + u' ' + subcommand;
    printError(text + QStringLiteral("\nTry \"%1 --help\".").arg(help));
    return ExitUsage;
}

// QCommandLineParser names the program by the path it was started with.
QString subcommandHelp(const QCommandLineParser& parser, const QString& subcommand) {
    QString text = parser.helpText();
    const qsizetype end = text.indexOf(u'\n');
    // Only the first line, up to the line break, is replaced; the description and the option list
    // below it stay as Qt made them.
    return text.replace(0, end, QStringLiteral("Usage: %1 %2 [options]").arg(programName, subcommand));
}

bool isHelp(const QString& argument) {
    return argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
           argument == QLatin1String("-?") || argument == QLatin1String("--help-all");
}

bool isVersion(const QString& argument) {
    return argument == QLatin1String("-v") || argument == QLatin1String("--version");
}

// Names compare in any letter case, with blanks, dashes, dots and brackets ignored: "H4", "h 4"
// and "NanoVNA-H 4" are the same model.
QString comparableName(const QString& name) {
    QString key;
    for (QChar c : name)
        if (c.isLetterOrNumber())
            key += c.toLower();
    return key;
}

// Names users meet outside the settings file and the captions: the stand-in's families, the
// firmware's own names. Each is a comparableName().
const std::pair<const char*, const char*> modelAliases[] = {
    {"h", "Tavro"},           {"nanovnah", "Tavro"},      {"nanovnad", "Tavro"},       {"nanovna", "Tavro"},
    {"litevna", "V2"},        {"nanovnav2", "V2"},        {"tinysa4", "tinySA Ultra"}, {"xh4", "H 4"},
    {"xh", "Tavro"},          {"nanovnaxh4", "H 4"},      {"nanovnaxh28", "Tavro"},    {"fv3", "F v3.1"},
    {"nanovnafv3", "F v3.1"}, {"jnc", "JNCRadio VNA 3G"},
};

// The extensions a picture is written with; anything else would be PNG bytes under a false name.
const QStringList writtenSuffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("bmp"), QStringLiteral("gif")};

// Built from the model table, so the help and the error for an unknown model follow the table when
// it changes. Two models give: "A", "B" or auto.
QString modelNames() {
    QStringList names;
    for (const ModelInfo& model : modelTable())
        names << QStringLiteral("\"%1\"").arg(QString::fromUtf8(model.settingsName));
    return names.join(QStringLiteral(", ")) + QStringLiteral(" or auto");
}

QString mainHelp() {
    return QStringLiteral(
        "Usage: panelsnap [COMMAND] [OPTIONS]\n"
        "Captures the screen of a NanoVNA or tinySA over its USB serial port.\n"
        "Without a command, opens the window.\n"
        "\n"
        "Commands:\n"
        "  capture   fetch the instrument's screen and write it to a picture file\n"
        "  record    record the live screen into an animated GIF or WebP\n"
        "  files     list, fetch or delete the screenshots saved on the instrument's SD card\n"
        "  ports     list the serial ports and the instruments on them\n"
        "  serve     serve the instrument's live screen to browsers\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help\n"
        "  -v, --version  show the version\n"
        "\n"
        "\"panelsnap COMMAND --help\" lists the options of a command.\n"
        "\n"
        "Examples:\n"
        "  panelsnap capture                     the first instrument found, date-and-time name\n"
        "  panelsnap capture -p /dev/ttyACM0 -m H4 -o sweep.png\n"
        "  panelsnap capture -o - | display      the picture on standard output\n"
        "  panelsnap record -o sweep.gif --seconds 30\n"
        "  panelsnap files get VNA_250102_101112.bmp -o shots\n"
        "  panelsnap ports --probe               the serial ports, asking each device\n"
        "\n"
        "Exit status: 0 written, 1 no screen (or file) from the instrument, 2 wrong usage,\n"
        "3 the file could not be written.\n");
}

int runPorts(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists the serial ports: device, USB VID:PID, product and the instrument its USB "
                       "descriptor names, separated by tabs."));
    parser.addHelpOption();
    const QCommandLineOption probe(QStringLiteral("probe"),
                                   QStringLiteral("Also open each port and ask the device what it is."));
    parser.addOption(probe);
    // parse() returns false on a bad option, where process() would end the program itself; this
    // way the message and the exit status stay in our hands.
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), QStringLiteral("ports"));
    // Help comes before the check for stray arguments, so "ports --help x" still shows the help.
    if (parser.isSet(QStringLiteral("help"))) {
        printOut(subcommandHelp(parser, QStringLiteral("ports")));
        return ExitWritten;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(
            QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()),
            QStringLiteral("ports"));
    const QList<SerialPortEntry> ports = availableSerialPorts();
    // No port is not a failure: the note goes to standard error, the list on standard output stays
    // empty and the status is still ExitWritten.
    if (ports.isEmpty())
        printError(QStringLiteral("No serial port was found."));
    for (const SerialPortEntry& port : ports) {
        QString line = portLine(port);
        // Each line is printed as soon as its own port has been asked, so a slow device does not
        // hold back the lines before it.
        if (parser.isSet(probe))
            line += u'\t' + probePort(port.device);
        printOut(line + u'\n');
    }
    return ExitWritten;
}

} // namespace

// A first argument without a dash counts as a command, even an unknown or empty one, so that a
// typing error gets a message. Of the dashed ones only help and version count: "-platform xcb"
// gives false.
bool wantsCommandLine(const QStringList& arguments) {
    if (arguments.size() < 2)
        return false;
    const QString& first = arguments.at(1);
    return !first.startsWith(u'-') || isHelp(first) || isVersion(first);
}

// Gives the index in the model table, or nothing for "auto", which leaves the model to be
// identified. Any other name that is not found throws.
std::optional<int> modelFromName(const QString& name) {
    const QString wanted = comparableName(name);
    if (wanted == QLatin1String("auto"))
        return std::nullopt;
    // The table is searched before the aliases, so an alias cannot hide a model's own name or
    // caption.
    for (int i = 0; i < modelCount(); ++i)
        if (wanted == comparableName(QLatin1String(modelAt(i).settingsName)) ||
            wanted == comparableName(QString::fromUtf8(modelAt(i).caption)))
            return i;
    // `wanted` is already reduced while the alias is compared as it stands, so a new alias must be
    // in lower case without blanks or dashes. If the table has no match, "X-H4" becomes "xh4" and
    // leads to "H 4".
    for (const auto& [alias, settingsName] : modelAliases)
        if (wanted == QLatin1String(alias))
            return findModelBySettingsName(QLatin1String(settingsName));
    throw PanelError(QStringLiteral("Unknown model \"%1\": use %2.").arg(name, modelNames()));
}

// Completes or checks the extension. "sweep" and "sweep." both become "sweep.png", "sweep.PNG"
// stays as typed, and "sweep.tiff" throws.
QString outputFileName(const QString& output) {
    // A dash means standard output and an existing folder has no extension to check, so both pass
    // unchanged.
    if (output == QLatin1String("-") || QFileInfo(output).isDir())
        return output;
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (suffix.isEmpty())
        return output.endsWith(u'.') ? output + QStringLiteral("png") : output + QStringLiteral(".png");
    // The suffix is whatever follows the last dot, so a name such as "run1.2" is refused for its
    // suffix "2" and does not get .png added.
    if (!writtenSuffixes.contains(suffix))
        throw PanelError(QStringLiteral("PanelSnap does not write .%1 files: name the picture .png, .jpg, "
                                        ".bmp or .gif, or leave the extension out for PNG.")
                             .arg(suffix));
    return output;
}

// Throws PanelError for wrong usage. When help is asked for, the text goes to `helpText` and the
// returned options are defaults that must not be run.
CaptureOptions parseCaptureArguments(const QStringList& arguments, QString* helpText) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Fetches the instrument's screen and writes it as a picture; prints the file's path."));
    parser.addHelpOption();
    const QCommandLineOption port(
        {QStringLiteral("p"), QStringLiteral("port")},
        QStringLiteral("The serial device. A bare name (ttyACM0, COM3) is the system's device of that "
                       "name; a path with a slash (/dev/ttyACM0, ./ttyV0) opens as given. Default: the "
                       "first port whose USB descriptor names an instrument."),
        QStringLiteral("DEVICE"));
    const QCommandLineOption model(
        {QStringLiteral("m"), QStringLiteral("model")},
        QStringLiteral("The model: %1 (default: identify it). The window's captions (\"NanoVNA-H 4\") "
                       "and short names (H4, LiteVNA) are taken too, in any letter case.")
            .arg(modelNames()),
        QStringLiteral("NAME"), QStringLiteral("auto"));
    const QCommandLineOption output(
        {QStringLiteral("o"), QStringLiteral("output")},
        QStringLiteral("The picture file: .png, .jpg, .bmp or .gif by its extension; a name without one gets "
                       ".png. \"-\" writes the PNG to standard output. Default: the date and time, in the "
                       "current folder."),
        QStringLiteral("FILE"));
    const QCommandLineOption raw(QStringLiteral("raw"),
                                 QStringLiteral("Fetch the screen uncompressed even where the firmware can "
                                                "compress it."));
    const QCommandLineOption invert(QStringLiteral("invert"), QStringLiteral("Invert the colours."));
    const QCommandLineOption scale(QStringLiteral("scale"),
                                   QStringLiteral("Enlarge N times (1 to 4) with whole pixels."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption every(
        QStringLiteral("every"),
        QStringLiteral("A series: a picture every SECONDS, each path printed as it is written. In the "
                       "name, %n is the picture's number and %t the date and time."),
        QStringLiteral("SECONDS"));
    const QCommandLineOption count(QStringLiteral("count"),
                                   QStringLiteral("With --every: stop after N pictures (default: at Ctrl+C)."),
                                   QStringLiteral("N"));
    parser.addOptions({port, model, output, raw, invert, scale, every, count});
    // The help is passed as a function, so it is put together only if it is needed.
    if (!parseSubcommand(parser, arguments, helpText,
                         [&parser] { return subcommandHelp(parser, QStringLiteral("capture")); }))
        return {};

    CaptureOptions options;
    options.port = portArgument(parser, port);
    // Without -m the parser supplies the option's default "auto", so modelFromName() needs no
    // separate case for a missing option.
    options.model = modelFromName(parser.value(model));
    options.output = parser.value(output);
    // isSet() tells an empty name given with -o from no -o at all. Only the second may leave the
    // output empty, which later means a name from the date and time.
    if (parser.isSet(output) && options.output.isEmpty())
        throw PanelError(QStringLiteral("The output file name is empty."));
    if (!options.output.isEmpty())
        options.output = outputFileName(options.output);
    options.raw = parser.isSet(raw);
    options.invert = parser.isSet(invert);
    bool ok = false;
    options.scale = parser.value(scale).toInt(&ok);
    // `ok` catches text that is no whole number, such as "2.5" or "x"; the range check catches 0
    // and 5.
    if (!ok || options.scale < 1 || options.scale > 4)
        throw PanelError(
            QStringLiteral("The scale must be 1, 2, 3 or 4, not \"%1\".").arg(parser.value(scale)));
    // An option that was not given goes in as a null string. What ends up in options.every decides
    // in runCommandLine() between a series and a single capture.
    parseSeriesOptions(parser.isSet(every) ? parser.value(every) : QString(),
                       parser.isSet(count) ? parser.value(count) : QString(), options);
    return options;
}

// Returns the exit status of the process. Each branch returns, so the code below the commands sees
// only help, version and unknown words.
int runCommandLine(const QStringList& arguments) {
    // value() gives an empty string when there is no such argument, where at() would be out of
    // range.
    const QString first = arguments.value(1);
    // The rest, with the program name in front as QCommandLineParser expects.
    const QStringList rest = QStringList{programName} + arguments.mid(2);
    if (first == QLatin1String("capture")) {
        CaptureOptions options;
        QString help;
        // Only the parsing is inside the try block. An exception from the run itself must not be
        // reported as wrong usage.
        try {
            options = parseCaptureArguments(rest, &help);
        } catch (const PanelError& e) {
            return usageError(QString::fromUtf8(e.what()), first);
        }
        // A non-empty text is the only sign that help was asked for, so it is checked before the
        // options are used.
        if (!help.isEmpty()) {
            printOut(help);
            return ExitWritten;
        }
        return options.every > 0 ? runSeries(options) : runCapture(options);
    }
    if (first == QLatin1String("record")) {
        RecordOptions options;
        QString help;
        try {
            options = parseRecordArguments(rest, &help);
        } catch (const PanelError& e) {
            return usageError(QString::fromUtf8(e.what()), first);
        }
        if (!help.isEmpty()) {
            printOut(help);
            return ExitWritten;
        }
        return runRecord(options);
    }
    if (first == QLatin1String("files")) {
        FilesOptions options;
        QString help;
        try {
            options = parseFilesArguments(rest, &help);
        } catch (const PanelError& e) {
            return usageError(QString::fromUtf8(e.what()), first);
        }
        if (!help.isEmpty()) {
            printOut(help);
            return ExitWritten;
        }
        return runFiles(options);
    }
    // The ports command parses its own arguments and reports wrong usage itself, so nothing is
    // caught here.
    if (first == QLatin1String("ports"))
        return runPorts(rest);
    // Help and version must stand alone. With more arguments they fall through to the dash check
    // below and end as wrong usage.
    if (isHelp(first) && arguments.size() == 2) {
        printOut(mainHelp());
        return ExitWritten;
    }
    if (isVersion(first) && arguments.size() == 2) {
        printOut(QStringLiteral("PanelSnap %1\n"
                                "Licence GPL-3.0-or-later: GNU GPL version 3 or later "
                                "<https://gnu.org/licenses/gpl.html>.\n"
                                "This is free software: you are free to change and redistribute it.\n"
                                "There is NO WARRANTY, to the extent permitted by law.\n")
                     .arg(QStringLiteral(PANELSNAP_VERSION)));
        return ExitWritten;
    }
    if (first.startsWith(u'-'))
        return usageError(QStringLiteral("Unexpected arguments after \"%1\".").arg(first));
    return usageError(
        QStringLiteral("Unknown command \"%1\": use capture, record, files, ports or serve.").arg(first));
}

// There are three ways out: true to go on with the options, false when the help has been stored,
// and PanelError for a bad option or a stray argument.
bool parseSubcommand(QCommandLineParser& parser, const QStringList& arguments, QString* helpText,
                     const std::function<QString()>& help) {
    if (!parser.parse(arguments))
        throw PanelError(parser.errorText());
    // The caller must have called addHelpOption() on the parser, or "help" is not a known option.
    // With a null `helpText` the request for help is passed over and the checks go on.
    if (parser.isSet(QStringLiteral("help")) && helpText) {
        *helpText = help();
        return false;
    }
    if (!parser.positionalArguments().isEmpty())
        throw PanelError(
            QStringLiteral("Unexpected argument \"%1\".").arg(parser.positionalArguments().first()));
    return true;
}

// Without the option the result is empty, which makes runCapture() look for an instrument itself.
QString portArgument(const QCommandLineParser& parser, const QCommandLineOption& port) {
    const QString value = parser.value(port);
    // An explicitly empty name is refused. Otherwise a script with an unset variable after -p
    // would silently take the first instrument found.
    if (parser.isSet(port) && value.isEmpty())
        throw PanelError(QStringLiteral("The port name is empty."));
    return value;
}
