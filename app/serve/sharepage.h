// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The viewer page, from the program's resources: one HTML document with its style and script
// inline, and the Content-Security-Policy that lets exactly those run and nothing from outside.
class SharePage {
public:
    SharePage();
    const QByteArray& html() const { return m_html; }
    const QByteArray& contentSecurityPolicy() const { return m_policy; }

private:
    QByteArray m_html;
    QByteArray m_policy;
};
