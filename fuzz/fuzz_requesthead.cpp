// SPDX-License-Identifier: GPL-3.0-or-later
// The gate's reader of HTTP request heads, and its judgement, against arbitrary bytes. A head
// is never taken past its bound, and what is let through is one of the served paths with the
// token, for one instrument at the root or several under "/N/".
#include "app/serve/requestgate.h"
#include "app/serve/requesthead.h"

#include <QRegularExpression>
#include <cstdint>
#include <cstdlib>

namespace {

// Written apart from the server's own reading of paths, so that the two must agree.
bool isServedPath(const QByteArray& path, int instruments) {
    if (instruments <= 1)
        return path == SharePaths::Page || path == SharePaths::Screenshot || path == SharePaths::Socket;
    if (path == "/")
        return true;
    static const QRegularExpression numbered(
        QStringLiteral("^/([1-9][0-9]{0,3})/(screenshot\\.png|socket)?$"));
    const QRegularExpressionMatch m = numbered.match(QString::fromLatin1(path));
    return m.hasMatch() && m.captured(1).toInt() <= instruments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const HeadParse parse = parseRequestHead(bytes);
    if (parse.result == HeadParse::Result::Incomplete && bytes.size() > maxRequestHeadBytes)
        std::abort();
    if (parse.result != HeadParse::Result::Complete)
        return 0;
    if (parse.size > maxRequestHeadBytes || parse.size > bytes.size() ||
        parse.head.headers.size() > maxRequestHeaders)
        std::abort();
    for (int instruments : {1, 3, 12})
        for (bool tls : {false, true}) {
            const GateVerdict verdict = judgeRequest(parse.head, "fuzz-token", tls, instruments);
            if (verdict.status != 0)
                continue;
            const bool known = isServedPath(parse.head.path, instruments);
            if (!known || parse.head.method != "GET" || queryValue(parse.head.query, "token") != "fuzz-token")
                std::abort();
        }
    return 0;
}
