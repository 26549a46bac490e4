/*
 * Provides the radio group and colour button of the main window, and the one route by which errors
 * reach the user. Both widgets keep their own value and pass user input through the same setter
 * that code calls, so a change is signalled once and an unchanged value is not. Error texts go to
 * the hook when one is set, otherwise to a message box.
 */
#include "app/u_controls.h"

#include <QButtonGroup>
#include <QColorDialog>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_group(new QButtonGroup(this)) {
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        // The button's id is its position in the list; Item, SetItemIndex and resizeEvent all rely
        // on that.
        m_group->addButton(b, i);
    }
    connect(m_group, &QButtonGroup::idClicked, this, [this](int id) { SetItemIndex(id); });
    SetItemIndex(0);
}

QRadioButton* TRadioGroup::Item(int index) const {
    // An index without a button gives null.
    return qobject_cast<QRadioButton*>(m_group->button(index));
}

void TRadioGroup::SetItemIndex(int index) {
    // setChecked() does not raise idClicked, so this cannot call itself again through the
    // connection made in the constructor.
    if (QAbstractButton* b = m_group->button(index))
        b->setChecked(true);
    if (index == m_index)
        return;
    // The constructor's own selection, -1 to 0, stays silent; a later 0 to 2 raises Click.
    const bool first = m_index < 0;
    // Stored before Click is raised, so a handler that reads ItemIndex gets the new value.
    m_index = index;
    if (!first)
        emit Click();
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    const QList<QAbstractButton*> buttons = m_group->buttons();
    // With height 100 and four items, (100 - 18 - 4) / 4 gives rows of 19 pixels, at 18, 37, 56
    // and 75. The empty test avoids a division by zero.
    const int top = 18, rowHeight = buttons.isEmpty() ? 0 : (height() - top - 4) / int(buttons.size());
    for (QAbstractButton* b : buttons)
        b->setGeometry(6, top + m_group->id(b) * rowHeight, width() - 10, rowHeight);
}

TColorButton::TColorButton(Color color, QWidget* parent) : QAbstractButton(parent), m_color(color) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, &TColorButton::PickColor);
}

void TColorButton::SetButtonColor(Color color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    emit ColorChanged();
}

void TColorButton::PickColor() {
    const QColor start(ColorRed(m_color), ColorGreen(m_color), ColorBlue(m_color));
    const QColor chosen = QColorDialog::getColor(start, this);
    // A cancelled dialog returns an invalid colour, and the old one stays.
    if (chosen.isValid())
        SetButtonColor(RgbColor(chosen.red(), chosen.green(), chosen.blue()));
}

void TColorButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // One pixel less each way, because a one-pixel outline is drawn that much beyond the
    // rectangle's size.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.setPen(palette().color(isDown() ? QPalette::Dark : QPalette::Mid));
    p.setBrush(palette().button());
    p.drawRoundedRect(frame, 3, 3);
    // A 16-pixel swatch inside a 2-pixel border.
    const QRect swatch(rect().center().x() - 8, rect().center().y() - 8, 16, 16);
    p.setPen(QPen(palette().color(QPalette::Shadow), 2));
    p.setBrush(QColor(ColorRed(m_color), ColorGreen(m_color), ColorBlue(m_color)));
    p.drawRect(swatch);
}

namespace {
// Being local to the function, the hook is built on first use, whatever the order of static
// initialisation.
std::function<void(const QString&)>& ErrorHook() {
    static std::function<void(const QString&)> hook;
    return hook;
}
} // namespace

void SetErrorMessageHook(std::function<void(const QString&)> hook) {
    ErrorHook() = std::move(hook);
}

void ShowErrorMessage(QWidget* parent, const QString& text) {
    // An empty function counts as no hook, so setting one brings the message box back.
    if (ErrorHook()) {
        ErrorHook()(text);
        return;
    }
    QMessageBox::critical(parent, QStringLiteral("Error"), text);
}

#ifdef Q_OS_WIN
#include <windows.h>
#endif

Color DesktopBackgroundColor() {
#ifdef Q_OS_WIN
    return Color(GetSysColor(COLOR_BACKGROUND)); // already laid out 0x00BBGGRR
#else
    return RgbColor(58, 110, 165);
#endif
}
