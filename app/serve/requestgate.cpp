// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/requestgate.h"

#include "app/serve/accesstoken.h"

namespace {

GateVerdict refuse(int status, const char* reason) {
    return GateVerdict{status, QByteArray(reason) + '\n', false};
}

bool containsWord(QByteArrayView list, QByteArrayView word) {
    for (QByteArrayView part : QByteArray(list.toByteArray()).split(','))
        if (part.trimmed().compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QByteArray servedOrigin(QByteArrayView host, bool tls) {
    return (tls ? QByteArray("https://") : QByteArray("http://")) + host.toByteArray().toLower();
}

GateVerdict judgeRequest(const RequestHead& head, QByteArrayView token, bool tls) {
    const bool socket = head.path == SharePaths::Socket;
    if (!socket && head.path != SharePaths::Page && head.path != SharePaths::Screenshot)
        return refuse(404, "Not found");
    if (head.method != "GET")
        return refuse(405, "Only GET is served here");
    const QByteArray length = head.header("content-length");
    if (head.hasHeader("transfer-encoding") || (!length.isEmpty() && length != "0"))
        return refuse(413, "No request body is taken here");
    const QByteArray given = queryValue(head.query, "token");
    if (given.isEmpty())
        return refuse(401, "The link is missing its token: open the whole link PanelSnap printed");
    if (!AccessToken::matches(given, token))
        return refuse(403, "The token is wrong: open the whole link PanelSnap printed");
    if (!socket)
        return {};
    if (!containsWord(head.header("upgrade"), "websocket") ||
        !containsWord(head.header("connection"), "upgrade"))
        return refuse(400, "This path takes a WebSocket only");
    const QByteArray host = head.header("host");
    if (host.isEmpty() || head.header("origin").toLower() != servedOrigin(host, tls))
        return refuse(403, "Only the page PanelSnap serves may connect here");
    GateVerdict pass;
    pass.webSocket = true;
    return pass;
}
