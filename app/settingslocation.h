// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where PanelSnap.ini lives. A portable copy keeps its settings beside the executable; an
// installed one cannot write there, so it uses the user's configuration folder instead, which
// is made when missing. The folder beside the executable counts as writable only when a file
// can really be created in it, since the settings file is replaced through a temporary file.
QString settingsFilePath(const QString& exeDir, const QString& configDir);

// The same for this process: the executable's folder, and the "PanelSnap" folder in the user's
// configuration folder (~/.config/PanelSnap on Linux, whatever the application name is set to).
QString settingsFilePath();
