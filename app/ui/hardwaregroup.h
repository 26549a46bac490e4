// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QStringList>

class QComboBox;
class QLabel;

// The "Hardware" group: the models in a list to choose from (too many for a radio item each),
// and a line about the chosen one. Changing the selection, by the user or from code, emits
// selected(); choosing the item that is already selected does not.
class HardwareGroup : public QGroupBox {
    Q_OBJECT
public:
    // `notes` has a line per item, shown under the list while it is chosen.
    HardwareGroup(const QString& caption, const QStringList& items, const QStringList& notes,
                  QWidget* parent = nullptr);

    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    QComboBox* list() const { return m_list; }
    QLabel* note() const { return m_note; }

signals:
    void selected(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QComboBox* m_list;
    QLabel* m_note;
    QStringList m_notes;
    int m_index = -1;
};
