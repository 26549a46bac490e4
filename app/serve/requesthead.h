// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

// The start of an HTTP request as it comes off the socket: the request line and the headers,
// read before any other code sees the connection, so that a request too large or not meant
// for this server is answered without being buffered whole.
struct RequestHead {
    QByteArray method;
    QByteArray path;                              // the target before '?', exactly as sent (not decoded)
    QByteArray query;                             // after '?'
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, values trimmed

    // The first header of this (lower-case) name; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;
};

struct HeadParse {
    enum class Result { Incomplete, Complete, TooLarge, Malformed };
    Result result = Result::Incomplete;
    RequestHead head;
    qsizetype size = 0; // bytes up to and including the empty line
};

inline constexpr qsizetype maxRequestHeadBytes = 8192;
inline constexpr int maxRequestHeaders = 64;

// Parses what has arrived so far; `Incomplete` asks for more bytes.
HeadParse parseRequestHead(QByteArrayView bytes);

// The value of `name` in a query string ("a=1&token=xyz"); empty when absent.
QByteArray queryValue(QByteArrayView query, QByteArrayView name);
