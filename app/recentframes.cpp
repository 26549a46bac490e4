// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/recentframes.h"

#include "app/animationwriter.h"


#include <cstring>

// Keeps a rolling screen history as one whole picture, m_oldest, and a queue of packed rectangles.
// add compares a frame with m_latest, queues the changed area and trims; trimming folds changes
// from the front of the queue into m_oldest. replay rebuilds the screens by applying the queue in
// order to a copy of m_oldest. pack and unpack must agree on the layout: four bytes a pixel, rows
// joined without padding.
QByteArray RecentFrames::pack(const QImage& image, const QRect& area) {
    QByteArray rows;
    const qsizetype rowBytes = qsizetype(area.width()) * 4;
    rows.reserve(rowBytes * area.height());
    for (int y = area.top(); y <= area.bottom(); ++y)
        rows.append(reinterpret_cast<const char*>(image.constScanLine(y)) + area.left() * 4, rowBytes);
    QByteArray packed = qCompress(rows, 1);
    // qCompress keeps the capacity of its worst case, the whole unpacked size: the limit
    // counts what is kept, so only that may stay allocated.
    packed.squeeze();
    return packed;
}

void RecentFrames::unpack(QImage& onto, const Change& change) {
    const QByteArray rows = qUncompress(change.packed);
    const qsizetype rowBytes = qsizetype(change.area.width()) * 4;
    // A row is copied when it is there whole: with 40 bytes a row and 100 unpacked, rows 0 and 1
    // are copied and row 2 is not. Data that fails to unpack is empty and changes nothing.
    for (int y = 0; y < change.area.height() && (y + 1) * rowBytes <= rows.size(); ++y)
        std::memcpy(onto.scanLine(change.area.top() + y) + change.area.left() * 4, rows.constData() + y * rowBytes,
                    size_t(rowBytes));
}

RecentFrames::RecentFrames(qint64 lengthMs, qint64 byteLimit) : m_lengthMs(lengthMs), m_byteLimit(byteLimit) {}

void RecentFrames::clear() {
    m_oldest = m_latest = QImage();
    m_changes.clear();
    m_bytes = 0;
}

void RecentFrames::add(const QImage& frame, qint64 atMs) {
    const QImage image = frame.convertToFormat(QImage::Format_RGB32);
    // Rectangles cut from one screen size cannot be applied to another.
    if (m_latest.isNull() || image.size() != m_latest.size()) {
        clear();
        m_oldest = m_latest = image;
        m_oldestAt = atMs;
        return;
    }
    const QRect changed = changedRect(m_latest, image);
    if (!changed.isEmpty()) {
        Change change{atMs, changed, pack(image, changed)};
        // dropOldest subtracts the same capacity, so m_bytes stays the sum over the queue.
        m_bytes += change.packed.capacity();
        m_changes.push_back(std::move(change));
        m_latest = image;
    }
    // Runs for an unchanged frame too, since time alone makes old changes fall out.
    trim(atMs);
}

void RecentFrames::dropOldest() {
    const Change& first = m_changes.front();
    // `first` refers into the queue, so it must be used up before pop_front.
    unpack(m_oldest, first);
    m_oldestAt = first.atMs;
    m_bytes -= first.packed.capacity();
    m_changes.pop_front();
}

void RecentFrames::trim(qint64 nowMs) {
    // The oldest picture stays while it was still showing when the window began.
    while (!m_changes.empty() && (m_changes.front().atMs <= nowMs - m_lengthMs || m_bytes > m_byteLimit))
        dropOldest();
}

qint64 RecentFrames::replay(qint64 nowMs, const std::function<void(const QImage&, qint64)>& take) const {
    if (isEmpty())
        return 0;
    // With m_oldestAt 2000, nowMs 9000 and a length of 5000, start is 4000: a change at 3500 goes
    // into the first picture, one at 6000 is handed over with time 2000.
    const qint64 start = std::max(m_oldestAt, nowMs - m_lengthMs);
    // What changed by the window's start is its first picture.
    QImage screen = m_oldest;
    auto change = m_changes.cbegin();
    for (; change != m_changes.cend() && change->atMs <= start; ++change)
        unpack(screen, *change);
    take(screen, 0);
    for (; change != m_changes.cend(); ++change) {
        // Writing detaches `screen` from pictures that share its pixels, so m_oldest and copies
        // `take` kept stay as they were.
        unpack(screen, *change);
        take(screen, change->atMs - start);
    }
    return std::max<qint64>(0, nowMs - start);
}
