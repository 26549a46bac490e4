// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's way to the viewers, and the viewers' touches back to the instrument.
#include "app/serve/browsermessage.h"
#include "app/serve/httpreply.h"
#include "app/serve/screenupdate.h"
#include "app/serve/sharechannel.h"
#include "app/serve/shareviewer.h"
#include "capture/capturesession.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>

using namespace HttpReply;

namespace {

// A binary message that carries a PNG rather than a region.
constexpr char pngMessageKind = 0x20;

// The smallest rectangle holding every pixel that differs; empty when none does.
QRect differenceRect(const QImage& before, const QImage& after) {
    // These start values stand for "nothing found": left begins past the last column and right
    // before the first, so the first differing row is searched across its full width.
    int top = -1, bottom = -1, left = after.width(), right = -1;
    for (int y = 0; y < after.height(); ++y) {
        // Both images must have the same size and 32-bit pixels, or the rows would be misread.
        // onFrame() sees to that by converting the picture and comparing sizes first.
        const QRgb* a = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(after.constScanLine(y));
        if (std::memcmp(a, b, size_t(after.width()) * sizeof(QRgb)) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        // Searches only columns left of the best one so far, as others could not widen the
        // rectangle; the loop from the right does the same.
        for (int x = 0; x < left; ++x)
            if (a[x] != b[x]) {
                left = x;
                break;
            }
        for (int x = after.width() - 1; x > right; --x)
            if (a[x] != b[x]) {
                right = x;
                break;
            }
    }
    // Both corners are inclusive. If row 3 differs in columns 10 to 20 and row 7 in columns 5 to
    // 12, the result runs from (5, 3) to (20, 7), which is 16 wide and 5 high.
    return top < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Packs the four values into 16 bits each, so different rectangles get different keys while every
// value is below 65536. For x 2, y 1, width 3, height 4 the key is 0x0004000300010002.
quint64 rectKey(const QRect& r) {
    return quint64(quint16(r.x())) | quint64(quint16(r.y())) << 16 | quint64(quint16(r.width())) << 32 |
           quint64(quint16(r.height())) << 48;
}

} // namespace

void ShareChannel::onMessage(ShareViewer* viewer, const BrowserMessage& message) {
    LiveMirror& live = m_session.live();
    switch (message.kind) {
    case BrowserMessage::Kind::Touch:
    case BrowserMessage::Kind::Hold:
        // A null picture has an empty rectangle that contains no point, so no press is accepted
        // before the first picture.
        if (m_rules.viewOnly || !m_session.livePushes() || !m_frame.rect().contains(message.at))
            return;
        if (m_toucher && m_toucher != viewer)
            return; // one finger at a time: the first to press holds the screen
        // The first message decides whether this is a long press. Later Touch or Hold messages
        // from the same viewer only move the finger, and m_longPress keeps its value for the
        // release.
        if (!m_toucher) {
            m_toucher = viewer;
            m_longPress = message.kind == BrowserMessage::Kind::Hold;
            live.press(message.at, m_longPress);
        } else {
            live.moveTo(message.at);
        }
        // Always a point inside the picture; removeViewer() and end() release here if the viewer
        // never does.
        m_touchAt = message.at;
        return;
    case BrowserMessage::Kind::Release:
        // Only the holder may release. The view-only and live conditions are not asked, so a touch
        // already held can still be let go after the pushes have stopped.
        if (m_toucher != viewer)
            return;
        m_toucher = nullptr;
        // A finger lifted outside the picture is released at the last point inside it.
        live.release(m_frame.rect().contains(message.at) ? message.at : m_touchAt, m_longPress);
        return;
    case BrowserMessage::Kind::Screenshot:
        if (!m_frame.isNull() && viewer->takeScreenshotTurn())
            viewer->send(QByteArray(1, pngMessageKind) + pngOf(m_frame));
        return;
    }
}

void ShareChannel::onFrame(const QImage& picture) {
    // Fixes the format, so that the comparison here and the copying in onScreenChanged() can count
    // on four bytes per pixel.
    const QImage frame = picture.convertToFormat(QImage::Format_RGB32);
    // True for the first picture too, as a null image has size 0 by 0. Viewers then need the new
    // size and the whole picture, not a difference.
    if (frame.size() != m_frame.size()) {
        m_frame = frame;
        for (ShareViewer* viewer : std::as_const(m_viewers))
            viewer->markNewScreen(m_frame.rect());
        ++m_updates;
    } else {
        // Must be worked out before m_frame is replaced in the next step. An identical picture
        // marks nothing and does not count as an update.
        const QRect changed = differenceRect(m_frame, frame);
        m_frame = frame;
        if (!changed.isEmpty()) {
            for (ShareViewer* viewer : std::as_const(m_viewers))
                viewer->markDirty(changed);
            ++m_updates;
        }
    }
    // Comes after m_frame is set, because the answer encodes m_frame. It is sent even if no pixel
    // changed: the askers wait for a fresh picture, not a different one.
    answerScreenshots(200, QByteArray());
    scheduleFlush();
}

void ShareChannel::onScreenChanged(const QRect& area) {
    const QImage& live = m_session.live().screen();
    // Raw bytes are copied below, so size and format must match exactly; otherwise the change is
    // left out.
    if (live.size() != m_frame.size() || live.format() != m_frame.format())
        return;
    // Clipping keeps the copy inside both images. An area wholly outside becomes an empty
    // rectangle, and the loop does not run.
    const QRect r = area & m_frame.rect();
    // Four bytes per pixel: a region starting at x 10 begins at byte 40 of the row. QImage shares
    // its data, and scanLine() detaches m_frame first, so other holders of the same picture are
    // not written to.
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(m_frame.scanLine(y) + r.x() * 4, live.constScanLine(y) + r.x() * 4,
                    size_t(r.width()) * 4);
    for (ShareViewer* viewer : std::as_const(m_viewers))
        viewer->markDirty(r);
    ++m_updates;
    scheduleFlush();
}

void ShareChannel::scheduleFlush() {
    if (m_flushQueued)
        return;
    m_flushQueued = true;
    // After the current burst of serial bytes: pushes read together go out together.
    QTimer::singleShot(0, this, &ShareChannel::flush);
}

void ShareChannel::flush() {
    // Cleared before the work, so that a change arriving from here on can queue the next flush.
    m_flushQueued = false;
    if (m_frame.isNull())
        return;
    QHash<quint64, QByteArray> encoded; // one encoding per region, shared by the viewers
    const QString screenJson =
        QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("screen")},
                                                    {QStringLiteral("width"), m_frame.width()},
                                                    {QStringLiteral("height"), m_frame.height()}})
                              .toJson(QJsonDocument::Compact));
    for (ShareViewer* viewer : std::as_const(m_viewers)) {
        // A viewer that is behind keeps its marks. When it has drained, scheduleFlush() runs again
        // and it gets those regions from the picture as it is then, without the stages in between.
        if (!viewer->hasPending() || !viewer->canTakeMore())
            continue;
        // The size goes ahead of the regions, which are positions within a screen of that size.
        if (viewer->takeNewScreen())
            viewer->sendText(screenJson);
        for (QRect r : viewer->takeDirty()) {
            // A mark may date from a larger picture, so it is cut to the present one before
            // encoding.
            r &= m_frame.rect();
            if (r.isEmpty())
                continue;
            // m_frame stays the same during the loop, so the rectangle alone identifies the bytes.
            // Five viewers with the same dirty region cost one encoding and five sends.
            const quint64 key = rectKey(r);
            auto it = encoded.find(key);
            if (it == encoded.end())
                it = encoded.insert(key, ScreenUpdate::encodeRegion(m_frame, r));
            viewer->send(*it);
        }
    }
}
