#pragma once

#include "app/u_main.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// A main window whose settings file and current directory live in a temporary folder, with
// error boxes recorded instead of shown.
class WindowFixture {
public:
    WindowFixture();
    ~WindowFixture();

    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString IniPath() const { return Path(QStringLiteral("PanelSnap.ini")); }
    void WriteIni(const QByteArray& content) const;
    QByteArray IniContent() const;
    bool IniExists() const;

    TfrmMain& Create();
    TfrmMain& Window() { return *m_window; }
    // Shows the window and waits until it can take mouse input.
    bool Show();

    QStringList errors;

private:
    QTemporaryDir m_dir;
    QString m_oldCurrent;
    std::unique_ptr<TfrmMain> m_window;
};
