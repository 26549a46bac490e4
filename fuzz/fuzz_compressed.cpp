// SPDX-License-Identifier: GPL-3.0-or-later
// The compressed screen parser on arbitrary bytes in chunks the input itself chooses: the first
// two bytes seed the chunk sizes, the third picks whether the model's size is expected.
#include "decode/compressedframe.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    quint32 seed = data[0] | (quint32(data[1]) << 8);
    const QSize expected = data[2] % 2 ? QSize(480, 320) : QSize();
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);

    CompressedFrameParser parser;
    parser.reset(expected);
    qsizetype at = 0;
    while (at < input.size()) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype chunk = std::min<qsizetype>(1 + (seed >> 16) % 97, input.size() - at);
        parser.append(input.sliced(at, chunk));
        at += chunk;
    }
    if (parser.result() == CompressedFrameParser::Result::Waiting)
        parser.stalled();
    const bool completed = parser.result() == CompressedFrameParser::Result::Completed;
    if (completed != !parser.picture().isNull())
        std::abort();
    if (completed && parser.picture().size() != parser.size())
        std::abort();
    return 0;
}
