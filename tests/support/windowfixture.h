// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ui/mainwindow.h"

#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ScreenView;

// A main window whose settings file and current directory live in a temporary folder, with
// error boxes recorded instead of shown. Controls are reached by their object names, as UI
// automation reaches them.
// What a user does in a window: chooses a model under "Hardware", types a device and opens it.
void selectModelIn(QWidget* window, int model);
void openPortIn(QWidget* window, const QString& device);

class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString iniPath() const { return path(QStringLiteral("PanelSnap.ini")); }
    void writeIni(const QByteArray& content) const;
    QByteArray iniContent() const;
    bool iniExists() const;

    MainWindow& create();
    MainWindow& window() { return *m_window; }
    // Shows the window and waits until it can take mouse input.
    bool show();

    template <typename T> T* child(const char* name) const {
        return m_window->findChild<T*>(QString::fromLatin1(name));
    }
    ScreenView* view() const;
    // The picture as it is kept (and saved).
    QImage picture() const;
    // What the view shows on screen, previews included.
    QImage shown() const;
    QString statusText() const;
    // Where a control of the window is, in the window's own coordinates.
    QRect placeOf(const QWidget* control) const;
    // The whole picture is in sight, in the middle of the room for it.
    bool viewShowsPictureWhole() const;
    void selectModel(int model) const;
    // Types the device into the device box and presses "Open COM port".
    void openPort(const QString& device) const;

    QStringList errors;

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;
    std::unique_ptr<MainWindow> m_window;
};
