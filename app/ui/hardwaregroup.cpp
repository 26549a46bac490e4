// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/hardwaregroup.h"

#include <QButtonGroup>
#include <QRadioButton>

HardwareGroup::HardwareGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i)
        m_group->addButton(new QRadioButton(items[i], this), i);
    connect(m_group, &QButtonGroup::idClicked, this, &HardwareGroup::setCurrentIndex);
    setCurrentIndex(0);
}

QRadioButton* HardwareGroup::item(int index) const {
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

void HardwareGroup::setCurrentIndex(int index) {
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
    if (index == m_index)
        return;
    const bool first = m_index < 0;
    m_index = index;
    if (!first)
        emit selected(index);
}

void HardwareGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    const QList<QAbstractButton*> buttons = m_group->buttons();
    const int top = 18, rowHeight = buttons.isEmpty() ? 0 : (height() - top - 4) / int(buttons.size());
    for (QAbstractButton* b : buttons)
        b->setGeometry(6, top + m_group->id(b) * rowHeight, width() - 10, rowHeight);
}
