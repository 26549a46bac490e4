// SPDX-License-Identifier: GPL-3.0-or-later
// The gate's reader of HTTP request heads, and its judgement, against arbitrary bytes. A head
// is never taken past its bound, and what is let through is one of the served paths with the
// token.
#include "app/serve/requestgate.h"
#include "app/serve/requesthead.h"

#include <cstdint>
#include <cstdlib>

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
    for (bool tls : {false, true}) {
        const GateVerdict verdict = judgeRequest(parse.head, "fuzz-token", tls);
        if (verdict.status != 0)
            continue;
        const bool known = parse.head.path == SharePaths::Page || parse.head.path == SharePaths::Screenshot ||
                           parse.head.path == SharePaths::Socket;
        if (!known || parse.head.method != "GET" || queryValue(parse.head.query, "token") != "fuzz-token")
            std::abort();
    }
    return 0;
}
