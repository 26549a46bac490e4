// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/commandline.h"

#include <QDateTime>
#include <QString>

// Reads --every and --count (empty: not given) into `options`; throws PanelError with the
// usage message.
void parseSeriesOptions(const QString& every, const QString& count, CaptureOptions& options);

// The name of picture `number` of a series: %n is the number, %t the date and time digits
// (yyyyMMddHHmmss), %% a percent sign.
QString seriesFileName(const QString& pattern, int number, const QDateTime& now);

// `panelsnap capture --every`: a picture every few seconds, each written as it arrives and its
// path printed. A failed picture is reported and the series goes on; SIGINT ends it after the
// picture under way. Returns 0, or 1 when any picture failed.
int runSeries(const CaptureOptions& options);
