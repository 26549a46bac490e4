// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/shareindex.h"

#include <QCryptographicHash>

namespace {

// Builds the page that lists the instruments and the policy header that goes with it. html()
// places this text between the style tags, and contentSecurityPolicy() hashes the same bytes. A
// browser applies an inline style only when the hash matches, so both must keep using this one
// constant, and an edit to it reaches both.
const QByteArray style =
    "html,body{margin:0;background:#1e1e1e;color:#e8e8e8;font:15px/1.5 system-ui,sans-serif}"
    "main{max-width:40em;margin:0 auto;padding:16px}h1{font-size:1.3em;font-weight:600}"
    "ul{list-style:none;padding:0}li{padding:10px 0;border-bottom:1px solid #3a3a3a}"
    "a{color:#7cc4ff;font-size:1.1em}.port,.state{color:#aaa;margin-left:.6em}"
    ".absent{color:#f0b400}";

// Replaces &, <, > and double quotes but not single quotes, so an attribute filled with its result
// must be written in double quotes, as href is.
QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

QByteArray ShareIndex::html(const QList<Entry>& entries) {
    QString items;
    for (const Entry& e : entries) {
        // Made of fixed words and a number, so it needs no escaping. One viewer gives "1 viewer";
        // 0 and 2 give "0 viewers" and "2 viewers".
        const QString state =
            e.connected ? QStringLiteral("%1 viewer%2").arg(e.viewers).arg(e.viewers == 1 ? "" : "s")
                        : QStringLiteral("not connected");
        // The texts go in through a single arg() call, which fills all places in one pass; a name
        // that itself contains "%3" is therefore not taken for a place.
        items += QStringLiteral("<li><a href=\"%1\">%2</a><span class=\"port\">%3</span>"
                                "<span class=\"state%4\">%5</span></li>\n")
                     .arg(escaped(e.link), escaped(e.name), escaped(e.port),
                          e.connected ? QString() : QStringLiteral(" absent"), state);
    }
    // Nothing, not even a line break, may be put between the style tags and the text, since the
    // hash covers everything between them.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta name=\"referrer\" content=\"no-referrer\">\n<title>PanelSnap</title>\n<style>" +
           style + "</style>\n</head>\n<body>\n<main>\n<h1>Instruments</h1>\n<ul>\n" + items.toUtf8() +
           "</ul>\n</main>\n</body>\n</html>\n";
}

QByteArray ShareIndex::contentSecurityPolicy() {
    return "default-src 'none'; style-src 'sha256-" +
           QCryptographicHash::hash(style, QCryptographicHash::Sha256).toBase64() +
           "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
}
