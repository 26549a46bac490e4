// SPDX-License-Identifier: GPL-3.0-or-later
// The window's size and place, kept under [Window] from one run to the next.
#include "app/inifile.h"
#include "app/ui/errorguard.h"
#include "app/ui/mainwindow.h"
#include "app/windowplace.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>

namespace {
const QString firstWindowSection = QStringLiteral("Window");

// The view's room, frame included, for the largest instrument screen at its own pixels.
constexpr QSize largestScreenRoom(804, 484);

// The smallest size that shows the largest screen whole beside the panels, none of them
// scrolling: the size the window first opens at, whatever the style's fonts and margins.
QSize roomyWindowSize(QMainWindow* window, QWidget* view, QScrollArea* panels) {
    // Before the window is shown a child's new minimum reaches no layout by itself: the sizes
    // the layouts keep of every widget are dropped by hand.
    const auto relayout = [window] {
        for (QWidget* widget : window->findChildren<QWidget*>())
            widget->updateGeometry();
        for (QLayout* layout : window->findChildren<QLayout*>())
            layout->invalidate();
        window->layout()->activate();
    };
    const QSize viewMinimum = view->minimumSize();
    const int panelsMinimum = panels->minimumHeight();
    view->setMinimumSize(viewMinimum.expandedTo(largestScreenRoom));
    panels->setMinimumHeight(panels->widget()->sizeHint().height());
    relayout();
    const QSize size = window->minimumSizeHint();
    view->setMinimumSize(viewMinimum);
    panels->setMinimumHeight(panelsMinimum);
    relayout();
    return size;
}
} // namespace

void MainWindow::placeWindow() {
    const std::optional<WindowPlace> stored =
        m_settings ? readWindowPlace(*m_settings, ownSection(firstWindowSection)) : std::nullopt;
    QList<QRect> screens;
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        screens << primary->availableGeometry();
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            screens << screen->availableGeometry();
    const QSize defaultSize =
        roomyWindowSize(this, m_viewScroller, findChild<QScrollArea*>(QStringLiteral("panelScroller")));
    const QRect place = fitOnScreens(stored ? std::optional<QRect>(stored->geometry) : std::nullopt,
                                     defaultSize, minimumSizeHint(), screens);
    setGeometry(place);
    m_placedGeometry = place;
    m_placedMaximized = stored && stored->maximized;
    m_placeStored = stored.has_value();
    if (m_placedMaximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::storeWindowPlace() {
    const WindowPlace now{normalGeometry(), isMaximized()};
    // A window never shown, or left where it was put, writes nothing.
    if (!m_shown || !m_settings || (now.geometry == m_placedGeometry && now.maximized == m_placedMaximized))
        return;
    guarded(this, [&] { writeWindowPlace(*m_settings, ownSection(firstWindowSection), now); });
    m_placedGeometry = now.geometry;
    m_placedMaximized = now.maximized;
}
