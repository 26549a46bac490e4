// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/mainmenu.h"

#include <QAbstractButton>
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
// The menu's own text without the "&" of its mnemonic and the "..." of a dialog.
QString plainText(QString text) {
    // A doubled ampersand stands for a real one, so it is parked as a control character while the
    // mnemonic marks go: "Save && &open..." ends as "Save & open".
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}
} // namespace

// A null entry in the list makes a separator. The list is copied into the handler and into
// m_groups, but the actions are held by pointer and must outlive both uses.
void MainMenu::addGroup(const QString& title, const QList<QAction*>& actions) {
    QMenu* menu = m_window->menuBar()->addMenu(title);
    // Some boxes change their tick quietly (the picture's undo sets "Light background").
    QObject::connect(menu, &QMenu::aboutToShow, menu, [actions] {
        // Only an action whose parent is a button, as buttonAction() makes them, is brought in
        // line. setChecked() does not emit triggered(), so the button is not clicked by this.
        for (QAction* action : actions)
            if (auto* button = action ? qobject_cast<QAbstractButton*>(action->parent()) : nullptr;
                button && action->isCheckable())
                action->setChecked(button->isChecked());
    });
    for (QAction* action : actions) {
        if (!action) {
            menu->addSeparator();
            continue;
        }
        menu->addAction(action);
        // On the window too: a key must work while no menu is open.
        m_window->addAction(action);
    }
    m_groups.append({title, actions});
}

// Follows the order of the addGroup() calls. Actions without a key are left out, and so is the
// heading of a group that has none; several keys of one action are joined with "or".
QString MainMenu::keyTableHtml() const {
    QString rows;
    for (const Group& group : m_groups) {
        QString groupRows;
        for (const QAction* action : group.actions) {
            if (!action || action->shortcuts().isEmpty())
                continue;
            QStringList keys;
            for (const QKeySequence& key : action->shortcuts())
                keys << QStringLiteral("<b>%1</b>")
                            .arg(key.toString(QKeySequence::NativeText).toHtmlEscaped());
            groupRows +=
                QStringLiteral("<tr><td>%1</td><td>%2</td></tr>\n")
                    .arg(keys.join(QStringLiteral(" or ")), plainText(action->text()).toHtmlEscaped());
        }
        if (!groupRows.isEmpty())
            rows += QStringLiteral("<tr><td colspan=\"2\"><i>%1</i></td></tr>\n")
                        .arg(plainText(group.title).toHtmlEscaped()) +
                    groupRows;
    }
    return QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\">\n%1</table>").arg(rows);
}

// The button is the action's parent: it owns it, and addGroup() finds it that way.
QAction* buttonAction(QAbstractButton* button, const QString& text, const QList<QKeySequence>& keys) {
    auto* action = new QAction(button->icon(), text, button);
    action->setShortcuts(keys);
    action->setObjectName(button->objectName() + QStringLiteral("Action"));
    if (button->isCheckable()) {
        action->setCheckable(true);
        action->setChecked(button->isChecked());
        // Cannot loop back: setChecked() emits toggled(), while the click below hangs on
        // triggered().
        QObject::connect(button, &QAbstractButton::toggled, action, &QAction::setChecked);
    }
    QObject::connect(action, &QAction::triggered, button, [button, action] {
        button->click();
        // A handler may refuse the tick without a signal (Live with the port closed).
        if (action->isCheckable())
            action->setChecked(button->isChecked());
    });
    return action;
}
