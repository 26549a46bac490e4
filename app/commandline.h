// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QCommandLineOption;
class QCommandLineParser;

// Exit statuses of the command line, as scripts rely on them.
enum ExitStatus { ExitWritten = 0, ExitNoScreen = 1, ExitUsage = 2, ExitNotWritten = 3 };

// What `panelsnap capture` was asked to do.
struct CaptureOptions {
    QString port;             // empty: the first serial port that is an instrument
    std::optional<int> model; // empty: identify the instrument (`auto`)
    QString output;           // empty: the date-and-time name in the current folder; "-": stdout
    bool raw = false;
    bool invert = false;
    int scale = 1;
    double every = 0; // seconds between the pictures of a series; 0: one picture
    int count = 0;    // pictures in the series; 0: until SIGINT
};

// True when the arguments ask for the command line (a subcommand, --help, --version) rather
// than the window. A first argument that is not an option is a subcommand, known or not, so
// that a mistyped one is a usage error and not a window; other options are left to Qt's own
// (-platform, -style ...) and open the window.
bool wantsCommandLine(const QStringList& arguments);

// Runs `panelsnap capture|ports|--help|--version` under a QCoreApplication; returns the exit
// status. Output goes to stdout (the written path, the port list), messages to stderr.
int runCommandLine(const QStringList& arguments);

// Any name a user may know a model by, in any letter case: the settings name ("H 4"), the
// caption ("NanoVNA-H 4"), the stand-in's and the firmware's names ("H4", "LiteVNA"). `auto`
// gives an empty optional; a name that is no model's throws PanelError listing the names.
std::optional<int> modelFromName(const QString& name);

// The file `-o` names, as it is written: ".png" added where there is no extension. "-" (standard
// output) and a folder are left as they are. An extension that is not written (".gif") throws
// PanelError.
QString outputFileName(const QString& output);

// The arguments after `capture` (with the program name in front, as QCommandLineParser takes
// them). Throws PanelError with the usage message; sets `helpText` instead when help was asked.
CaptureOptions parseCaptureArguments(const QStringList& arguments, QString* helpText = nullptr);

// Parses a subcommand's arguments, which take no positional ones. False when only help was
// asked for: then `help()` is in `helpText`. Throws PanelError with the usage message.
bool parseSubcommand(QCommandLineParser& parser, const QStringList& arguments, QString* helpText,
                     const std::function<QString()>& help);

// The value of -p: empty when not given (the first instrument found); given empty is an error.
QString portArgument(const QCommandLineParser& parser, const QCommandLineOption& port);
