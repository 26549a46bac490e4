// SPDX-License-Identifier: GPL-3.0-or-later
// The window's size and place, kept under [Window] from one run to the next.
#include "app/inifile.h"
#include "app/ui/errorguard.h"
#include "app/ui/mainwindow.h"
#include "app/windowplace.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>

namespace {
// Room for an 800 x 480 screen at its own pixels beside the panels.
constexpr QSize defaultInside(990, 550);
} // namespace

void MainWindow::placeWindow() {
    const std::optional<WindowPlace> stored = m_settings ? readWindowPlace(*m_settings) : std::nullopt;
    QList<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    const QSize defaultSize = defaultInside + QSize(0, menuBar()->sizeHint().height());
    const QRect place = fitOnScreens(stored ? std::optional<QRect>(stored->geometry) : std::nullopt,
                                     defaultSize, minimumSizeHint(), screens);
    setGeometry(place);
    m_placedGeometry = place;
    m_placedMaximized = stored && stored->maximized;
    if (m_placedMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::storeWindowPlace() {
    const WindowPlace now{normalGeometry(), isMaximized()};
    // A window never shown, or left where it was put, writes nothing.
    if (!m_shown || !m_settings || (now.geometry == m_placedGeometry && now.maximized == m_placedMaximized))
        return;
    guarded(this, [&] { writeWindowPlace(*m_settings, now); });
    m_placedGeometry = now.geometry;
    m_placedMaximized = now.maximized;
}
