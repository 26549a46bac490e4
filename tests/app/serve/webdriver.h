// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// Just enough of the W3C WebDriver protocol to drive Debian's headless Chromium through
// chromedriver: open pages, run scripts, click.
class WebDriver {
public:
    WebDriver();
    ~WebDriver();

    // False, with `error()` saying why, when chromium or chromedriver cannot be started.
    bool start();
    QString error() const { return m_error; }

    void open(const QString& url);
    QJsonValue run(const QString& script, const QJsonArray& args = {});
    // Presses and lets go at a point of an element, given from its top left in CSS pixels.
    // `button`: 0 the left, 2 the right.
    void click(const QString& cssSelector, double x, double y, int holdMs = 80, int button = 0);
    QString newTab();
    void switchTo(const QString& handle);
    QString currentTab();

private:
    QJsonValue call(const QByteArray& method, const QString& path, const QJsonObject& body = {});

    QProcess m_driver;
    QTemporaryDir m_profile;
    QNetworkAccessManager m_network;
    QString m_base;
    QString m_session;
    QString m_error;
};
