// SPDX-License-Identifier: GPL-3.0-or-later
// The NanoVNA V2 screen reply on arbitrary bytes, in chunks of a size the first byte picks.
#include "capture/v2frameparser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const qsizetype chunk = 1 + data[0] % 200;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);
    V2FrameParser parser;
    parser.reset();
    for (qsizetype at = 0; at < input.size(); at += chunk)
        parser.append(input.sliced(at, std::min(chunk, input.size() - at)));
    const bool completed = parser.result() == V2FrameParser::Result::Completed;
    if (completed != !parser.picture().isNull())
        std::abort();
    if (parser.pixelBytesReceived() > parser.pixelBytesExpected())
        std::abort();
    return 0;
}
