// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/programrun.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

// Runs the program to its end, its failure or the timeout, whichever comes first, while a local
// event loop keeps this process's events served. Output and exit code are filled in only when the
// process is no longer running; a timeout returns the defaults.
ProgramRun runWithoutDisplay(const QString& program, const QStringList& arguments, const QString& folder,
                             int timeoutMs, const std::function<void()>& inChild) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    if (inChild)
        process.setChildProcessModifier(inChild);
    ProgramRun run;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    // A failed start can be reported inside start(), before the loop runs, and that quit would be
    // lost; the check avoids waiting out the whole timeout.
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
        return run;
    }
    // The exit status reads NormalExit even when nothing started, so the error is checked too.
    run.finished = process.exitStatus() == QProcess::NormalExit && process.error() != QProcess::FailedToStart;
    run.exitCode = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}
