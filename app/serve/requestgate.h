// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/serve/requesthead.h"

#include <QByteArray>

// The only paths that exist. Everything else, "/../" included, is 404: no file of the disk is
// ever served. One instrument is served at the root; several each under "/N/" (1, 2, ...), with
// the index of them at "/".
namespace SharePaths {
inline constexpr char Page[] = "/";
inline constexpr char Screenshot[] = "/screenshot.png";
inline constexpr char Socket[] = "/socket";
} // namespace SharePaths

struct ShareTarget {
    enum class Kind { None, Index, Page, Screenshot, Socket };
    Kind kind = Kind::None;
    int instrument = -1; // from 0; -1 for the index and for no path at all
};

// What a request path names when `instruments` are served.
ShareTarget shareTarget(QByteArrayView path, int instruments);
// Where an instrument's paths begin: "" for the only one, "/1" for the first of several.
QByteArray instrumentPrefix(int instrument, int instruments);

struct GateVerdict {
    int status = 0;    // 0: let it through; else the HTTP status to answer with
    QByteArray reason; // the body of a refusal: says nothing about the instrument
    bool webSocket = false;
};

// Whether a request may reach the server: a known path, GET without a body, the token, and
// for the WebSocket a browser Origin equal to the origin the page was served from, so that
// another site open in the same browser cannot reach the instrument.
GateVerdict judgeRequest(const RequestHead& head, QByteArrayView token, bool tls, int instruments = 1);

// "http://HOST" as a page served under this Host header is seen by the browser.
QByteArray servedOrigin(QByteArrayView host, bool tls);
