// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/serve/requesthead.h"

namespace {

// Turns raw request bytes into a RequestHead within fixed limits on size and header count, and
// looks values up in it afterwards. parseRequestHead finds the empty line that ends the head, cuts
// what precedes it into lines, then checks the request line and each header line. The head is
// handed over only after all of them pass, so a refused request leaves it empty. Header names are
// stored in lower case, and query values are returned without decoding.
bool isTokenChar(char c) {
    // RFC 9110's tchar: what a method or header name may hold.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isTokenChar(c))
            return false;
    return true;
}

bool hasControl(QByteArrayView text) {
    // The cast matters where char is signed: bytes from 0x80 up would turn negative and count as
    // below 0x20.
    for (const char c : text)
        if ((uchar(c) < 0x20 && c != '\t') || uchar(c) == 0x7F)
            return true;
    return false;
}

} // namespace

QByteArray RequestHead::header(QByteArrayView name) const {
    for (const auto& [key, value] : headers)
        if (key == name)
            return value;
    return {};
}

bool RequestHead::hasHeader(QByteArrayView name) const {
    for (const auto& entry : headers)
        if (entry.first == name)
            return true;
    return false;
}

HeadParse parseRequestHead(QByteArrayView bytes) {
    HeadParse parse;
    const qsizetype end = bytes.indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0) {
        parse.result =
            bytes.size() > maxRequestHeadBytes ? HeadParse::Result::TooLarge : HeadParse::Result::Incomplete;
        return parse;
    }
    // The 4 is the CR LF CR LF itself, so bytes from this offset on are no longer part of the
    // head.
    parse.size = end + 4;
    if (parse.size > maxRequestHeadBytes) {
        parse.result = HeadParse::Result::TooLarge;
        return parse;
    }
    // Set in advance, so that each plain return below reports Malformed.
    parse.result = HeadParse::Result::Malformed;
    // The lines are views into `bytes`, not copies. The last one has no CR LF after it and is
    // added separately, so the list holds at least the request line.
    const QList<QByteArrayView> lines = [&] {
        QList<QByteArrayView> out;
        QByteArrayView rest = bytes.first(end);
        for (qsizetype at; (at = rest.indexOf(QByteArrayView("\r\n"))) >= 0; rest = rest.sliced(at + 2))
            out << rest.first(at);
        out << rest;
        return out;
    }();
    if (lines.size() - 1 > maxRequestHeaders) {
        parse.result = HeadParse::Result::TooLarge;
        return parse;
    }
    // "GET /path?query HTTP/1.1"
    const QByteArrayView requestLine = lines.first();
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    // "GET /a HTTP/1.1" has its spaces at 3 and 6, which gives a target of 6 - 3 - 1 = 2 bytes. A
    // single space or an empty target fails here.
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1)
        return parse;
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method) || !target.startsWith('/') || target.contains(' ') || hasControl(target) ||
        (version != QByteArrayView("HTTP/1.1") && version != QByteArrayView("HTTP/1.0")))
        return parse;
    RequestHead head;
    head.method = method.toByteArray();
    const qsizetype question = target.indexOf('?');
    head.path = (question < 0 ? target : target.first(question)).toByteArray();
    if (question >= 0)
        head.query = target.sliced(question + 1).toByteArray();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // No folded lines, no space before the colon: both are ways to smuggle a header.
        if (colon <= 0 || !isToken(line.first(colon)) || hasControl(line))
            return parse;
        head.headers.append(
            {line.first(colon).toByteArray().toLower(), line.sliced(colon + 1).trimmed().toByteArray()});
    }
    parse.head = std::move(head);
    parse.result = HeadParse::Result::Complete;
    return parse;
}

// Takes the first pair with this name and skips pairs without '='. "token=" and a missing token
// both give an empty result.
QByteArray queryValue(QByteArrayView query, QByteArrayView name) {
    while (!query.isEmpty()) {
        const qsizetype amp = query.indexOf('&');
        const QByteArrayView pair = amp < 0 ? query : query.first(amp);
        query = amp < 0 ? QByteArrayView() : query.sliced(amp + 1);
        const qsizetype eq = pair.indexOf('=');
        if (eq >= 0 && pair.first(eq) == name)
            return pair.sliced(eq + 1).toByteArray();
    }
    return {};
}
