// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gifanimationwriter.h"

#include "decode/types.h"

#include <QDir>
#include <algorithm>
#include <gif_lib.h>
#include <vector>

namespace {

// GIF delays are 16-bit hundredths of a second.
constexpr int maxDelayCs = 65535;

// A choice of at most 256 colours, without alpha. `exact` is false when colours had to be left
// out; writeFrame also sets it false on an empty palette to mark that there is no previous frame
// to compare with.
struct Palette {
    QVector<QRgb> colours;
    bool exact = true;
};

// The colours of `area` (only where it differs from `previous`, when that is given), at most
// 256 of them: all when they fit, else the most frequent.
Palette paletteOf(const QImage& frame, const QRect& area, const QImage& previous = QImage()) {
    // Keys have the alpha byte masked off, as GIF stores only red, green and blue. putImage masks
    // its pixels the same way, or the lookups would miss.
    QHash<QRgb, qint64> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* before = previous.isNull() ? nullptr : reinterpret_cast<const QRgb*>(previous.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            if (!before || before[x] != row[x])
                ++counts[row[x] & 0xffffff];
    }
    Palette palette;
    if (counts.size() <= 256) {
        palette.colours = QVector<QRgb>(counts.keyBegin(), counts.keyEnd());
        // QHash gives its keys in no fixed order; sorting makes the same frame produce the same
        // palette each time.
        std::sort(palette.colours.begin(), palette.colours.end());
        return palette;
    }
    std::vector<std::pair<qint64, QRgb>> byCount;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        byCount.emplace_back(it.value(), it.key());
    // Only the 256 most frequent have to be in place; sorting the rest would be wasted on a frame
    // with many thousands of colours.
    std::partial_sort(byCount.begin(), byCount.begin() + 256, byCount.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    for (int i = 0; i < 256; ++i)
        palette.colours << byCount[size_t(i)].second;
    palette.exact = false;
    return palette;
}

// Smallest squared distance in RGB, by a linear search. The largest possible value, 3 * 255 * 255
// = 195075, fits an int, and on a tie the lower index wins.
int nearest(QRgb colour, const QVector<QRgb>& palette) {
    int best = 0;
    int bestDistance = INT_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(colour) - qRed(palette[i]);
        const int dg = qGreen(colour) - qGreen(palette[i]);
        const int db = qBlue(colour) - qBlue(palette[i]);
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// True for an empty list too, so a frame without changed pixels gets by with the file's palette.
bool coveredBy(const QVector<QRgb>& colours, const QHash<QRgb, int>& index) {
    for (QRgb colour : colours)
        if (!index.contains(colour))
            return false;
    return true;
}

// giflib takes colour tables of 2, 4 ... 256 entries; `spare` asks for one entry more than
// the colours (for transparency) where that fits.
ColorMapObject* makeColourMap(const QVector<QRgb>& colours, bool spare = false) {
    // Five colours and a spare need 6 entries, which gives a table of 8: the colours at 0 to 4,
    // black from 5 on, with index 5 free for transparency. 256 colours stay at 256, without a
    // spare.
    const int needed = std::min(256, int(colours.size()) + (spare ? 1 : 0));
    int size = 2;
    while (size < needed)
        size *= 2;
    std::vector<GifColorType> entries(size_t(size), GifColorType{0, 0, 0});
    for (int i = 0; i < colours.size(); ++i)
        entries[size_t(i)] = GifColorType{GifByteType(qRed(colours[i])), GifByteType(qGreen(colours[i])),
                                          GifByteType(qBlue(colours[i]))};
    // giflib copies the entries, so the vector may go; the caller frees the map.
    return GifMakeMapObject(size, entries.data());
}

} // namespace

GifAnimationWriter::GifAnimationWriter(const QString& path) : AnimationWriter(path) {}

GifAnimationWriter::~GifAnimationWriter() {
    // Still set only when finishFile() has not closed the file, for example after an exception.
    // The result is ignored, as a destructor must not throw, and what giflib emits now stays in
    // m_buffer, which is still alive.
    if (m_gif) {
        int error = 0;
        EGifCloseFile(m_gif, &error);
    }
}

// giflib's write callback. UserData is the `this` that start() gave to EGifOpen, and returning the
// full length tells giflib that everything was taken.
int GifAnimationWriter::output(GifFileType* gif, const unsigned char* data, int length) {
    static_cast<GifAnimationWriter*>(gif->UserData)->m_buffer.append(reinterpret_cast<const char*>(data), length);
    return length;
}

void GifAnimationWriter::check(int result, int error) {
    if (result != GIF_ERROR)
        return;
    // Opening and closing report through a variable of their own, at a time when m_gif is null;
    // the other calls leave their code in the handle.
    const int code = error != 0 ? error : (m_gif ? m_gif->Error : 0);
    throw PanelError(QStringLiteral("Cannot write \"%1\": %2")
                         .arg(QDir::toNativeSeparators(path()), QString::fromUtf8(GifErrorString(code))));
}

void GifAnimationWriter::flush() {
    file().write(m_buffer);
    m_buffer.clear();
}

void GifAnimationWriter::start(const QImage& frame, const QVector<QRgb>& palette) {
    int error = 0;
    m_gif = EGifOpen(this, &GifAnimationWriter::output, &error);
    if (!m_gif)
        check(GIF_ERROR, error);
    // Extensions (timing, looping) need the 89a header.
    EGifSetGifVersion(m_gif, true);
    m_globalPalette = palette;
    for (int i = 0; i < palette.size(); ++i)
        m_globalIndex.insert(palette[i], i);
    // The first index after the colours, which is where makeColourMap leaves its spare entry: 200
    // colours give index 200. A full palette has none, and the index stays -1.
    if (palette.size() < 256)
        m_globalTransparent = int(palette.size());
    ColorMapObject* map = makeColourMap(palette, true);
    const int result = EGifPutScreenDesc(m_gif, frame.width(), frame.height(), 8, 0, map);
    // giflib has made its own copy. Freed before check(), which may throw and would leak the map.
    GifFreeMapObject(map);
    check(result);
    // Loop for ever, as viewers expect of a screen recording.
    static const GifByteType netscape[] = "NETSCAPE2.0";
    // Sub-block 1 followed by a 16-bit repeat count, where 0 means without end.
    static const GifByteType loop[] = {1, 0, 0};
    check(EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE));
    check(EGifPutExtensionBlock(m_gif, 11, netscape));
    check(EGifPutExtensionBlock(m_gif, 3, loop));
    check(EGifPutExtensionTrailer(m_gif));
}

// Picks the cheapest way to store the frame: unchanged pixels transparent with the file's palette,
// the same with a local palette, or every pixel of the area when there is nothing to compare with
// or no index left for transparency. The first call also starts the file, since its palette comes
// from the first frame.
void GifAnimationWriter::writeFrame(const QImage& frame, const QImage& previous, const QRect& changed,
                                    int durationMs) {
    // A frame that repeats the one before (merged frames can end so) is one unchanged pixel.
    const QRect area = changed.isEmpty() ? QRect(0, 0, 1, 1) : changed;
    // The delays are rounded on the running total, so they add up to the real length.
    const qint64 endMs = m_elapsedMs + durationMs;
    // Three frames of 33 ms get 3, 4 and 3 hundredths, 10 in all for 99 ms; rounded one by one
    // they would get 9.
    int delayCs = int((endMs + 5) / 10 - (m_elapsedMs + 5) / 10);
    m_elapsedMs = endMs;
    const int firstDelay = std::min(delayCs, maxDelayCs);

    const Palette changedColours = previous.isNull() ? Palette{{}, false} : paletteOf(frame, area, previous);
    if (!m_gif || !changedColours.exact) {
        // The first frame, or more new colours than a palette holds: every pixel of the area.
        const Palette palette = paletteOf(frame, area);
        if (!palette.exact)
            setApproximated();
        if (!m_gif)
            start(frame, palette.colours);
        // The file's palette serves when it holds each colour of the area. A reduced palette
        // always goes along as a local one.
        const bool local = !palette.exact || !coveredBy(palette.colours, m_globalIndex);
        putImage(frame, area, local ? palette.colours : m_globalPalette, local, firstDelay);
    } else if (m_globalTransparent >= 0 && coveredBy(changedColours.colours, m_globalIndex)) {
        putImage(frame, area, m_globalPalette, false, firstDelay, previous, m_globalTransparent);
    } else if (changedColours.colours.size() < 256) {
        // The transparent index is the colour count, the entry that makeColourMap keeps free after
        // the colours.
        putImage(frame, area, changedColours.colours, true, firstDelay, previous, int(changedColours.colours.size()));
    } else {
        // Exactly 256 new colours leave no entry for transparency.
        putImage(frame, area, paletteOf(frame, area).colours, true, firstDelay);
    }
    // Longer than a GIF delay holds: the same picture goes on as unchanged pixels.
    const QRect corner(0, 0, 1, 1);
    // A delay of 70000 leaves 65535 on the picture itself; the loop then starts at 4465 and writes
    // one more image for it.
    for (delayCs -= maxDelayCs; delayCs > 0; delayCs -= maxDelayCs)
        putImage(frame, corner, paletteOf(frame, corner).colours, true, std::min(delayCs, maxDelayCs));
    flush();
}

void GifAnimationWriter::putImage(const QImage& frame, const QRect& area, const QVector<QRgb>& palette, bool local,
                                  int delayCs, const QImage& previous, int transparent) {
    GraphicsControlBlock control{};
    // The picture stays on the canvas for the next image. Storing only the changed rectangle, with
    // transparent pixels in it, depends on this.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delayCs;
    control.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    check(EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension));

    QHash<QRgb, int> index;
    if (local)
        for (int i = 0; i < palette.size(); ++i)
            index.insert(palette[i], i);
    const QHash<QRgb, int>& lookup = local ? index : m_globalIndex;
    ColorMapObject* map = local ? makeColourMap(palette, transparent >= 0) : nullptr;
    if (!map && m_gif->Image.ColorMap) {
        // giflib 5.2 drops the previous frame's local map without freeing it when a frame has none.
        GifFreeMapObject(m_gif->Image.ColorMap);
        m_gif->Image.ColorMap = nullptr;
    }
    const int result = EGifPutImageDesc(m_gif, area.x(), area.y(), area.width(), area.height(), false, map);
    if (map)
        GifFreeMapObject(map);
    check(result);
    std::vector<GifPixelType> line(size_t(area.width()));
    // Remembers the nearest index for each colour outside the palette, so that the search runs
    // once per colour and not once per pixel.
    QHash<QRgb, int> approximations;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(frame.constScanLine(y));
        const auto* before = transparent >= 0 ? reinterpret_cast<const QRgb*>(previous.constScanLine(y)) : nullptr;
        for (int x = 0; x < area.width(); ++x) {
            // Compares at the absolute position in the frame, while `line` counts from the left
            // edge of the area.
            if (before && before[area.left() + x] == row[area.left() + x]) {
                line[size_t(x)] = GifPixelType(transparent);
                continue;
            }
            const QRgb colour = row[area.left() + x] & 0xffffff;
            auto found = lookup.constFind(colour);
            if (found == lookup.cend()) {
                found = approximations.constFind(colour);
                if (found == approximations.cend())
                    found = approximations.insert(colour, nearest(colour, palette));
            }
            line[size_t(x)] = GifPixelType(found.value());
        }
        check(EGifPutLine(m_gif, line.data(), area.width()));
    }
}

void GifAnimationWriter::finishFile() {
    int error = 0;
    const int result = EGifCloseFile(m_gif, &error);
    // Cleared before check() can throw, so that the destructor does not close the handle again.
    m_gif = nullptr;
    check(result, error);
    // Closing makes giflib emit the end of the file into m_buffer, so this last flush has to
    // follow it.
    flush();
}
