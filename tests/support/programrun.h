// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// What a run of the program gave back.
struct ProgramRun {
    bool finished = false; // false: it did not end in time, or did not start
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs the program in `folder` without a display, as a script over ssh does, keeping this
// process's event loop running meanwhile so a stand-in in it can answer. `inChild` runs in the
// child before the program starts.
ProgramRun runWithoutDisplay(const QString& program, const QStringList& arguments, const QString& folder,
                             int timeoutMs = 30000, const std::function<void()>& inChild = {});
