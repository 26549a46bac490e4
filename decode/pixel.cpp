#include "decode/pixel.h"

#include <QString>
#include <QtEndian>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Widening by shifts alone: full intensity is 248 / 252 / 248, never 255, as on the instruments'
// own screenshots.
template <bool RedBlueExchanged> inline Color WordToColor(quint32 v) {
    const quint32 r = (v >> 8) & 0xF8;
    const quint32 g = (v >> 3) & 0xFC;
    const quint32 b = (v << 3) & 0xF8;
    if (RedBlueExchanged)
        return b | (g << 8) | (r << 16);
    return r | (g << 8) | (b << 16);
}

// NanoVNA-F firmware sends words low byte first, the others high byte first.
template <bool SecondByteHigh> inline quint32 WordAt(const quint8* p) {
    return SecondByteHigh ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
}

// One specialisation per model shape keeps the flags out of the pixel loop, so it vectorises.
template <bool SecondByteHigh, bool RedBlueExchanged>
void DecodeScalar(const quint8* bytes, Color* colors, qint32 count) {
    for (qint32 k = 0; k < count; ++k)
        colors[k] = WordToColor<RedBlueExchanged>(WordAt<SecondByteHigh>(bytes + 2 * k));
}

#if defined(__SSE2__)
// Eight pixels at a time: both 16-bit halves of each Color are built in 16-bit lanes and then
// interleaved, which saves the widening the compiler would otherwise do per channel.
template <bool SecondByteHigh, bool RedBlueExchanged>
void DecodeRange(const quint8* bytes, Color* colors, qint32 count) {
    const __m128i redMask = _mm_set1_epi16(0x00F8);
    const __m128i greenMask = _mm_set1_epi16(short(0xFC00));
    qint32 k = 0;
    for (; k + 8 <= count; k += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 2 * k));
        // x86 loads each pair second byte high; the other models need their bytes swapped.
        if (!SecondByteHigh)
            v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        const __m128i red = _mm_and_si128(_mm_srli_epi16(v, 8), redMask);
        const __m128i green = _mm_and_si128(_mm_slli_epi16(v, 5), greenMask);
        const __m128i blue = _mm_and_si128(_mm_slli_epi16(v, 3), redMask);
        const __m128i low = _mm_or_si128(RedBlueExchanged ? blue : red, green);
        const __m128i high = RedBlueExchanged ? red : blue;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + k), _mm_unpacklo_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colors + k + 4), _mm_unpackhi_epi16(low, high));
    }
    DecodeScalar<SecondByteHigh, RedBlueExchanged>(bytes + 2 * k, colors + k, count - k);
}
#else
template <bool SecondByteHigh, bool RedBlueExchanged>
void DecodeRange(const quint8* bytes, Color* colors, qint32 count) {
    DecodeScalar<SecondByteHigh, RedBlueExchanged>(bytes, colors, count);
}
#endif

} // namespace

Color DecodePixel(DeviceModel model, quint8 first, quint8 second) {
    const ModelInfo& m = ModelAt(model);
    const quint32 v = m.secondByteHigh ? (quint32(second) << 8) | first : (quint32(first) << 8) | second;
    return m.redBlueExchanged ? WordToColor<true>(v) : WordToColor<false>(v);
}

void DecodeDump(DeviceModel model, qint32 PixelCount, const TByteArr& DumpBytes, ColorArr& PixelColors) {
    const ModelInfo& m = ModelAt(model);
    if (PixelCount < 0)
        throw PanelError(QStringLiteral("Cannot decode a dump of %1 pixels").arg(PixelCount));
    const size_t pixels = size_t(PixelCount);
    if (DumpBytes.size() < 2 * pixels)
        throw PanelError(QStringLiteral("The dump holds %1 bytes, %2 pixels need %3")
                             .arg(qulonglong(DumpBytes.size()))
                             .arg(PixelCount)
                             .arg(qulonglong(2 * pixels)));
    if (PixelColors.size() < pixels)
        throw PanelError(QStringLiteral("The colour table holds %1 entries, the dump has %2 pixels")
                             .arg(qulonglong(PixelColors.size()))
                             .arg(PixelCount));
    const quint8* bytes = DumpBytes.data();
    Color* colors = PixelColors.data();
    if (m.secondByteHigh)
        m.redBlueExchanged ? DecodeRange<true, true>(bytes, colors, PixelCount)
                           : DecodeRange<true, false>(bytes, colors, PixelCount);
    else
        m.redBlueExchanged ? DecodeRange<false, true>(bytes, colors, PixelCount)
                           : DecodeRange<false, false>(bytes, colors, PixelCount);
}
