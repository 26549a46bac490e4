// SPDX-License-Identifier: GPL-3.0-or-later
#include "capture/livepush.h"

#include "capture/shellwords.h"
#include "decode/rgb565.h"

namespace {

// Builds the byte form of a display push: marker, region header, pixel payload, trailer. Both
// encoders share the helpers here and differ only in the payload, which is either one word per
// pixel or a single colour. Header numbers go out low byte first, pixel words high byte first.
void appendInt16(QByteArray& out, int value) {
    const quint16 v = quint16(qint16(value));
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

void appendHeader(QByteArray& out, const char* marker, const QRect& region) {
    out.append(marker, LivePush::MarkerSize);
    appendInt16(out, region.x());
    appendInt16(out, region.y());
    appendInt16(out, region.width());
    appendInt16(out, region.height());
}

void appendWord(QByteArray& out, quint16 word) {
    out.append(char(word >> 8));
    out.append(char(word & 0xFF));
}

} // namespace

QByteArray pushTrailerBytes(PushTrailer trailer) {
    return trailer == PushTrailer::Prompt ? QByteArray(ShellWords::prompt) : QByteArray(ShellWords::prompt) + ShellWords::echoedLineEnd;
}

QByteArray encodeBulkPush(const QRect& region, const QImage& screen, PushTrailer trailer) {
    // Clamped so that a negative size cannot make the reservation negative; the header still
    // carries it unchanged.
    const int pixels = qMax(0, region.width()) * qMax(0, region.height());
    QByteArray out;
    out.reserve(LivePush::HeaderSize + 2 * pixels + 6);
    appendHeader(out, LivePush::BulkMarker, region);
    // Bounds come from the region, not the picture, so the payload is w x h words even off screen;
    // an empty region writes none.
    for (int y = region.top(); y < region.top() + region.height(); ++y) {
        for (int x = region.left(); x < region.left() + region.width(); ++x)
            appendWord(out, screen.valid(x, y) ? rgbToRgb565(screen.pixel(x, y)) : 0);
    }
    out.append(pushTrailerBytes(trailer));
    return out;
}

QByteArray encodeFillPush(const QRect& region, quint16 rgb565, PushTrailer trailer) {
    QByteArray out;
    out.reserve(LivePush::HeaderSize + 2 + 6);
    appendHeader(out, LivePush::FillMarker, region);
    appendWord(out, rgb565);
    out.append(pushTrailerBytes(trailer));
    return out;
}
