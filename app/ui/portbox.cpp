// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/portbox.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {
// The list shows what each port is beside its device; the box itself keeps the bare device,
// which is what opens.
class PortItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const QString caption = index.data(PortBox::captionRole).toString();
        if (!caption.isEmpty())
            option->text = QStringLiteral("%1   %2").arg(option->text, caption);
    }
};
} // namespace

PortBox::PortBox(QWidget* parent, PortLister lister) : QComboBox(parent), m_lister(std::move(lister)) {
    setEditable(true);
    // Enter would otherwise add the typed text as an item with no device behind it.
    setInsertPolicy(QComboBox::NoInsert);
    // A typed path is not to be completed into a listed one.
    setCompleter(nullptr);
    setItemDelegate(new PortItemDelegate(this));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &PortBox::refresh);
    refresh();
}

void PortBox::refresh() {
    const QList<PortChoice> choices = portChoices(m_lister());
    if (choices != m_choices)
        fill(choices);
}

void PortBox::fill(const QList<PortChoice>& choices) {
    m_choices = choices;
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const int cursor = edit->cursorPosition();
    const int selectionStart = edit->selectionStart();
    const int selectionLength = edit->selectionLength();
    const bool modified = edit->isModified();
    {
        // The items change under the text: the box tells nobody, and the text is put back.
        const QSignalBlocker blockBox(this);
        const QSignalBlocker blockEdit(edit);
        clear();
        for (const PortChoice& c : choices) {
            addItem(c.device);
            const int row = count() - 1;
            setItemData(row, c.caption, captionRole);
            setItemData(row,
                        c.caption.isEmpty() ? c.device : QStringLiteral("%1: %2").arg(c.device, c.caption),
                        Qt::ToolTipRole);
        }
        setCurrentIndex(-1);
        if (edit->text() != text)
            edit->setText(text);
        if (selectionLength > 0)
            edit->setSelection(selectionStart, selectionLength);
        else
            edit->setCursorPosition(cursor);
        edit->setModified(modified);
    }
}

void PortBox::showPopup() {
    // A device plugged in a moment ago is in the list it opens.
    refresh();
    m_popupOpen = true;
    updatePolling();
    // Wide enough for the names beside the devices.
    view()->setMinimumWidth(std::max(width(), view()->sizeHintForColumn(0) + 2 * view()->frameWidth() + 4));
    QComboBox::showPopup();
}

void PortBox::hidePopup() {
    QComboBox::hidePopup();
    m_popupOpen = false;
    updatePolling();
}

void PortBox::showEvent(QShowEvent* event) {
    QComboBox::showEvent(event);
    refresh();
    updatePolling();
}

void PortBox::hideEvent(QHideEvent* event) {
    QComboBox::hideEvent(event);
    updatePolling();
}

void PortBox::setPollingPaused(bool paused) {
    m_paused = paused;
    updatePolling();
}

void PortBox::updatePolling() {
    if (isVisible() && !window()->isMinimized() && !m_popupOpen && !m_paused)
        m_poll.start();
    else
        m_poll.stop();
}
