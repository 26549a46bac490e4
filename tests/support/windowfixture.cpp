#include "support/windowfixture.h"
#include "support/testutil.h"

#include "app/u_controls.h"

#include <QDir>
#include <QFile>
#include <QTest>

WindowFixture::WindowFixture() : m_oldCurrent(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
    SetErrorMessageHook([this](const QString& text) { errors << text; });
}

WindowFixture::~WindowFixture() {
    m_window.reset();
    SetErrorMessageHook(nullptr);
    QDir::setCurrent(m_oldCurrent);
}

void WindowFixture::WriteIni(const QByteArray& content) const {
    WriteWholeFile(IniPath(), content);
}

QByteArray WindowFixture::IniContent() const {
    return ReadWholeFile(IniPath());
}

bool WindowFixture::IniExists() const {
    return QFile::exists(IniPath());
}

TfrmMain& WindowFixture::Create() {
    m_window = std::make_unique<TfrmMain>(IniPath());
    return *m_window;
}

bool WindowFixture::Show() {
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}
