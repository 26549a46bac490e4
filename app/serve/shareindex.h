// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The page that lists the instruments a server shares, each with a link to its own page. Plain
// HTML with its style inline and no script; every text from outside is escaped.
namespace ShareIndex {

struct Entry {
    QString name; // the instrument as identified
    QString port; // the device it is served from
    bool connected = false;
    int viewers = 0;
    QString link; // the instrument's page, token included
};

QByteArray html(const QList<Entry>& entries);
// Lets exactly the page's own style apply and nothing load from anywhere.
QByteArray contentSecurityPolicy();

} // namespace ShareIndex
