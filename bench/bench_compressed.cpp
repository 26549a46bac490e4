// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench.h"

#include "decode/compressedframe.h"
#include "decode/encode.h"
#include "decode/framedecoder.h"
#include "support/compressedencoder.h"
#include "support/testscreens.h"

#include <QImage>
#include <algorithm>
#include <cstdio>

namespace {

// Measures how much longer a screen takes to decode from its compressed reply than from its raw
// one. For two screen sizes the same generated picture is encoded both ways, then decoded raw,
// compressed in one piece and compressed in chunks. The decoded pictures must agree before a ratio
// counts, and the worst ratio becomes the section's figure.
constexpr int runs = 201;

// The serial port hands the reply over in pieces of this order of size.
constexpr qsizetype serialChunk = 512;

std::optional<double> runCompressedSection() {
    std::printf("decode one screen from its raw and its compressed reply (whole, and in %d-byte chunks),\n"
                "median of %d runs\n",
                int(serialChunk), runs);
    std::printf("%-9s %9s %10s %10s %10s %10s %11s %8s\n", "screen", "size", "raw bytes", "rle bytes",
                "raw us", "rle us", "chunked us", "ratio");
    double worst = 0;
    for (const QSize size : {QSize(480, 320), QSize(320, 240)}) {
        const QImage screen = builtInPaletteScreen(size.width(), size.height());
        const FrameFormat format{size.width(), size.height(), false, false, false};
        const QByteArray raw = encodeFrame(format, screen);
        // The prompt is part of the timed input, so its 4 bytes are also in the size the table
        // prints.
        const QByteArray rle = encodeCompressedFrame(screen, paletteOfScreen(screen)) + "ch> ";
        QImage picture(size, QImage::Format_RGB32);
        const double rawUs =
            medianMicroseconds(runs, [&] { decodeFrame(format, raw.constData(), raw.size(), picture); });
        // Both measurements share this parser, so each timed call has to begin with a reset.
        CompressedFrameParser parser;
        const double rleUs = medianMicroseconds(runs, [&] {
            parser.reset(size);
            parser.append(rle);
        });
        const double chunkedUs = medianMicroseconds(runs, [&] {
            parser.reset(size);
            // The last piece may be shorter: 1300 bytes would go in as 512, 512 and 276.
            for (qsizetype at = 0; at < rle.size(); at += serialChunk)
                parser.append(QByteArrayView(rle).sliced(at, std::min(serialChunk, rle.size() - at)));
        });
        // The parser now holds the result of the last chunked run, while `picture` holds the raw
        // decode.
        if (parser.result() != CompressedFrameParser::Result::Completed || parser.picture() != picture) {
            std::printf("compressed decode differs from the raw one: %s\n", qPrintable(parser.message()));
            return std::nullopt;
        }
        // The slower way of feeding counts: 100 us raw, 150 whole and 180 chunked give 1.80.
        const double ratio = std::max(rleUs, chunkedUs) / rawUs;
        worst = std::max(worst, ratio);
        std::printf("%-9s %4dx%-4d %10lld %10lld %10.1f %10.1f %11.1f %8.2f\n", "instrument", size.width(),
                    size.height(), qlonglong(raw.size()), qlonglong(rle.size()), rawUs, rleUs, chunkedUs,
                    ratio);
    }
    return worst;
}

const bool g_registered = registerBenchSection("compressed", runCompressedSection);

} // namespace
