// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/zoomactions.h"

#include "app/ui/screenview.h"

#include <QAction>
#include <QMainWindow>
#include <QStatusBar>

// Ties the view's zoom commands to window actions and reports the resulting zoom to the user.
// Triggered actions call the view directly; the view answers with zoomChanged, which leads to
// showZoom(), so zooming by other means is reported the same way. The window owns this object and
// its actions.
ZoomActions::ZoomActions(QMainWindow* window, ScreenView* view)
    : QObject(window), m_window(window), m_view(view) {
    m_fit = add("zoomFitAction", QStringLiteral("Fit to window"), {QKeySequence(Qt::CTRL | Qt::Key_0)});
    m_actual = add("zoomActualAction", QStringLiteral("100 %"), {QKeySequence(Qt::CTRL | Qt::Key_1)});
    // Ctrl+= is the key of the plus sign on most layouts; the keypad's plus works too.
    m_in = add("zoomInAction", QStringLiteral("Zoom in"),
               {QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    m_out = add("zoomOutAction", QStringLiteral("Zoom out"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)});
    connect(m_fit, &QAction::triggered, m_view, &ScreenView::zoomToFit);
    connect(m_actual, &QAction::triggered, m_view, &ScreenView::zoomActual);
    connect(m_in, &QAction::triggered, m_view, &ScreenView::zoomIn);
    connect(m_out, &QAction::triggered, m_view, &ScreenView::zoomOut);
    connect(m_view, &ScreenView::zoomChanged, this, &ZoomActions::showZoom);
}

QAction* ZoomActions::add(const char* name, const QString& caption, const QList<QKeySequence>& keys) {
    auto* action = new QAction(caption, m_window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    // A shortcut works only once its action belongs to a widget; adding it to the window makes the
    // keys work without a menu.
    m_window->addAction(action);
    return action;
}

// Fitting is compared as well as the factor, since fitting at exactly 1 and plain 100 % read
// differently. The factor is rounded for display: 0.666 shows as 67 %.
void ZoomActions::showZoom() {
    // The view's size follows every picture; only a new zoom is news.
    if (m_view->zoom() == m_shownZoom && m_view->fitsWindow() == m_shownFit)
        return;
    m_shownZoom = m_view->zoom();
    m_shownFit = m_view->fitsWindow();
    const int percent = qRound(m_view->zoom() * 100);
    const QString text = m_view->fitsWindow() ? QStringLiteral("Zoom: fit to window (%1 %)").arg(percent)
                                              : QStringLiteral("Zoom: %1 %").arg(percent);
    m_view->setToolTip(text);
    m_window->statusBar()->showMessage(text, 3000);
}
