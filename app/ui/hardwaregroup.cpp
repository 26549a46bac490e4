// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/hardwaregroup.h"

#include <QComboBox>
#include <QLabel>

// Offers a list of models with a note below that follows the choice. User picks and calls from
// code both go through setCurrentIndex(), which keeps list, note and stored index in step and
// emits selected for each change after the first.
HardwareGroup::HardwareGroup(const QString& caption, const QStringList& items, const QStringList& notes,
                             QWidget* parent)
    : QGroupBox(caption, parent), m_list(new QComboBox(this)), m_note(new QLabel(this)), m_notes(notes) {
    m_list->setObjectName(QStringLiteral("hardwareList"));
    m_list->addItems(items);
    // Every model in view at once when the list opens: no scrolling for the one wanted.
    m_list->setMaxVisibleItems(int(items.size()));
    m_note->setObjectName(QStringLiteral("hardwareNote"));
    m_note->setWordWrap(true);
    m_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Connected after the items are added, since filling an empty combo box already changes its
    // index.
    connect(m_list, &QComboBox::currentIndexChanged, this, &HardwareGroup::setCurrentIndex);
    setCurrentIndex(0);
}

void HardwareGroup::setCurrentIndex(int index) {
    if (index < 0 || index >= m_list->count() || index == m_index)
        return;
    const bool first = m_index < 0;
    m_index = index;
    m_list->setCurrentIndex(index); // comes back here with nothing left to do
    // value() gives an empty note when there are fewer notes than items.
    m_note->setText(m_notes.value(index));
    if (!first)
        emit selected(index);
}

void HardwareGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    const int top = 20, inner = width() - 12;
    m_list->setGeometry(6, top, inner, 26);
    // At 200 by 100 the note starts at y 52 and is 186 by 44, ending 4 pixels above the bottom.
    m_note->setGeometry(8, top + 32, inner - 2, height() - top - 36);
}
