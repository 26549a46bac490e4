// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// What `panelsnap record` was asked to do.
struct RecordOptions {
    QString port;             // empty: the first serial port that is an instrument
    std::optional<int> model; // empty: identify the instrument (`auto`)
    QString output;           // empty: the date-and-time name in the current folder, as GIF
    double seconds = 0;       // 0: until SIGINT or SIGTERM
    int scale = 1;
    bool invert = false;
};

// The arguments after `record`, with the program name in front. Throws PanelError with the
// usage message; sets `helpText` instead when help was asked.
RecordOptions parseRecordArguments(const QStringList& arguments, QString* helpText = nullptr);

// Records the live screen into an animated GIF or WebP until the time is up or a signal
// comes, finishes the file, leaves the instrument as it was and prints the path. Returns an
// ExitStatus.
int runRecord(const RecordOptions& options);
