// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/windowslots.h"

#include "capture/seriallink.h"

#include <QFileInfo>

namespace {

// Keeps two process-wide tables: the window numbers in use for each settings file, and the owner
// and window number behind each claimed port. Files are matched by absolute path, ports by the
// path their links lead to. The tables are independent, so giving back a number leaves the port
// claimed, and the other way round.
QString fileKey(const QString& settingsFile) {
    return QFileInfo(settingsFile).absoluteFilePath();
}

} // namespace

WindowSlots& WindowSlots::instance() {
    static WindowSlots registry;
    return registry;
}

int WindowSlots::take(const QString& settingsFile) {
    std::set<int>& taken = m_taken[fileKey(settingsFile)];
    int number = 1;
    // With 1 and 3 taken the search stops at 2; an empty set gives 1.
    while (taken.count(number))
        ++number;
    taken.insert(number);
    return number;
}

void WindowSlots::release(const QString& settingsFile, int number) {
    const QString key = fileKey(settingsFile);
    auto it = m_taken.find(key);
    if (it == m_taken.end())
        return;
    it->erase(number);
    if (it->empty())
        m_taken.erase(it);
}

int WindowSlots::claimPort(const QString& device, int number, const void* owner) {
    const QString path = portIdentity(device);
    const auto held = m_ports.constFind(path);
    if (held != m_ports.constEnd() && held->owner != owner)
        return held->number;
    // This comes after the conflict check, so a refused claim leaves the owner's present port
    // alone. An owner keeps one port at a time. `held` must not be used past this point, as
    // erasing can invalidate it.
    releasePort(owner);
    m_ports.insert(path, {owner, number});
    return 0;
}

// Searches by owner, not by path, so it still works when the device's link has gone since the
// claim.
void WindowSlots::releasePort(const void* owner) {
    for (auto it = m_ports.begin(); it != m_ports.end();)
        it = it->owner == owner ? m_ports.erase(it) : std::next(it);
}

QList<SerialPortEntry> WindowSlots::unheld(const QList<SerialPortEntry>& ports) const {
    QList<SerialPortEntry> free;
    for (const SerialPortEntry& port : ports)
        if (!m_ports.contains(portIdentity(port.device)))
            free << port;
    return free;
}

QString WindowSlots::portIdentity(const QString& device) {
    const QString path = SerialLink::devicePath(device);
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // A device that is not there yet is known by the name it will be opened by.
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

QString WindowSlots::section(int number, const QString& firstWindowSection) {
    return number <= 1 ? firstWindowSection : QStringLiteral("Window %1").arg(number);
}
