// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/serialportlist.h"

#include <QHash>
#include <QString>
#include <set>

// The windows of this process: each has a number (1, 2, ...) that names its own settings, and
// a port path only one of them may hold open. The lowest free number is given out, so a window
// opened after another was closed takes the closed one's settings.
class WindowSlots {
public:
    static WindowSlots& instance();

    // Numbers are counted per settings file: windows on different files never meet.
    int take(const QString& settingsFile);
    void release(const QString& settingsFile, int number);

    // Claims the device for window `number`; returns the number of the window that holds it
    // already, or 0 when the claim succeeded (or the window held it itself). Names that lead to
    // one device (a link, a bare name) are the same port.
    int claimPort(const QString& device, int number, const void* owner);
    void releasePort(const void* owner);
    // The ports no window holds open, for proposing one to a new window.
    QList<SerialPortEntry> unheld(const QList<SerialPortEntry>& ports) const;

    // The section a window's own setting lives in: window 1 keeps the section every file has
    // had ("COM", "VNA type"), window N uses "[Window N]".
    static QString section(int number, const QString& firstWindowSection);
    // The one name of the device a port name leads to (links and bare names resolved), for
    // telling whether two names are the same port.
    static QString portIdentity(const QString& device);

private:
    struct Holder {
        const void* owner;
        int number;
    };
    QHash<QString, std::set<int>> m_taken;
    QHash<QString, Holder> m_ports; // the device's real path
};
