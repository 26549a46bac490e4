#include "decode/pixel.h"

#include <QString>
#include <QtEndian>

namespace {

// Widening by shifts alone: full intensity is 248 / 252 / 248, never 255, as on the instruments'
// own screenshots.
template <bool RedBlueExchanged> inline Color WordToColor(quint32 v)
{
    const quint32 r = (v >> 8) & 0xF8;
    const quint32 g = (v >> 3) & 0xFC;
    const quint32 b = (v << 3) & 0xF8;
    if (RedBlueExchanged)
        return b | (g << 8) | (r << 16);
    return r | (g << 8) | (b << 16);
}

// NanoVNA-F firmware sends words low byte first, the others high byte first.
template <bool SecondByteHigh> inline quint32 WordAt(const quint8* p)
{
    return SecondByteHigh ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
}

// One specialisation per model shape keeps the flags out of the pixel loop, so it vectorises.
template <bool SecondByteHigh, bool RedBlueExchanged>
void DecodeRange(const quint8* bytes, Color* colors, qint32 count)
{
    for (qint32 k = 0; k < count; ++k)
        colors[k] = WordToColor<RedBlueExchanged>(WordAt<SecondByteHigh>(bytes + 2 * k));
}

} // namespace

Color DecodePixel(DeviceModel model, quint8 first, quint8 second)
{
    const ModelInfo& m = ModelAt(model);
    const quint32 v = m.secondByteHigh ? (quint32(second) << 8) | first : (quint32(first) << 8) | second;
    return m.redBlueExchanged ? WordToColor<true>(v) : WordToColor<false>(v);
}

void DecodeDump(DeviceModel model, qint32 PixelCount, const TByteArr& DumpBytes, ColorArr& PixelColors)
{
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
