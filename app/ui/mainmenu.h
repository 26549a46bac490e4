// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAbstractButton;
class QAction;
class QMainWindow;

// The window's menu bar, built from groups of actions. Every key the window answers to is an
// action in one of them, so the menu, Help's table of keys and the keys themselves cannot
// disagree. The actions belong to the window: their keys work with the menus closed.
class MainMenu {
public:
    struct Group {
        QString title;
        QList<QAction*> actions; // a null action is a separator
    };

    explicit MainMenu(QMainWindow* window) : m_window(window) {}

    // One menu of these actions, in this order, after the menus already there.
    void addGroup(const QString& title, const QList<QAction*>& actions);
    const QList<Group>& groups() const { return m_groups; }

    // Every action with a key and what it does, one table row each under its menu's name.
    QString keyTableHtml() const;

private:
    QMainWindow* m_window;
    QList<Group> m_groups;
};

// An action that presses the button, so that the button and the menu item are one control: a
// button with a tick gives the item the same tick, and keeps it in step.
QAction* buttonAction(QAbstractButton* button, const QString& text, const QList<QKeySequence>& keys = {});
