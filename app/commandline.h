#pragma once

#include <QStringList>

// Exit statuses of the command line, as scripts rely on them.
enum ExitStatus { ExitWritten = 0, ExitNoScreen = 1, ExitUsage = 2, ExitNotWritten = 3 };

// True when the arguments ask for the command line (a subcommand, --help, --version) rather
// than the window. Anything else that is not an option is an unknown subcommand: a usage error.
bool wantsCommandLine(const QStringList& arguments);

// Runs `panelsnap capture|ports|--help|--version` under a QCoreApplication; returns the exit
// status. Output goes to stdout (the written path, the port list), messages to stderr.
int runCommandLine(const QStringList& arguments);
