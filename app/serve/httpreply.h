// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QHttpServerResponse>
#include <QImage>

namespace HttpReply {

// Every answer of the share server carries these headers: nothing is cached, no address leaks
// to another site, and no browser guesses a type.
inline QHttpServerResponse response(int status, const QByteArray& mime, const QByteArray& body) {
    QHttpServerResponse r(mime, body, QHttpServerResponse::StatusCode(status));
    r.addHeader("Cache-Control", "no-store");
    r.addHeader("Referrer-Policy", "no-referrer");
    r.addHeader("X-Content-Type-Options", "nosniff");
    return r;
}

inline QHttpServerResponse textResponse(int status, const char* text) {
    return response(status, "text/plain; charset=utf-8", QByteArray(text) + '\n');
}

// The exact picture: PNG keeps every pixel.
inline QByteArray pngOf(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG");
    return bytes;
}

} // namespace HttpReply
