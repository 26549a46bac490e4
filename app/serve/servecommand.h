// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/serve/shareserver.h"

#include <QString>
#include <QStringList>
#include <optional>

// What `panelsnap serve` was asked to do.
struct ServeOptions {
    QStringList ports;        // the serial devices, each on its own page; none: the first instrument found
    std::optional<int> model; // empty: identify the instrument
    ShareServer::Options share;
};

// The arguments after `serve` (program name in front, as QCommandLineParser takes them).
// Throws PanelError with the usage message; sets `helpText` instead when help was asked.
ServeOptions parseServeArguments(const QStringList& arguments, QString* helpText = nullptr);

// "127.0.0.1:8765", "0.0.0.0:80", "[::1]:8765", "localhost:8765"; throws PanelError.
std::pair<QHostAddress, quint16> parseListenAddress(const QString& text);

// `panelsnap serve`: serves the instruments' screens until SIGINT or SIGTERM. The first line on
// stdout is the link to open: the instrument's page, or with several the index of them. Returns 0, 1 when the
// address cannot be taken, 2 for bad usage.
int runServeCommand(const QStringList& arguments);
