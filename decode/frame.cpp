#include "decode/frame.h"

#include <QString>
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

qint64 CheckedArea(qint32 W, qint32 H) {
    if (W < 0 || H < 0)
        throw PanelError(QStringLiteral("Cannot place a frame of %1 x %2 pixels").arg(W).arg(H));
    return qint64(W) * H;
}

void CheckColorCount(const ColorArr& colors, qint64 needed, const char* what) {
    if (qint64(colors.size()) < needed)
        throw PanelError(QStringLiteral("%1 holds %2 entries, the frame needs %3")
                             .arg(QLatin1String(what))
                             .arg(qulonglong(colors.size()))
                             .arg(needed));
}

// All three share the 0xAARRGGBB word layout; an opaque pixel is the same word in each.
void CheckImageFormat(const QImage& image, const char* what) {
    if (image.isNull())
        return;
    const QImage::Format f = image.format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        throw PanelError(QStringLiteral("The %1 is not a 32-bit RGB image").arg(QLatin1String(what)));
}

// Color is 0x00BBGGRR, QRgb 0xAARRGGBB: red and blue change places, alpha becomes opaque.
void ConvertScalar(const Color* src, QRgb* dst, qint32 count) {
    for (qint32 x = 0; x < count; ++x) {
        const Color c = src[x];
        dst[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    }
}

#if defined(__SSE2__)
// Swapping the two 16-bit halves of 0x00BBGGRR puts blue and red where QRgb wants them; green
// is taken from the original. Fewer operations than shifting each channel on its own.
void ConvertRow(const Color* src, QRgb* dst, qint32 count) {
    const __m128i redBlue = _mm_set1_epi32(0x00FF00FF);
    const __m128i green = _mm_set1_epi32(0x0000FF00);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    qint32 x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x));
        const __m128i swapped = _mm_shufflehi_epi16(_mm_shufflelo_epi16(c, 0xB1), 0xB1);
        const __m128i q =
            _mm_or_si128(_mm_or_si128(_mm_and_si128(swapped, redBlue), _mm_and_si128(c, green)), alpha);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + x), q);
    }
    ConvertScalar(src + x, dst + x, count - x);
}
#else
void ConvertRow(const Color* src, QRgb* dst, qint32 count) {
    ConvertScalar(src, dst, count);
}
#endif

} // namespace

namespace {

// One screen row of the NanoVNA-F v2.2 picture. Even screen columns come from the upper half of
// the frame buffer, odd ones from the lower half; odd screen rows from its right half.
void ReorderRow(qint32 W, qint32 H, qint32 y, const Color* fb, Color* dst) {
    const Color* even = fb + qint64(y / 2) * W + (y % 2) * (W / 2);
    const Color* odd = even + qint64(H / 2) * W;
    for (qint32 i = 0; i < W / 2; ++i) {
        dst[2 * i] = even[i];
        dst[2 * i + 1] = odd[i];
    }
    if (W % 2)
        dst[W - 1] = even[W / 2];
}

} // namespace

void ReorderQuadrants(qint32 W, qint32 H, const ColorArr& PixelColors, ColorArr& ReorderedColors) {
    const qint64 area = CheckedArea(W, H);
    CheckColorCount(PixelColors, area, "The decoded frame");
    CheckColorCount(ReorderedColors, area, "The reorder table");
    for (qint32 y = 0; y < H; ++y)
        ReorderRow(W, H, y, PixelColors.data(), ReorderedColors.data() + qint64(y) * W);
}

void PaintDump(DeviceModel model, qint32 W, qint32 H, const ColorArr& PixelColors, ColorArr& ReorderedColors,
               QImage& screen, QImage* view) {
    const ModelInfo& m = ModelAt(model);
    CheckColorCount(PixelColors, CheckedArea(W, H), "The decoded frame");
    const bool drawView = m.drawOnView && view && view != &screen && !view->isNull();
    CheckImageFormat(screen, "off-screen picture");
    if (drawView)
        CheckImageFormat(*view, "view image");

    if (m.quadrants)
        CheckColorCount(ReorderedColors, CheckedArea(W, H), "The reorder table");
    const Color* src = m.quadrants ? ReorderedColors.data() : PixelColors.data();

    const qint32 screenRows = std::min(H, screen.height());
    const qint32 screenCols = std::min(W, screen.width());
    const qint32 viewRows = drawView ? std::min(H, view->height()) : 0;
    const qint32 viewCols = drawView ? std::min(W, view->width()) : 0;
    // Rows no image shows are still reordered, so the table always holds the whole frame.
    const qint32 rows = m.quadrants ? H : std::max(screenRows, viewRows);
    for (qint32 y = 0; y < rows; ++y) {
        const Color* row = src + qint64(y) * W;
        // Reordered row by row, the row is still in cache when it is converted.
        if (m.quadrants)
            ReorderRow(W, H, y, PixelColors.data(), ReorderedColors.data() + qint64(y) * W);
        qint32 done = 0;
        QRgb* screenLine = nullptr;
        if (y < screenRows && screenCols > 0) {
            screenLine = reinterpret_cast<QRgb*>(screen.scanLine(y));
            ConvertRow(row, screenLine, screenCols);
            done = screenCols;
        }
        if (y < viewRows && viewCols > 0) {
            // The finished screen row is copied rather than converted a second time.
            auto* viewLine = reinterpret_cast<QRgb*>(view->scanLine(y));
            const qint32 copied = std::min(viewCols, done);
            if (copied > 0)
                std::memcpy(viewLine, screenLine, size_t(copied) * sizeof(QRgb));
            if (viewCols > copied)
                ConvertRow(row + copied, viewLine + copied, viewCols - copied);
        }
    }
}
