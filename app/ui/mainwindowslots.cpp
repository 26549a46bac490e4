// SPDX-License-Identifier: GPL-3.0-or-later
// Several windows at once: each with its own number, settings, port and picture.
#include "app/inifile.h"
#include "app/ui/errorguard.h"
#include "app/ui/mainwindow.h"
#include "app/windowslots.h"
#include "decode/types.h"

#include <QAction>

namespace {
// Far enough that the window below still shows its title, near enough to stay on the screen.
const QPoint cascadeStep(32, 32);
} // namespace

void MainWindow::connectWindowSlot() {
    m_newWindowAction = new QAction(QStringLiteral("New window"), this);
    m_newWindowAction->setObjectName(QStringLiteral("newWindowAction"));
    m_newWindowAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+N")));
    m_newWindowAction->setStatusTip(
        QStringLiteral("Another window with its own port, model and picture, for a second instrument"));
    addAction(m_newWindowAction);
    connectGuarded(m_newWindowAction, &QAction::triggered, this, [this] { openNewWindow(); });
    // A closed port is free for any window again, however it closed.
    connect(&m_session, &CaptureSession::closed, this, [this] { WindowSlots::instance().releasePort(this); });
    connect(&m_session, &CaptureSession::disconnected, this,
            [this] { WindowSlots::instance().releasePort(this); });
}

void MainWindow::openNewWindow() {
    auto* window = new MainWindow(m_settingsPath);
    // Each window goes with its own closing; the program ends with the last one.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // A window that was here before opens where it was left.
    if (!window->m_placeStored)
        window->move(pos() + cascadeStep);
}

QString MainWindow::ownSection(const QString& firstWindowSection) const {
    return WindowSlots::section(m_windowNumber, firstWindowSection);
}

void MainWindow::claimPort(const QString& device) {
    if (device.isEmpty())
        return; // opening says what is missing
    const int holder = WindowSlots::instance().claimPort(device, m_windowNumber, this);
    if (holder != 0)
        throw PanelError(QStringLiteral("The port %1 is already open in PanelSnap window %2.\n"
                                        "Close it there first, or choose another port for this window.")
                             .arg(device)
                             .arg(holder));
}

void MainWindow::leaveWindowSlot() {
    WindowSlots::instance().releasePort(this);
    if (m_windowNumber != 0 && m_settings)
        WindowSlots::instance().release(m_settings->fileName(), m_windowNumber);
    m_windowNumber = 0;
}
