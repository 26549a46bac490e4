#pragma once

#include "decode/types.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QRadioButton;

// A group box of radio items, one per line. Changing the selected item, by the user or from
// code, raises Click; selecting the item that is already selected does not.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int ItemIndex() const { return m_index; }
    void SetItemIndex(int index);
    QRadioButton* Item(int index) const;

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QButtonGroup* m_group;
    int m_index = -1;
};

// A swatch button that holds a colour; a click opens the colour dialog.
class TColorButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TColorButton(Color color, QWidget* parent = nullptr);

    Color ButtonColor() const { return m_color; }
    void SetButtonColor(Color color);

signals:
    void ColorChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PickColor();

    Color m_color;
};

// Every error a handler ends with reaches the user here. Tests replace the box with a hook.
void ShowErrorMessage(QWidget* parent, const QString& text);
void SetErrorMessageHook(std::function<void(const QString&)> hook);

// Runs a handler body; an error ends it and is shown, and the program goes on.
template <typename F> void Guarded(QWidget* parent, F&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        ShowErrorMessage(parent, QString::fromStdString(e.what()));
    }
}

// The desktop's background colour where the system has one; elsewhere a fixed slate blue.
Color DesktopBackgroundColor();
