// SPDX-License-Identifier: GPL-3.0-or-later
#include "decode/framedecoder.h"

#include "decode/rgb565.h"
#include "decode/types.h"

#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Turns a raw RGB565 frame into a 32-bit picture. decodeFrame checks the byte count and the output
// image, then picks one of four decodeAll instantiations, so byte order and channel order are
// settled before the pixel loops. decodeAll hands each screen row to plainRow or quadrantRow,
// which convert eight words at a time through convert8 under SSE2 and finish with wordAt and
// toRgb. The two routes have to agree bit for bit, so a change to one needs the same change in the
// other.
template <bool LowFirst> inline quint16 wordAt(const uchar* p) {
    return LowFirst ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
}

template <bool Swapped> inline QRgb toRgb(quint16 w) {
    // Exchanges the two 5-bit fields and leaves green in place: 0xF800 becomes 0x001F.
    if (Swapped)
        w = quint16((w & 0x07E0) | (w >> 11) | ((w & 0x1F) << 11));
    return rgb565ToRgb(w);
}

#if defined(__SSE2__)
// Eight words into eight QRgb: each channel is widened in 16-bit lanes, then the lanes are
// interleaved into 32-bit pixels (0xFF'R as the high half, G'B as the low one).
template <bool LowFirst, bool Swapped> inline void convert8(const uchar* p, __m128i& lo4, __m128i& hi4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // An SSE2 host is little-endian, so the load already reads low-first words correctly;
    // high-first ones need their bytes exchanged.
    if (!LowFirst)
        v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    const __m128i top = _mm_and_si128(_mm_srli_epi16(v, 8), _mm_set1_epi16(0x00F8));
    // The six green bits move to the top of the lane, 0x07E0 to 0xFC00, which becomes the G byte
    // above B.
    const __m128i green = _mm_and_si128(_mm_slli_epi16(v, 5), _mm_set1_epi16(short(0xFC00)));
    const __m128i bottom = _mm_and_si128(_mm_slli_epi16(v, 3), _mm_set1_epi16(0x00F8));
    const __m128i alpha = _mm_set1_epi16(short(0xFF00));
    // Choosing which channel goes low does the red-blue swap without moving bits in the word.
    const __m128i low = _mm_or_si128(green, Swapped ? top : bottom);
    const __m128i high = _mm_or_si128(alpha, Swapped ? bottom : top);
    lo4 = _mm_unpacklo_epi16(low, high);
    hi4 = _mm_unpackhi_epi16(low, high);
}
#endif

template <bool LowFirst, bool Swapped> void plainRow(const uchar* src, QRgb* dst, int count) {
    int x = 0;
#if defined(__SSE2__)
    // The bound keeps each 16-byte load and both stores inside the row; a count of 20 leaves 4
    // pixels to the scalar loop.
    for (; x + 8 <= count; x += 8) {
        __m128i a, b;
        convert8<LowFirst, Swapped>(src + 2 * x, a, b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x + 4), b);
    }
#endif
    for (; x < count; ++x)
        dst[x] = toRgb<Swapped>(wordAt<LowFirst>(src + 2 * x));
}

// NanoVNA-F v2.2: even screen columns come from the upper half of the frame buffer, odd ones
// from the lower half; odd screen rows from its right half.
template <bool LowFirst, bool Swapped>
void quadrantRow(const uchar* even, const uchar* odd, QRgb* dst, int width) {
    const int pairs = width / 2;
    int i = 0;
#if defined(__SSE2__)
    for (; i + 8 <= pairs; i += 8) {
        __m128i e0, e1, o0, o1;
        convert8<LowFirst, Swapped>(even + 2 * i, e0, e1);
        convert8<LowFirst, Swapped>(odd + 2 * i, o0, o1);
        auto* out = reinterpret_cast<__m128i*>(dst + 2 * i);
        // Interleaving 32-bit pixels gives even, odd, even, odd, which is screen order.
        _mm_storeu_si128(out, _mm_unpacklo_epi32(e0, o0));
        _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(e0, o0));
        _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(e1, o1));
        _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(e1, o1));
    }
#endif
    for (; i < pairs; ++i) {
        dst[2 * i] = toRgb<Swapped>(wordAt<LowFirst>(even + 2 * i));
        dst[2 * i + 1] = toRgb<Swapped>(wordAt<LowFirst>(odd + 2 * i));
    }
    if (width % 2)
        dst[width - 1] = toRgb<Swapped>(wordAt<LowFirst>(even + 2 * pairs));
}

// Index in words, not bytes. In an 800 x 480 frame pixel (3, 5) is at (2 + 240) * 800 + 1 + 400 =
// 194001.
qint64 quadrantOffset(const FrameFormat& f, int x, int y) {
    return (qint64(y / 2) + (x % 2) * (f.height / 2)) * f.width + x / 2 + (y % 2) * (f.width / 2);
}

template <bool LowFirst, bool Swapped> void decodeAll(const FrameFormat& f, const uchar* bytes, QImage& out) {
    const qint64 rowBytes = 2 * qint64(f.width);
    for (int y = 0; y < f.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        if (f.quadrants) {
            const uchar* even = bytes + 2 * quadrantOffset(f, 0, y);
            // Column 1 of a row lies half the frame's rows below column 0, 240 * 1600 = 384000
            // bytes further on at 800 x 480.
            quadrantRow<LowFirst, Swapped>(even, even + (f.height / 2) * rowBytes, line, f.width);
        } else {
            plainRow<LowFirst, Swapped>(bytes + y * rowBytes, line, f.width);
        }
    }
}

} // namespace

void decodeFrame(const FrameFormat& f, const char* bytes, qint64 size, QImage& out) {
    // The row loops do no bounds checks of their own and rely on this exact match.
    if (f.width <= 0 || f.height <= 0 || size != f.pixelBytes())
        throw PanelError(QStringLiteral("A %1 x %2 frame needs %3 bytes, not %4")
                             .arg(f.width)
                             .arg(f.height)
                             .arg(f.pixelBytes())
                             .arg(size));
    // A picture of the right size and format is reused, so repeated frames need no new one.
    if (out.size() != QSize(f.width, f.height) || out.format() != QImage::Format_RGB32)
        out = QImage(f.width, f.height, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, and scanLine would then have no row to
    // give.
    if (out.isNull())
        throw PanelError(
            QStringLiteral("Not enough memory for a %1 x %2 picture").arg(f.width).arg(f.height));
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    if (f.lowByteFirst)
        f.redBlueSwapped ? decodeAll<true, true>(f, b, out) : decodeAll<true, false>(f, b, out);
    else
        f.redBlueSwapped ? decodeAll<false, true>(f, b, out) : decodeAll<false, false>(f, b, out);
}

// Checks nothing: the caller must pass a complete frame and a pixel inside it.
quint16 frameWordAt(const FrameFormat& f, const char* bytes, int x, int y) {
    const qint64 index = f.quadrants ? quadrantOffset(f, x, y) : qint64(y) * f.width + x;
    const auto* p = reinterpret_cast<const uchar*>(bytes) + 2 * index;
    return f.lowByteFirst ? wordAt<true>(p) : wordAt<false>(p);
}
