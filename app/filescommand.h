// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What `panelsnap files` was asked to do.
struct FilesOptions {
    enum class Action { List, Get, Remove };
    QString port; // empty: the first serial port that is an instrument
    Action action = Action::List;
    QStringList names;
    QString folder; // where `get` writes; empty: the current folder
};

// The arguments after `files` (with the program name in front, as QCommandLineParser takes
// them). Throws PanelError with the usage message; sets `helpText` instead when help was asked.
FilesOptions parseFilesArguments(const QStringList& arguments, QString* helpText = nullptr);

// `panelsnap files`: lists, fetches or deletes the files on the instrument's SD card. Prints the
// list, the written paths or the deleted names on standard output; returns an ExitStatus.
int runFiles(const FilesOptions& options);
