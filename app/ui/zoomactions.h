// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

class QAction;
class QMainWindow;
class ScreenView;

// The view's zoom as window actions with their keys, for a menu to list: fit to window
// (Ctrl+0), 100 % (Ctrl+1), in (Ctrl+=) and out (Ctrl+-) in whole steps. Ctrl+wheel on the view
// zooms as well.
class ZoomActions : public QObject {
    Q_OBJECT
public:
    ZoomActions(QMainWindow* window, ScreenView* view);

    QList<QAction*> actions() const { return {m_fit, m_actual, m_in, m_out}; }

private:
    QAction* add(const char* name, const QString& caption, const QList<QKeySequence>& keys);
    void showZoom();

    QMainWindow* m_window;
    ScreenView* m_view;
    QAction* m_fit;
    QAction* m_actual;
    QAction* m_in;
    QAction* m_out;
    double m_shownZoom = 1;
    bool m_shownFit = false;
};
