// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/windowfixture.h"
#include "support/testutil.h"

#include "app/ui/errorguard.h"
#include "app/ui/hardwaregroup.h"
#include "app/ui/screenview.h"
#include "image/picture.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>

// Runs a main window against a temporary folder and drives its controls with simulated input. The
// constructor moves the current directory and hooks the error messages, and create() then builds
// the window on the settings path. The methods that look into the window dereference it, so
// create() has to come first.
WindowFixture::WindowFixture() : m_oldCurrent(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
    setErrorMessageHook([this](const QString& text) { errors << text; });
}

WindowFixture::~WindowFixture() {
    // The window goes first, while the hook that captures this object and the folder are still in
    // place. The directory is restored before the m_dir member is destroyed, so the process is not
    // left standing in a removed folder.
    m_window.reset();
    setErrorMessageHook(nullptr);
    QDir::setCurrent(m_oldCurrent);
}

void WindowFixture::writeIni(const QByteArray& content) const {
    WriteWholeFile(iniPath(), content);
}

QByteArray WindowFixture::iniContent() const {
    return ReadWholeFile(iniPath());
}

bool WindowFixture::iniExists() const {
    return QFile::exists(iniPath());
}

MainWindow& WindowFixture::create() {
    m_window = std::make_unique<MainWindow>(iniPath());
    return *m_window;
}

bool WindowFixture::show() {
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

ScreenView* WindowFixture::view() const {
    return child<ScreenView>("screenView");
}

QImage WindowFixture::picture() const {
    return view()->picture()->image();
}

QImage WindowFixture::shown() const {
    return view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QRect WindowFixture::placeOf(const QWidget* control) const {
    return QRect(control->mapTo(m_window.get(), QPoint(0, 0)), control->size());
}

bool WindowFixture::viewShowsPictureWhole() const {
    const auto* scroller = child<QScrollArea>("viewScroller");
    const QWidget* port = scroller->viewport();
    // The view's place is taken in viewport coordinates, so scrolling counts. One pixel of slack
    // allows for the rounding when an odd remainder is split in two.
    const QRect shown(view()->mapTo(port, QPoint(0, 0)), view()->size());
    return port->rect().contains(shown) && std::abs(shown.center().x() - port->rect().center().x()) <= 1 &&
           std::abs(shown.center().y() - port->rect().center().y()) <= 1;
}

QString WindowFixture::statusText() const {
    return m_window->statusBar()->currentMessage();
}

void selectModelIn(QWidget* window, int model) {
    // As a user does: the list opens, and a click on the model chooses it.
    QComboBox* list = window->findChild<HardwareGroup*>(QStringLiteral("hardwareGroup"))->list();
    list->showPopup();
    QAbstractItemView* items = list->view();
    // The row's rectangle is in the coordinates of the list's viewport, so the click must go to
    // the viewport and not to the list itself.
    const QRect at = items->visualRect(items->model()->index(model, 0));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, Qt::NoModifier, at.center());
}

void openPortIn(QWidget* window, const QString& device) {
    window->findChild<QLineEdit*>(QStringLiteral("deviceEdit"))->setText(device);
    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("openButton")), Qt::LeftButton);
}

void WindowFixture::selectModel(int model) const {
    selectModelIn(m_window.get(), model);
}

void WindowFixture::openPort(const QString& device) const {
    openPortIn(m_window.get(), device);
}
