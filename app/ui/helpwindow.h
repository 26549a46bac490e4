// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QTextBrowser;

// The Help window: how to use today's PanelSnap (getting the screen, the keys, Live and touch,
// marking up, the command line, where the settings live), in a scrolling text that fits the
// screen.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    // settingsPath: the settings file this copy uses, named in the text.
    explicit HelpWindow(const QString& settingsPath, QWidget* parent = nullptr);

    QTextBrowser* text() const { return m_text; }
    // The keys, as the menus list them (an HTML table).
    void setKeyTable(const QString& tableHtml);

    // The window's size on a screen whose free area is `available`: as large as reads well,
    // never larger than the screen leaves room for with the title bar.
    static QSize sizeFor(const QSize& available);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_settingsPath;
    QTextBrowser* m_text;
};
