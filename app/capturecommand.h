// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/commandline.h"
#include "capture/capturefailure.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>
#include <QString>

// `panelsnap capture`: opens the port, identifies and captures through CaptureSession in a
// local event loop, writes the picture and prints its path. Returns an ExitStatus.
int runCapture(const CaptureOptions& options);

// The file the picture goes to: the given name, or the date-and-time name (not overwriting an
// earlier shot of the same second) in `folder`. Always an absolute path.
QString captureOutputPath(const QString& output, const QString& folder, const QDateTime& now);

// A failure as the command line tells it, in one line: the facts, and what to change among the
// options (-p, -m) where that can help.
QString commandLineFailureText(const CaptureFailure& failure, const CaptureOptions& options);

// The picture as it is written: inverted, then enlarged with whole pixels.
QImage finishPicture(const QImage& picture, bool invert, int scale);

// "[#########-----------]  153,600 bytes  45%", for a terminal.
QString progressBar(qint64 bytes, int percent, const QLocale& locale);
// A bar redrawn with "\r" would only litter a log file or a pipe.
bool stderrIsTerminal();

// Whether a named model needs the probe: only the NanoVNA-D/H firmware says through it whether
// it sends its screen compressed. A named model means the user knows it, so otherwise nothing
// but the screen request is sent.
bool identifyFor(const CaptureOptions& options);
