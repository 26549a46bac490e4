// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/requestgate.h"

#include "app/serve/accesstoken.h"

#include <optional>

namespace {

// A status other than 0 is what makes ConnectionGate refuse the connection; the reason becomes the
// body of its answer.
GateVerdict refuse(int status, const char* reason) {
    return GateVerdict{status, QByteArray(reason) + '\n', false};
}

// These headers may hold a list: "keep-alive, Upgrade" has to match "upgrade", which comparing the
// whole value would miss.
bool containsWord(QByteArrayView list, QByteArrayView word) {
    for (QByteArrayView part : QByteArray(list.toByteArray()).split(','))
        if (part.trimmed().compare(word, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// "12" in "/12/socket": an instrument's number as written in its links, without leading zeros.
std::optional<int> instrumentNumber(QByteArrayView digits, int instruments) {
    // At most four digits keep the number far from overflow. Refusing a leading zero rules out "0"
    // and also "01", so an instrument has one spelling only.
    if (digits.isEmpty() || digits.size() > 4 || digits.front() == '0')
        return std::nullopt;
    int number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    if (number > instruments)
        return std::nullopt;
    return number;
}

} // namespace

ShareTarget shareTarget(QByteArrayView path, int instruments) {
    using Kind = ShareTarget::Kind;
    const auto resource = [](QByteArrayView rest) {
        if (rest == SharePaths::Page)
            return Kind::Page;
        if (rest == SharePaths::Screenshot)
            return Kind::Screenshot;
        if (rest == SharePaths::Socket)
            return Kind::Socket;
        return Kind::None;
    };
    // A single instrument has no number in its paths, in step with the empty prefix from
    // instrumentPrefix().
    if (instruments <= 1) {
        const Kind kind = resource(path);
        return kind == Kind::None ? ShareTarget{} : ShareTarget{kind, 0};
    }
    // With several instruments the bare page is the index, which belongs to none of them, hence
    // -1.
    if (path == SharePaths::Page)
        return {Kind::Index, -1};
    if (!path.startsWith('/'))
        return {};
    const qsizetype slash = path.indexOf('/', 1);
    if (slash < 0)
        return {};
    // In "/12/socket" the second slash is at 3, so "12" is the number and "/socket" the resource.
    // Links count from 1 and the target from 0, which makes this instrument 11.
    const std::optional<int> number = instrumentNumber(path.sliced(1, slash - 1), instruments);
    const Kind kind = resource(path.sliced(slash));
    if (!number || kind == Kind::None)
        return {};
    return {kind, *number - 1};
}

// The way back from shareTarget(): instrument 11 of several gets "/12".
QByteArray instrumentPrefix(int instrument, int instruments) {
    return instruments <= 1 ? QByteArray() : '/' + QByteArray::number(instrument + 1);
}

// Host names ignore case, so the result is in lower case and judgeRequest() lowers the Origin
// header before comparing.
QByteArray servedOrigin(QByteArrayView host, bool tls) {
    return (tls ? QByteArray("https://") : QByteArray("http://")) + host.toByteArray().toLower();
}

// The first check that fails decides the answer: path, method, body, token, and for the socket the
// upgrade headers and the origin. An unknown path is therefore a 404 whatever its token.
GateVerdict judgeRequest(const RequestHead& head, QByteArrayView token, bool tls, int instruments) {
    const ShareTarget target = shareTarget(head.path, instruments);
    const bool socket = target.kind == ShareTarget::Kind::Socket;
    if (target.kind == ShareTarget::Kind::None)
        return refuse(404, "Not found");
    if (head.method != "GET")
        return refuse(405, "Only GET is served here");
    const QByteArray length = head.header("content-length");
    // HTTP/1.1 announces a body by either of these headers. A length of "0" means there is none
    // and passes.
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
    // Browsers let a page from any site open a WebSocket, so the origin has to be compared here. A
    // request with an empty Origin is refused too.
    if (host.isEmpty() || head.header("origin").toLower() != servedOrigin(host, tls))
        return refuse(403, "Only the page PanelSnap serves may connect here");
    GateVerdict pass;
    // Tells the gate to set no idle timer, since a WebSocket may stay quiet for long.
    pass.webSocket = true;
    return pass;
}
