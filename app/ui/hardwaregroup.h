// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

// The "Hardware" group: one radio item per model. Changing the selection, by the user or from
// code, emits selected(); choosing the item that is already selected does not.
class HardwareGroup : public QGroupBox {
    Q_OBJECT
public:
    HardwareGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    QRadioButton* item(int index) const;

signals:
    void selected(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* m_group;
    int m_index = -1;
};
