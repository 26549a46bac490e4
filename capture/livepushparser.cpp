// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/livepushparser.h"

#include "capture/livepush.h"
#include "decode/rgb565.h"

#include <algorithm>
#include <cstring>

using namespace LivePush;

namespace {

// Finds display pushes in a byte stream cut at arbitrary places and paints them into the picture.
// feed() hands each chunk to parse(), which applies or refuses the complete pushes and stops at
// one that is cut short; that tail waits in m_pending, with m_needed saying how long it must grow
// before parse() is worth calling again. The picture is brought to 32 bits per pixel first,
// because the two writers store whole QRgb values into its rows.
int int16At(const char* p) {
    return qint16(quint16(uchar(p[0]) | (uchar(p[1]) << 8)));
}

// Largest push a screen can receive: a bulk region covering all of it.
qsizetype largestPush(const QImage& screen) {
    return HeaderSize + 2 * qsizetype(screen.width()) * screen.height() + PromptSize;
}

void writeBulk(QImage& screen, const QRect& r, const uchar* src) {
    // bits() detaches a shared image, so copies of the picture held elsewhere keep their old
    // pixels.
    uchar* bits = screen.bits();
    const qsizetype stride = screen.bytesPerLine();
    for (int row = 0; row < r.height(); ++row) {
        QRgb* line = reinterpret_cast<QRgb*>(bits + (r.y() + row) * stride) + r.x();
        for (int col = 0; col < r.width(); ++col, src += 2)
            line[col] = rgb565ToRgb(quint16((src[0] << 8) | src[1]));
    }
}

void writeFill(QImage& screen, const QRect& r, const uchar* src) {
    const QRgb colour = rgb565ToRgb(quint16((src[0] << 8) | src[1]));
    uchar* bits = screen.bits();
    const qsizetype stride = screen.bytesPerLine();
    for (int row = 0; row < r.height(); ++row)
        std::fill_n(reinterpret_cast<QRgb*>(bits + (r.y() + row) * stride) + r.x(), r.width(), colour);
}

} // namespace

LiveUpdate LivePushParser::feed(const char* data, qsizetype size, QImage& screen) {
    LiveUpdate update;
    update.bytes = size;
    if (!screen.isNull() && screen.format() != QImage::Format_RGB32 &&
        screen.format() != QImage::Format_ARGB32)
        screen.convertTo(QImage::Format_RGB32);
    // Reserving the largest push up front spares reallocations while one is being gathered; for
    // 480 x 320 that is 14 + 307200 + 4 = 307218 bytes.
    const qsizetype bound = largestPush(screen);
    if (qsizetype(m_pending.capacity()) < bound)
        m_pending.reserve(size_t(bound));

    qsizetype at = 0;
    for (;;) {
        if (!m_pending.empty()) {
            // Top up the held push only as far as it needs, so the buffer never grows past one push.
            const qsizetype take = std::min(m_needed - qsizetype(m_pending.size()), size - at);
            m_pending.insert(m_pending.end(), data + at, data + at + take);
            at += take;
            if (qsizetype(m_pending.size()) < m_needed)
                break;
            // May use nothing and only raise m_needed: a fill arriving byte by byte is looked at
            // with 6 bytes, then 14, then 20. Whatever stays in m_pending is shorter than the new
            // m_needed, so the loop either takes more input or ends.
            const qsizetype used = parse(m_pending.data(), qsizetype(m_pending.size()), screen, update);
            m_pending.erase(m_pending.begin(), m_pending.begin() + used);
            continue;
        }
        if (at == size)
            break;
        // With nothing held over, the chunk is parsed in place and only its undecided tail is
        // copied.
        const qsizetype used = parse(data + at, size - at, screen, update);
        m_pending.assign(data + at + used, data + size);
        break;
    }
    return update;
}

void LivePushParser::reset() {
    m_pending.clear();
    m_needed = 0;
}

// Consumes what it can decide on; stops at a push (or marker) that needs more bytes, with
// m_needed set to the length it needs from there.
qsizetype LivePushParser::parse(const char* data, qsizetype size, QImage& screen, LiveUpdate& update) {
    qsizetype i = 0;
    while (i < size) {
        const char c = data[i];
        if (c != 'b' && c != 'f') {
            ++i;
            continue;
        }
        const char* p = data + i;
        const qsizetype avail = size - i;
        const bool bulk = c == 'b';
        const char* marker = bulk ? BulkMarker : FillMarker;
        // Compares just the bytes at hand, so a chunk ending in "bu" is held as a possible marker
        // instead of being skipped.
        if (std::memcmp(p, marker, size_t(std::min<qsizetype>(avail, MarkerSize))) != 0) {
            ++i;
            continue;
        }
        if (avail < HeaderSize) {
            m_needed = avail < MarkerSize ? MarkerSize : HeaderSize;
            return i;
        }
        const QRect region(int16At(p + 6), int16At(p + 8), int16At(p + 10), int16At(p + 12));
        // A null picture has size 0 x 0, so every region is refused here before a writer could
        // touch it. The sums are of 16-bit values held in int and cannot overflow.
        if (region.x() < 0 || region.y() < 0 || region.width() <= 0 || region.height() <= 0 ||
            region.x() + region.width() > screen.width() || region.y() + region.height() > screen.height()) {
            refuse(update, QStringLiteral("Live screen: skipped a region of %1 x %2 at (%3, %4), "
                                          "not on the %5 x %6 screen")
                               .arg(region.width())
                               .arg(region.height())
                               .arg(region.x())
                               .arg(region.y())
                               .arg(screen.width())
                               .arg(screen.height()));
            // Steps over the marker alone, since the size in a refused header says nothing
            // reliable about where the next push begins.
            i += MarkerSize;
            continue;
        }
        const qsizetype payload = bulk ? 2 * qsizetype(region.width()) * region.height() : 2;
        // Counts the prompt but not a "\r\n" after it, which is skipped as bytes between pushes. A
        // 10 x 4 bulk needs 14 + 80 + 4 = 98 bytes.
        const qsizetype total = HeaderSize + payload + PromptSize;
        if (avail < total) {
            m_needed = total;
            return i;
        }
        // The prompt must sit right where w x h ends the payload; anywhere else means the
        // payload is not what the header says, and the bytes after the marker are searched again.
        if (std::memcmp(p + HeaderSize + payload, Prompt, PromptSize) != 0) {
            refuse(update, QStringLiteral("Live screen: skipped a region of %1 x %2 whose data does not "
                                          "match its size")
                               .arg(region.width())
                               .arg(region.height()));
            i += MarkerSize;
            continue;
        }
        const auto* src = reinterpret_cast<const uchar*>(p + HeaderSize);
        if (bulk)
            writeBulk(screen, region, src);
        else
            writeFill(screen, region, src);
        update.changed |= region;
        ++update.regions;
        i += total;
    }
    return size;
}

void LivePushParser::refuse(LiveUpdate& update, const QString& why) {
    // Counts every refusal but keeps the first reason.
    if (update.skipped++ == 0)
        update.problem = why;
}
